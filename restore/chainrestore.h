#pragma once

#include "restore/archivechain.h"
#include "restore/archiverestore.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <atomic>

// Restores the tree as it was at a differential or incremental run: every
// file the run's manifest lists, each read from the archive of the chain
// that holds its newest version (stored by the run itself, else by the run
// down the chain where it was last stored); files deleted by then are not
// in the tree. A file whose version lies in an archive that is missing or
// cannot be read is named with the reason, and the rest is restored.
class ChainRestore final
{
    Q_DECLARE_TR_FUNCTIONS(ChainRestore)
public:
    explicit ChainRestore(const ArchiveChain &chain);

    // The files of the tree as their archives hold them (the name is the
    // file's path), in the manifest's order; those that cannot be restored
    // too, as the manifest describes them.
    const QList<ArchiveEntry> &entries() const { return m_entries; }
    // The archive holding the version of entries()[i]; empty when it cannot
    // be restored.
    QString archiveOf(qsizetype i) const;
    // The files of the tree that cannot be restored, and why.
    const QList<RestoreFailure> &unavailable() const { return m_unavailable; }

    // Restores the files `request` selects (by path, as ArchiveRestore
    // selects entries), archive by archive; the same decision about
    // existing files applies to all when asked for. Files that cannot be
    // restored are named in `report`. TargetUnusable is the only failure of
    // the whole restore; an archive that fails on the way names its files.
    ArchiveRestore::Result restore(const RestoreRequest &request, const std::atomic_bool *cancel,
                                   const ArchiveRestore::Progress &progress, RestoreReport *report,
                                   QString *error);

private:
    QList<ArchiveChain::Link> m_links;
    QList<ArchiveEntry> m_entries;
    // The link holding each entry, -1 when it cannot be restored.
    QList<qsizetype> m_holders;
    QList<RestoreFailure> m_unavailable;
};
