#pragma once

#include "archiverequest.h"
#include "job.h"
#include "jobprogress.h"
#include "runreport.h"
#include "taskresult.h"

#include <QString>

class ArchivePlan;
class CompressionPool;
class QIODevice;
class ZipWriter;
struct ArchivedFile;
struct PlannedEntry;

// One "a" command from list file to finished archive: reads the list, plans
// the work, writes the ZIP (after the self-extractor module when asked) under
// a temporary name with compression threads feeding one writer, and gives the
// archive its name only when everything went well. Runs on the thread that
// calls run(); other threads may watch and cancel it through progress().
class ArchiveJob final : public Job
{
public:
    // `moduleFolder` is where a module named without a folder is looked up.
    ArchiveJob(const ArchiveRequest &request, const QString &moduleFolder);

    Kind kind() const override { return Kind::Create; }
    void run() override;
    JobProgress &progress() override { return m_progress; }
    int code() const override { return m_code; }
    const RunReport &report() const override { return m_report; }

private:
    void runSteps();
    bool writeArchive(const ArchivePlan &plan, QIODevice *device);
    bool writeStub(QIODevice *device);
    bool writeEntries(const ArchivePlan &plan, ZipWriter &writer, CompressionPool &pool);
    // A small file from the result of its batch.
    bool writeWhole(const PlannedEntry &entry, const ArchivedFile &file, const TaskResult &batch,
                    ZipWriter &writer);
    // A large file from its chunk tasks; what the tasks after a short or
    // failed read hold is skipped.
    bool writeChunked(const PlannedEntry &entry, const ArchivedFile &file, ZipWriter &writer,
                      CompressionPool &pool);
    // Counts a written entry of `size` bytes read (`counted` of them already
    // in the progress) and reports a read error or a change while it was
    // read.
    void finishEntry(const ArchivedFile &file, qint64 size, qint64 counted, bool changed,
                     const QString &readError);
    // Takes and drops the results of an entry's tasks from `from` on.
    bool skipTasks(const PlannedEntry &entry, int from, CompressionPool &pool);
    QString modulePath() const;
    bool fail(int code, const QString &error);

    ArchiveRequest m_request;
    QString m_moduleFolder;
    JobProgress m_progress;
    RunReport m_report;
    int m_code = 0;
};
