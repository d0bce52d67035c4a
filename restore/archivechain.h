#pragma once

#include "engine/backupmanifest.h"
#include "restore/archiverestore.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QString>
#include <memory>

class BackupHistory;

// Finds the archives of a differential or incremental run's chain: the run
// of a given archive (named by the manifest inside it), the run it builds
// on, and so on down to the full run. A run's archive is the one the
// history records for it, else the archive in the given archive's folder
// (".zip" or ".exe") whose manifest names the run, so the chain is found
// also when the data folder and its history are lost. Each archive is
// opened (with the password) and its manifest read; an archive that is
// missing or cannot be used is a link with a problem, its manifest then
// taken from the history when the history keeps it.
class ArchiveChain final
{
    Q_DECLARE_TR_FUNCTIONS(ArchiveChain)
public:
    struct Link
    {
        QByteArray runId;
        // Empty when no archive of the run was found.
        QString archive;
        BackupManifest manifest;
        bool manifestKnown = false;
        // Open and unlocked; null when the archive cannot be used.
        std::shared_ptr<ArchiveRestore> restore;
        // Why the archive cannot be used; empty when it can.
        QString problem;
    };
    enum Result
    {
        Built,
        ArchiveUnreadable,
        WrongPassword,
        // The archive holds no manifest.
        NoManifest,
        // Its manifest cannot be read (damaged, or a newer version).
        BadManifest
    };

    // `history` may be null (no history to ask).
    explicit ArchiveChain(const BackupHistory *history = nullptr);

    // The password of encrypted archives (null for none).
    void setPassword(const QByteArray &password) { m_password = password; }
    // Reads the chain of the run whose archive is `archive`. Anything but
    // Built is about that archive itself, with a text; a chain that breaks
    // further down is Built with brokenBecause() saying where.
    Result build(const QString &archive, QString *error);

    // The run first, then the run it builds on, and so on.
    const QList<Link> &links() const { return m_links; }
    // Why the chain stops before a full run (a base not found, a loop);
    // empty when it reaches its full run.
    QString brokenBecause() const { return m_broken; }

private:
    // Opens `path` and reads its manifest into `link`; anything but Built
    // with `link->problem` set.
    Result load(const QString &path, Link *link) const;
    // The link of the run `runId`, looked for in the history and then in
    // the folder.
    Link locate(const QByteArray &runId);
    // Reads the manifests of the folder's archives once.
    void scanFolder();

    const BackupHistory *m_history;
    QByteArray m_password;
    QString m_folder;
    QList<Link> m_links;
    QString m_broken;
    bool m_scanned = false;
    // The folder's archives by the run their manifest names.
    QHash<QByteArray, Link> m_found;
    // Why archives of the folder with a manifest could not be read.
    QStringList m_unreadable;
};
