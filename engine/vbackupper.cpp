#include "engine/vbackupper.h"

#include "engine/h7ziparchiver.h"
#include "engine/temporaryfile.h"
#include "platform/platform.h"
#include "project/vproject.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <exception>
#include <memory>

namespace {
const char kShiftJis[] = "Shift-JIS";
const char kUtf8[] = "UTF-8";
const unsigned long kOutputSize = 16384;
const int kSuccessWithWarning = 0x8101;
const int kCancelled = 0x8020;
const int kCallFailed = 0x8FFF;

QString nativeSeparators(QString path)
{
    return path.replace(QLatin1Char('/'), QLatin1Char('\\'));
}

// Whether every entry can be written in Shift-JIS; plain ASCII always can.
bool fitsShiftJis(const QStringList &texts)
{
    QStringEncoder encoder(kShiftJis);
    for (const QString &text : texts) {
        bool ascii = true;
        for (const QChar c : text) {
            if (c.unicode() >= 0x80) {
                ascii = false;
                break;
            }
        }
        if (ascii)
            continue;
        encoder.resetState();
        // The conversion runs only when its result is taken.
        const QByteArray encoded = encoder.encode(text);
        if (encoder.hasError())
            return false;
    }
    return true;
}

// The -p switch. A password with blanks or double quotes is written as one
// quoted token with each inner quote doubled, so the archiver reads exactly
// the user's password.
QString passwordSwitch(const QString &password)
{
    if (!password.contains(QLatin1Char(' ')) && !password.contains(QLatin1Char('"')))
        return QStringLiteral("-p") + password;
    QString quoted = password;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QStringLiteral("\"-p") + quoted + QLatin1Char('"');
}
} // namespace

VBackupper::VBackupper(VProject *project, WId window, const QString &archivePath)
    : QObject(project), m_window(window), m_project(project), m_archivePath(archivePath)
{}

QString VBackupper::commandLine(const QString &archivePath, const QString &rootFolder,
                                const QString &listFilePath, bool utf8) const
{
    const ArchiveRecord &archive = m_project->record().archive;
    QString options;
    if (archive.Encryption) {
        options += passwordSwitch(archive.Password);
        if (!archive.SelfExtract)
            options += QStringLiteral(" -mem=ZipCrypto");
    }
    if (utf8)
        options += QStringLiteral(" -scsUTF-8");
    const QString kind =
        archive.SelfExtract ? QStringLiteral("-sfx7z.sfx") : QStringLiteral("-tzip");
    // Each field goes in once and literally: no placeholder expansion, so a
    // "%1" inside a password or a path stays as typed.
    return QStringLiteral("a ") + kind + QStringLiteral(" \"") + nativeSeparators(archivePath) +
           QStringLiteral("\" -r- ") + options + QStringLiteral(" \"") +
           nativeSeparators(rootFolder) + QStringLiteral("\\\" @\"") +
           nativeSeparators(listFilePath) + QLatin1Char('"');
}

bool VBackupper::scan(QStringList &list, const QString &folder)
{
    QSet<QString> inside;
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (!canonical.isEmpty())
        inside.insert(canonical);
    // The relative path of `folder` itself, with its trailing separator.
    QString prefix = m_project->relativePath(folder);
    const int status = prefix.isEmpty() ? int(RuleStatus::Normal)
                                        : m_project->folderRuleStatus(prefix + QLatin1Char('/'));
    if (!prefix.isEmpty())
        prefix += QLatin1Char('/');
    return scanFolder(list, folder, canonical, prefix, status, inside);
}

bool VBackupper::scanFolder(QStringList &list, const QString &folder,
                            const QString &canonicalFolder, const QString &prefix, int folderStatus,
                            QSet<QString> &inside)
{
    const RuleMatcher &rules = m_project->ruleMatcher();
    QDir::Filters filters = QDir::Files | QDir::AllDirs | QDir::NoDotAndDotDot;
    if (m_project->record().rule.IncludeSystems)
        filters |= QDir::Hidden | QDir::System;
    const QString nativePrefix = nativeSeparators(prefix);
    QString relative = prefix; // reused for every entry of this folder
    QDirIterator it(folder, filters);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        // The name as a view into the entry's path: no string of its own.
        const QString path = info.filePath();
        const QStringView name = QStringView(path).mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        relative.truncate(prefix.size());
        relative += name;
        if (info.isDir()) {
            // A link may lead back into a folder being walked: that would
            // never end, so such a folder is not entered again. Only links
            // can do that, so only they need resolving.
            const QString canonical = info.isSymLink() ? info.canonicalFilePath()
                                                       : canonicalFolder + QLatin1Char('/') + name;
            if (canonical.isEmpty() || inside.contains(canonical))
                continue;
            const QString subPrefix = relative + QLatin1Char('/');
            inside.insert(canonical);
            const bool complete =
                scanFolder(list, path, canonical, subPrefix, rules.folderStatus(subPrefix), inside);
            inside.remove(canonical);
            if (!complete)
                return false;
        } else if (info.isFile()) {
            // Sockets, pipes and devices hold nothing an archive can keep.
            // The folder was classified once; each file adds its own patterns.
            if (rules.fileStatus(relative, folderStatus) != RuleStatus::Exclude)
                list.append(nativePrefix + name);
        }
    }
    return true;
}

void VBackupper::run()
{
    m_result = BackupSucceeded;
    emit onProgress(CreatingWorkingDrive);
    Platform *platform = Platform::instance();
    const QString workFolder = platform->makePath(QString(), platform->applicationDataFolder(),
                                                  QStringLiteral("Archiver"), QString());
    QDir().mkpath(workFolder);
    // Each run gets a folder of its own below the work folder, so two backups
    // at once never share a list file.
    QTemporaryDir runFolder(workFolder + QStringLiteral("/run-XXXXXX"));
    const int drive = runFolder.isValid() ? platform->mapWorkingDrive(runFolder.path()) : -1;
    if (drive < 0) {
        m_result = ArchiverCreateFailed;
        emit onProgress(EBackupProgress(m_result));
        return;
    }
    try {
        emit onProgress(CreatingFileList);
        QStringList list;
        const bool complete = scan(list, m_project->rootFolder());
        if (complete && list.isEmpty())
            m_result = NoEntryFile;
        if (m_result == BackupSucceeded)
            archive(list, platform->workingDriveRoot(drive));
    } catch (...) {
        m_result = InternalException;
    }
    platform->unmapWorkingDrive(drive);
    emit onProgress(EBackupProgress(m_result));
}

void VBackupper::archive(const QStringList &list, const QString &driveRoot)
{
    emit onProgress(OpeningArchiver);
    auto archiver = std::make_unique<H7ZipArchiver>(m_libraryFile);
    if (!archiver->isLoaded()) {
        m_result = ArchiverCreateFailed;
        return;
    }
    if (m_archivePath.isEmpty()) {
        // No archive name (the naming pattern failed): nothing to write to.
        m_result = ArchiverError;
        return;
    }
    emit onProgress(CreatingListFile);
    const bool hasCodec = QStringEncoder(kShiftJis).isValid();
    const QString listPath = Platform::instance()->makePath(
        QString(), driveRoot, QStringLiteral("ziplist.lst"), QString());
    const QString rootFolder = m_project->rootFolder();
    // Names that Shift-JIS cannot hold would silently miss the backup: then
    // the list and the command line are written in UTF-8 and say so.
    const bool utf8 =
        hasCodec &&
        (!fitsShiftJis(list) || !fitsShiftJis({commandLine(m_archivePath, rootFolder, listPath)}));
    std::unique_ptr<TemporaryFile> listFile;
    if (hasCodec) {
        listFile = std::make_unique<TemporaryFile>(driveRoot, QStringLiteral("ziplist.lst"), true,
                                                   true, utf8 ? kUtf8 : kShiftJis);
        bool written = true;
        for (const QString &entry : list)
            written = listFile->writeLine(QLatin1Char('"') + entry + QLatin1Char('"')) && written;
        if (!listFile->close() || !written) {
            // Without a complete list the archive would silently lack files.
            m_result = ArchiverError;
            return;
        }
    }
    emit onProgress(Archiving);
    if (!hasCodec) {
        m_result = CodecMissing;
        return;
    }
    int code = 0;
    try {
        const QString command = commandLine(m_archivePath, rootFolder, listFile->path(), utf8);
        QStringEncoder encoder(utf8 ? kUtf8 : kShiftJis);
        const QByteArray bytes = encoder.encode(command);
        QByteArray output(int(kOutputSize), '\0');
        code = archiver->command(m_window, bytes.constData(), output.data(), kOutputSize);
    } catch (...) {
        code = kCallFailed;
    }
    if (code != 0 && code != kSuccessWithWarning)
        m_result = code == kCancelled ? ArchiveCanceled : ArchiverError;
    // Clean-up in this order: the library, then the list file.
    archiver.reset();
    listFile.reset();
}
