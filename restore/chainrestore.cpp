/*
 * For the run at link 0 of an ArchiveChain, finds which link's archive stores each file of that
 * run's manifest, then restores those files archive by archive. The constructor does every lookup
 * once, filling m_entries, m_holders and m_unavailable side by side, one position per manifest
 * file. restore then groups the chosen positions by holder and hands each group to that link's
 * ArchiveRestore as an exact selection.
 */
#include "restore/chainrestore.h"

#include "restore/entryselection.h"

#include <QDir>
#include <QHash>
#include <QSet>

namespace {
// A link with no archive path is named by its run id, so messages still say which run is meant.
QString linkName(const ArchiveChain::Link &link)
{
    return link.archive.isEmpty() ? QString::fromLatin1(link.runId)
                                  : QDir::toNativeSeparators(link.archive);
}
} // namespace

ChainRestore::ChainRestore(const ArchiveChain &chain) : m_links(chain.links())
{
    if (m_links.isEmpty())
        return;
    // Each archive's entries by name (the first of a name counts).
    QList<QHash<QByteArray, const ArchiveEntry *>> held(m_links.size());
    QList<QHash<QByteArray, const BackupManifest::Entry *>> listed(m_links.size());
    for (qsizetype i = 0; i < m_links.size(); ++i) {
        if (const auto &restore = m_links.at(i).restore) {
            for (const ArchiveEntry &entry : restore->entries()) {
                // Folders are skipped and a repeated name keeps its first entry; these pointers
                // are only read inside this constructor.
                if (!entry.folder && !held[i].contains(entry.name))
                    held[i].insert(entry.name, &entry);
            }
        }
        listed[i] = m_links.at(i).manifest.byPath();
    }
    for (const BackupManifest::Entry &file : m_links.constFirst().manifest.entries) {
        // Down the chain to the run that stored this version.
        qsizetype at = 0;
        QString reason;
        const BackupManifest::Entry *version = &file;
        // Walks down from link 0 until a manifest marks the file stored. With links [incremental,
        // incremental, full] and the file unchanged since the full run, at ends at 2.
        while (!version->stored) {
            ++at;
            if (at >= m_links.size() || !m_links.at(at).manifestKnown) {
                reason = chain.brokenBecause().isEmpty()
                             ? tr("no archive of the chain stores it")
                             : tr("its version is in an earlier archive of the chain: %1")
                                   .arg(chain.brokenBecause());
                break;
            }
            version = listed[at].value(file.path);
            if (!version) {
                reason = tr("%1 should hold it or pass it on, but its manifest does not list it")
                             .arg(linkName(m_links.at(at)));
                break;
            }
        }
        const ArchiveEntry *entry = nullptr;
        // Even once a version is found, its link needs a usable archive that really holds an entry
        // of that path.
        if (reason.isEmpty()) {
            const ArchiveChain::Link &link = m_links.at(at);
            if (!link.restore)
                reason = tr("its version is in %1, which cannot be used: %2")
                             .arg(linkName(link), link.problem);
            else if (!(entry = held[at].value(file.path)))
                reason = tr("%1 should hold it, but does not").arg(linkName(link));
        }
        if (entry) {
            m_entries << *entry;
            m_holders << at;
        } else {
            // A file that cannot be restored is still listed from its manifest data, with holder
            // -1; its time drops from nanoseconds to whole seconds, so 2500000000 ns gives 2.
            ArchiveEntry described;
            described.name = file.path;
            described.size = file.state.size;
            described.modified = file.state.modifiedNs / 1000000000;
            m_entries << described;
            m_holders << -1;
            m_unavailable << RestoreFailure{file.path, reason};
        }
    }
}

QString ChainRestore::archiveOf(qsizetype i) const
{
    const qsizetype at = m_holders.value(i, -1);
    return at < 0 ? QString() : m_links.at(at).archive;
}

ArchiveRestore::Result ChainRestore::restore(const RestoreRequest &request,
                                             const std::atomic_bool *cancel,
                                             const ArchiveRestore::Progress &progress,
                                             RestoreReport *report, QString *error)
{
    *report = RestoreReport();
    const EntrySelection selection(request.selection, request.exact);
    const auto chosen = [&selection](const QByteArray &name) { return selection.contains(name); };
    // The chosen files by the archive that holds them.
    QList<QList<QByteArray>> byLink(m_links.size());
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (!chosen(m_entries.at(i).name))
            continue;
        if (m_holders.at(i) < 0)
            continue;
        byLink[m_holders.at(i)] << m_entries.at(i).name;
    }
    for (const RestoreFailure &failure : m_unavailable) {
        if (chosen(failure.name))
            report->notRestored << failure;
    }
    // One decision for all archives once the user says it goes for all.
    bool decided = false;
    ExistingDecision decision;
    RestoreRequest part = request;
    // Each archive is handed exact file paths, so exact stops one path from also choosing entries
    // below it as if it were a folder.
    part.exact = true;
    if (request.ask) {
        // Once an answer applies to all, it is returned for every later existing file, in this and
        // later archives, without asking again.
        part.ask = [&](const ExistingFile &file) {
            if (decided)
                return decision;
            const ExistingDecision answer = request.ask(file);
            if (answer.applyToAll) {
                decided = true;
                decision = answer;
            }
            return answer;
        };
    }
    // The oldest archive first: a cancel leaves the older part of the tree.
    for (qsizetype at = m_links.size() - 1; at >= 0; --at) {
        if (byLink.at(at).isEmpty())
            continue;
        if (cancel && cancel->load()) {
            report->cancelled = true;
            break;
        }
        part.selection = byLink.at(at);
        RestoreReport partReport;
        QString partError;
        const ArchiveRestore::Result result =
            m_links.at(at).restore->restore(part, cancel, progress, &partReport, &partError);
        // An unusable target ends the whole restore at once; the report keeps what earlier
        // archives restored.
        if (result == ArchiveRestore::TargetUnusable) {
            *error = partError;
            return result;
        }
        report->restored += partReport.restored;
        report->notRestored << partReport.notRestored;
        // A failing archive (unreadable or wrong password) costs only its own files, each named
        // with its error, and the chain goes on.
        if (result != ArchiveRestore::Finished) {
            for (const QByteArray &name : part.selection)
                report->notRestored << RestoreFailure{name, partError};
        }
        if (partReport.cancelled) {
            report->cancelled = true;
            break;
        }
    }
    // Every other outcome counts as Finished; failures live in the report.
    return ArchiveRestore::Finished;
}
