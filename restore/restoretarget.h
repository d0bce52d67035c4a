#pragma once

#include "restore/archiveentry.h"

#include <QCoreApplication>
#include <QMutex>
#include <QString>
#include <atomic>
#include <functional>
#include <set>
#include <sys/stat.h>
#include <sys/types.h>
#include <utility>

struct zipreader;
struct zipreader_entry;

// The folder a restore writes into. Every entry goes below it and nowhere
// else: names that climb out, link entries and links already in the folder
// are refused. A file is written as an unnamed file (O_TMPFILE) in its folder
// and takes its name only when complete with the right CRC, so neither a
// failure, a cancel nor a killed process leaves a partial file. Where the file
// system has no unnamed files, it is written under a temporary name
// ".vwrestore-<host>-<pid>-<n>.tmp" beside its place instead; such names of
// dead processes of this host are removed from every folder a restore writes
// into.
//
// Writing a file has two steps, so that several threads can write entries
// at once while the files take their places in the archive's order: prepare()
// writes the temporary file, commit() decides about an existing file (asking
// when so told) and gives the file its name. Several threads may prepare at
// once; commits are made by one thread at a time.
class RestoreTarget final
{
    Q_DECLARE_TR_FUNCTIONS(RestoreTarget)
public:
    enum Outcome
    {
        Restored,
        NotRestored,
        Cancelled
    };
    // Called with the bytes written so far of the current entry.
    using Progress = std::function<void(qint64 written)>;

    // A file written under its temporary name, waiting for commit() or
    // discard(). A folder entry leaves nothing to commit.
    class Pending final
    {
    public:
        Pending() = default;
        ~Pending();
        Pending(Pending &&other) noexcept;
        Pending &operator=(Pending &&other) noexcept;
        Pending(const Pending &) = delete;
        Pending &operator=(const Pending &) = delete;

        bool isEmpty() const { return m_parent < 0; }

    private:
        friend class RestoreTarget;
        void clear();

        int m_parent = -1;
        // The unnamed file, open until it has its name; -1 for a file
        // under m_temporary.
        int m_file = -1;
        QByteArray m_base;
        QByteArray m_temporary;
        ExistingFile m_entry;
    };

    // `ask` decides about existing files when `existing` is Ask.
    RestoreTarget(ExistingFiles existing, const std::atomic_bool *cancel,
                  const ExistingQuestion &ask = ExistingQuestion());
    ~RestoreTarget();
    RestoreTarget(const RestoreTarget &) = delete;
    RestoreTarget &operator=(const RestoreTarget &) = delete;

    // Opens the folder, creating it when missing; false with a text.
    bool open(const QString &folder, QString *error);
    // False writes every file under a temporary name, as on file systems
    // without unnamed files.
    void setUnnamedFiles(bool unnamed) { m_unnamed = unnamed; }

    // How many descriptors a file prepared but not yet named holds at most.
    static constexpr int kPendingDescriptors = 2;

    // Writes the reader's current entry and gives it its name: prepare()
    // then commit(). `reason` tells why when it is not restored.
    Outcome write(zipreader *reader, const zipreader_entry *entry, const Progress &progress,
                  QString *reason);
    // Makes a folder entry, or writes a file entry under a temporary name
    // into `pending`. A file that the policy keeps anyway (Skip, Older) is
    // not written at all.
    Outcome prepare(zipreader *reader, const zipreader_entry *entry, const Progress &progress,
                    Pending *pending, QString *reason);
    // Gives a prepared file its name, or removes it when it must not have
    // one (or the restore was cancelled).
    Outcome commit(Pending *pending, QString *reason);
    // Removes a prepared file.
    static void discard(Pending *pending);

private:
    Outcome writeFile(zipreader *reader, const zipreader_entry *entry, int parent,
                      const QByteArray &base, const Progress &progress, Pending *pending,
                      QString *reason);
    // Where the finished file goes: Restored when it may go there, else
    // NotRestored with a reason or Cancelled. `asking` false decides only
    // what needs no question (a file the policy keeps is NotRestored).
    Outcome finalName(int parent, const QByteArray &base, const ExistingFile &entry, bool asking,
                      QByteArray *name, bool *replace, QString *reason);
    // Creates the file to write below `parent`: unnamed where the file system
    // allows, else under a new temporary name in `temporary`. -1 with errno.
    int createFile(int parent, QByteArray *temporary) const;
    // Gives the unnamed file its name; false with errno (EEXIST when the
    // name is taken and `replace` is false).
    static bool linkFile(const Pending &pending, const QByteArray &name, bool replace);
    // Removes the temporary files that dead processes of this host left in
    // `parent`, once per folder and restore.
    void removeLeftovers(int parent);
    // The policy for one existing file: the request's, or the answer asked.
    ExistingFiles policyFor(const ExistingFile &entry, const struct stat &existing, bool asking);

    QMutex m_policyLock;
    ExistingFiles m_existing;
    ExistingQuestion m_ask;
    const std::atomic_bool *m_cancel;
    int m_root = -1;
    mode_t m_umask = 022;
    bool m_unnamed = true;
    QMutex m_leftoverLock;
    std::set<std::pair<dev_t, ino_t>> m_clearedFolders;
};
