/*
 * Builds a run's chain of archives by loading the given archive's manifest and following each
 * manifest's base run id until one has none. build() resets all state, loads the first archive,
 * then calls locate() for each base. locate() first tries the path the history records for the run
 * and otherwise falls back to scanFolder(), which loads the .zip and .exe files of the first
 * archive's folder once and indexes the usable ones by run id in m_found. load() is the single
 * place that opens an archive, checks the password and parses the manifest, and it reports any
 * failure through the link's problem text.
 */
#include "restore/archivechain.h"

#include "history/backuphistory.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

ArchiveChain::ArchiveChain(const BackupHistory *history) : m_history(history) {}

namespace {
// Stores the text as the link's problem and passes the result through, so each failure in load()
// is a single return statement.
ArchiveChain::Result loadResult(ArchiveChain::Result result, const QString &text, QString *problem)
{
    *problem = text;
    return result;
}
} // namespace

ArchiveChain::Result ArchiveChain::load(const QString &path, Link *link) const
{
    *link = Link();
    link->archive = path;
    const QString name = QDir::toNativeSeparators(path);
    if (!QFileInfo(path).isFile())
        return loadResult(ArchiveUnreadable, tr("the archive %1 is missing").arg(name),
                          &link->problem);
    // Shared, so that the copies of this link placed in m_found and m_links hold the same open
    // archive.
    auto restore = std::make_shared<ArchiveRestore>(path);
    QString error;
    if (!restore->open(&error))
        return loadResult(ArchiveUnreadable, error, &link->problem);
    if (restore->isEncrypted()) {
        // A null password means none was set; an empty but non-null one is still tried.
        if (m_password.isNull())
            return loadResult(WrongPassword,
                              tr("%1 is encrypted and no password was given").arg(name),
                              &link->problem);
        restore->setPassword(m_password);
        const ArchiveRestore::Result checked = restore->checkPassword({}, &error);
        // Only a WrongPassword from the check is reported as WrongPassword; every other failure
        // counts as unreadable.
        if (checked != ArchiveRestore::Finished)
            return loadResult(checked == ArchiveRestore::WrongPassword ? WrongPassword
                                                                       : ArchiveUnreadable,
                              error, &link->problem);
    }
    QByteArray text;
    if (restore->manifestIndex(&text) < 0)
        return loadResult(NoManifest, tr("%1 holds no backup manifest").arg(name), &link->problem);
    if (!BackupManifest::parse(text, &link->manifest, &error))
        return loadResult(BadManifest, tr("the manifest in %1 cannot be read: %2").arg(name, error),
                          &link->problem);
    // manifestKnown and restore are set only after a full parse, so a link with a handle always
    // has a parsed manifest and its runId is that manifest's id.
    link->manifestKnown = true;
    link->runId = link->manifest.id;
    link->restore = restore;
    return Built;
}

void ArchiveChain::scanFolder()
{
    // Runs once per build(), because build() clears m_scanned; every later locate() reuses m_found
    // and m_unreadable.
    if (m_scanned)
        return;
    m_scanned = true;
    // Archives already in the chain are skipped by their absolute path, so the first archive is
    // not loaded a second time.
    QSet<QString> known;
    for (const Link &link : std::as_const(m_links))
        known.insert(QFileInfo(link.archive).absoluteFilePath());
    const QDir folder(m_folder);
    const QStringList names = folder.entryList({QStringLiteral("*.zip"), QStringLiteral("*.exe")},
                                               QDir::Files, QDir::Name);
    for (const QString &name : names) {
        const QString path = folder.absoluteFilePath(name);
        if (known.contains(path))
            continue;
        Link link;
        // An archive that cannot be read or holds no manifest is no link;
        // one whose manifest is damaged or locked may have been, and is
        // named when a run is not found.
        const Result result = load(path, &link);
        // When two archives name the same run, the first in name order wins: with a.zip and b.zip
        // both naming run R, m_found keeps a.zip.
        if (result == Built && !m_found.contains(link.runId))
            m_found.insert(link.runId, link);
        else if (result == BadManifest || result == WrongPassword)
            m_unreadable << link.problem;
    }
}

ArchiveChain::Link ArchiveChain::locate(const QByteArray &runId)
{
    Link link;
    QString recorded;
    if (m_history && m_history->archiveOfRun(runId, &recorded)) {
        Link candidate;
        // The recorded archive counts only when it still loads and its manifest names this run. A
        // file that now holds another run falls through to the folder scan.
        if (load(recorded, &candidate) == Built && candidate.runId == runId)
            return candidate;
        link.archive = recorded;
        link.problem = candidate.problem.isEmpty()
                           ? tr("%1 holds another run now").arg(QDir::toNativeSeparators(recorded))
                           : candidate.problem;
    }
    // Not in the history, or moved: the folder's archives tell.
    scanFolder();
    // take() removes the link, so each folder archive is handed out at most once.
    if (m_found.contains(runId))
        return m_found.take(runId);
    link.runId = runId;
    // A problem from the recorded archive is kept as it is. Only when no archive was known does
    // the text name the folder, followed by the unreadable manifests, as in "... was found in D
    // (x; y)".
    if (link.archive.isEmpty()) {
        link.problem = tr("no archive of run %1 was found in %2")
                           .arg(QString::fromLatin1(runId), QDir::toNativeSeparators(m_folder));
        if (!m_unreadable.isEmpty())
            link.problem +=
                QStringLiteral(" (") + m_unreadable.join(QStringLiteral("; ")) + QLatin1Char(')');
    }
    // The history may still say what the run held.
    QByteArray text;
    QString ignored;
    // The history's manifest marks the link known only when it parses and names this same run, so
    // build() can walk on past a link that has no usable archive.
    if (m_history && m_history->manifest(runId, &text) &&
        BackupManifest::parse(text, &link.manifest, &ignored))
        link.manifestKnown = link.manifest.id == runId;
    return link;
}

ArchiveChain::Result ArchiveChain::build(const QString &archive, QString *error)
{
    // Every member is reset so that one ArchiveChain can build several chains. Clearing m_scanned
    // makes the next locate() scan the new folder.
    m_links.clear();
    m_found.clear();
    m_broken.clear();
    m_scanned = false;
    m_unreadable.clear();
    m_folder = QFileInfo(archive).absolutePath();
    Link first;
    const Result result = load(QFileInfo(archive).absoluteFilePath(), &first);
    if (result != Built) {
        *error = first.problem;
        return result;
    }
    m_links << first;
    // Holds the run ids already in the chain, which is how a loop is detected.
    QSet<QByteArray> seen{first.runId};
    QByteArray base = first.manifest.baseId;
    while (!base.isEmpty()) {
        const Link &above = m_links.constLast();
        // Names the link above by its archive, or by its run id when locate() found no archive for
        // it.
        const QString builder = QDir::toNativeSeparators(
            above.archive.isEmpty() ? QString::fromLatin1(above.runId) : above.archive);
        if (seen.contains(base)) {
            m_broken = tr("the chain loops: %1 builds on run %2, which comes earlier in it")
                           .arg(builder, QString::fromLatin1(base));
            break;
        }
        seen.insert(base);
        // locate() always returns a link, and it is appended even when broken, so links() shows
        // where the chain stops.
        m_links << locate(base);
        const Link &link = m_links.constLast();
        if (!link.manifestKnown) {
            m_broken = tr("%1 builds on run %2, and %3")
                           .arg(builder, QString::fromLatin1(base), link.problem);
            break;
        }
        base = link.manifest.baseId;
    }
    // Drops the folder links the chain did not use, along with their references to open archives.
    m_found.clear();
    // Built is returned even when m_broken is set; a break further down is visible only through
    // brokenBecause().
    return Built;
}
