#pragma once

#include "archiverequest.h"
#include "job.h"
#include "jobprogress.h"
#include "runreport.h"

#include <QByteArray>
#include <QString>
#include <mutex>
#include <vector>

struct zipreader;
struct zipreader_entry;

// One "t" command: reads every entry of an archive completely through the
// archive reader, decrypting with the password where needed, and checks its
// size and CRC. The code is that of the first failure; the report names every
// damaged entry.
class TestJob final : public Job
{
public:
    explicit TestJob(const ArchiveRequest &request);

    Kind kind() const override { return Kind::Test; }
    void run() override;
    JobProgress &progress() override { return m_progress; }
    int code() const override { return m_code; }
    const RunReport &report() const override { return m_report; }

    // The result code (sevenzip.h) for a result of the archive reader.
    static int codeFor(int readerStatus);

private:
    // Opens a reader of its own on the archive, with the password; null
    // (after fail()) when that does not work.
    zipreader *openReader();
    void testEntries(zipreader *reader);
    // Tests every `shares`-th entry from `share` on; the shares run on
    // threads of their own, each with its own reader.
    void testShare(zipreader *reader, int share, int shares);
    void testEntry(zipreader *reader, const zipreader_entry *entry, qint64 index);
    // The bytes of all entries, for the progress; 0 when the directory
    // cannot be read (the test then says why).
    static qint64 totalBytes(zipreader *reader);
    // Takes a stretch of an entry's data: counts it, and stops on Cancel.
    static int take(void *job, const unsigned char *data, size_t size);
    void fail(int code, const QString &error);

    ArchiveRequest m_request;
    JobProgress m_progress;
    RunReport m_report;
    int m_code = 0;
    // Damaged entries found by the shares, reported in archive order.
    struct Damage
    {
        qint64 index;
        QByteArray name;
        int status;
        QString error;
    };
    std::vector<Damage> m_damaged;
    std::mutex m_lock;
};
