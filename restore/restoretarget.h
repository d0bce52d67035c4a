#pragma once

#include "restore/archiveentry.h"

#include <QCoreApplication>
#include <QString>
#include <atomic>
#include <functional>
#include <sys/types.h>

struct zipreader;
struct zipreader_entry;

// The folder a restore writes into. Every entry goes below it and nowhere
// else: names that climb out, link entries and links already in the folder
// are refused. A file is written under a temporary name beside its place and
// takes its name only when complete with the right CRC, so neither a failure
// nor a cancel leaves a partial file.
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

    RestoreTarget(ExistingFiles existing, const std::atomic_bool *cancel);
    ~RestoreTarget();
    RestoreTarget(const RestoreTarget &) = delete;
    RestoreTarget &operator=(const RestoreTarget &) = delete;

    // Opens the folder, creating it when missing; false with a text.
    bool open(const QString &folder, QString *error);

    // Writes the reader's current entry; `reason` tells why when it is not
    // restored.
    Outcome write(zipreader *reader, const zipreader_entry *entry, const Progress &progress,
                  QString *reason);

private:
    Outcome writeFile(zipreader *reader, const zipreader_entry *entry, int parent,
                      const QByteArray &base, const Progress &progress, QString *reason);
    // Where the finished file goes; false with a reason when it must not.
    bool finalName(int parent, const QByteArray &base, qint64 entryTime, QByteArray *name,
                   bool *replace, QString *reason) const;

    ExistingFiles m_existing;
    const std::atomic_bool *m_cancel;
    int m_root = -1;
    mode_t m_umask = 022;
};
