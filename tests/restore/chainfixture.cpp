/*
 * Builds the archives of a backup chain for restore tests. chainArchive fills each archive's files
 * from its "+ " manifest lines, and manifestText turns those lines into a manifest unless an
 * explicit text overrides it. writeChain then zips each archive's files, followed by its manifest,
 * into the given folder.
 */
#include "chainfixture.h"

#include "engine/backupmanifest.h"
#include "testsupport.h"
#include "zipbytes.h"

QByteArray manifestText(const ChainArchive &archive)
{
    // A non-null override is used even when empty, since the test is isNull and not isEmpty, so a
    // test can supply an empty manifest.
    if (!archive.manifestText.isNull())
        return archive.manifestText;
    BackupManifest manifest;
    manifest.id = archive.id;
    manifest.baseId = archive.base;
    // An empty base makes a full backup and any other base an incremental one.
    manifest.type =
        archive.base.isEmpty() ? BackupManifest::Type::Full : BackupManifest::Type::Incremental;
    manifest.created = QDateTime(QDate(2026, 1, 1), QTime(2, 0), Qt::UTC);
    for (const QByteArray &line : archive.lines) {
        // Every line starts with a two-character marker, so mid(2) is the path; "- " lines only
        // join the deleted list.
        const QByteArray path = line.mid(2);
        if (line.startsWith("- ")) {
            manifest.deleted << path;
            continue;
        }
        BackupManifest::Entry entry;
        entry.path = path;
        // Any line other than "+ " or "- " (such as "= ") becomes an entry that is not stored in
        // this archive; every entry gets size 1.
        entry.stored = line.startsWith("+ ");
        entry.state.size = 1;
        manifest.entries << entry;
    }
    return manifest.toText();
}

ChainArchive chainArchive(const char *fileName, const char *id, const char *base,
                          const QList<QByteArray> &lines)
{
    ChainArchive result{QString::fromLatin1(fileName), id, base, lines, {}, QByteArray()};
    // Only "+ " lines get a file; for example, "+ a.txt" in run "r2" holds "a.txt of r2".
    for (const QByteArray &line : lines) {
        if (line.startsWith("+ "))
            result.files << qMakePair(line.mid(2), line.mid(2) + " of " + QByteArray(id));
    }
    return result;
}

bool writeChain(const QString &folder, const QList<ChainArchive> &archives)
{
    for (const ChainArchive &archive : archives) {
        ZipBytes zip;
        for (const auto &file : archive.files)
            zip.add({file.first, file.second});
        // Added after all files, the manifest is the archive's last entry.
        zip.add({".vaultwise/manifest", manifestText(archive)});
        if (!writeFile(folder + QLatin1Char('/') + archive.fileName, zip.bytes()))
            return false;
    }
    return true;
}
