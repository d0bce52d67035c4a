#pragma once

#include "restore/archiveentry.h"
#include "restore/restoretarget.h"

#include <QCoreApplication>
#include <QList>
#include <QSet>
#include <QString>
#include <atomic>

struct zipreader;

// What a restore asks for.
struct RestoreRequest
{
    // The folder the entries go into (created when missing).
    QString target;
    ExistingFiles existing = ExistingFiles::Skip;
    // Asked about each existing file when `existing` is Ask.
    ExistingQuestion ask;
    // Names or folders of entries (byte prefixes ending at a "/"); empty for
    // all entries.
    QList<QByteArray> selection;
    // The selection names entries exactly: no folder chooses what is in it.
    bool exact = false;
    // False writes files under temporary names even where the file system
    // has unnamed files (RestoreTarget).
    bool unnamedFiles = true;
};

// Gets files back from one archive (plain, encrypted or self-extracting,
// ours or another tool's): lists its entries and restores all or some of
// them into a folder through RestoreTarget. Entries are inflated by several
// threads at once (each with its own reader, small entries whole in memory
// with libdeflate), and take their places in the archive's order, so that a
// cancelled restore has restored a leading part of the selection.
class ArchiveRestore final
{
    Q_DECLARE_TR_FUNCTIONS(ArchiveRestore)
public:
    enum Result
    {
        Finished,
        ArchiveUnreadable,
        WrongPassword,
        TargetUnusable
    };
    // Called with the entry being written and its bytes written so far.
    using Progress = std::function<void(const ArchiveEntry &entry, qint64 written)>;

    explicit ArchiveRestore(const QString &archive);
    ~ArchiveRestore();
    ArchiveRestore(const ArchiveRestore &) = delete;
    ArchiveRestore &operator=(const ArchiveRestore &) = delete;

    // Opens the archive and reads its entries; false with a text.
    bool open(QString *error);
    const QList<ArchiveEntry> &entries() const { return m_entries; }
    // Whether an entry `selection` chooses (all when empty) is encrypted.
    bool isEncrypted(const QList<QByteArray> &selection = {}) const;

    // The password's bytes for encrypted entries.
    void setPassword(const QByteArray &password);
    // Whether the password opens the encrypted entries of `selection`; true
    // when none is encrypted. Tells a wrong password before anything is
    // written.
    Result checkPassword(const QList<QByteArray> &selection, QString *error);

    // Restores the selected entries; `report` names each one not restored.
    // `cancel`, when set during the run, ends it after removing the file being
    // written.
    Result restore(const RestoreRequest &request, const std::atomic_bool *cancel,
                   const Progress &progress, RestoreReport *report, QString *error);

    // The backup's own manifest in the archive: its position in entries(),
    // or -1 when the archive holds none that can be read; `text` gets its
    // bytes. It is the last entry named ".vaultwise/manifest" or "-2",
    // "-3", ... whose text begins with a manifest's first line: the backup
    // adds it after every file, so a user's file of such a name (even one
    // holding an old manifest's text) comes before it. It describes the
    // backup and is never restored as a file.
    qsizetype manifestIndex(QByteArray *text = nullptr);

    // Whether `name` is chosen by `selection`.
    static bool isSelected(const QByteArray &name, const QList<QByteArray> &selection);

private:
    // Reads the entry at `index` of entries(), at most `limit` bytes of it
    // (all when negative); a reader status.
    int readEntry(qsizetype index, qsizetype limit, QByteArray *bytes);
    QString readerError(int status) const;
    // Opens a reader on the archive with every cipher and the password.
    zipreader *openReader(QString *error) const;

    QString m_archive;
    zipreader *m_reader = nullptr;
    QByteArray m_password;
    QList<ArchiveEntry> m_entries;
};
