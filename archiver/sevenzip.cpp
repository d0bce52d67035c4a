/*
 * Exports the library's C entry points. SevenZip decodes and parses a command line, runs either a
 * test job or an archive job, and leaves the report text in the caller's buffer. A process-wide
 * counter marks calls in progress so that SevenZipGetRunning can tell whether any call is still
 * inside.
 */
#include "sevenzip.h"

#include "archivejob.h"
#include "commandline.h"
#include "jobrunner.h"
#include "libraryfolder.h"
#include "runreport.h"
#include "testjob.h"

#include <atomic>
#include <memory>
#include <new>

namespace {

// It is atomic because calls on several threads may change it at the same time.
std::atomic<int> g_running{0};

// Counts a call as running for as long as it lasts.
class RunningCall final
{
public:
    RunningCall() { ++g_running; }
    ~RunningCall() { --g_running; }
    RunningCall(const RunningCall &) = delete;
    RunningCall &operator=(const RunningCall &) = delete;
};

int runCommand(uintptr_t windowHandle, const char *commandLine, QString *text)
{
    ArchiveRequest request;
    QString error;
    if (commandLine == nullptr) {
        error = QStringLiteral("No command line");
    } else if (CommandLine::parse(CommandLine::decode(QByteArray(commandLine)), &request, &error)) {
        std::unique_ptr<Job> job;
        if (request.command == ArchiveRequest::Command::Test)
            job = std::make_unique<TestJob>(request);
        else
            job = std::make_unique<ArchiveJob>(request, LibraryFolder::path());
        JobRunner::run(*job, quintptr(windowHandle));
        *text = job->report().text();
        return job->code();
    }
    // A null or unparsable command line gets a report whose outcome line is the parse error.
    RunReport report;
    report.setError(error);
    *text = report.text();
    return SEVENZIP_ERROR_COMMAND_LINE;
}

} // namespace

extern "C" {

int SevenZip(uintptr_t windowHandle, const char *commandLine, char *output,
             unsigned long outputSize)
{
    RunningCall running;
    QString text;
    // This code stays when runCommand throws std::bad_alloc, so running out of memory returns it.
    int code = SEVENZIP_ERROR_NO_RESOURCES;
    try {
        code = runCommand(windowHandle, commandLine, &text);
    } catch (const std::bad_alloc &) {
        text = QStringLiteral("Error: out of memory\n");
    }
    // This also runs after an exception, so a non-null buffer with room always gets some text.
    RunReport::copyTo(text, output, outputSize);
    return code;
}

int SevenZipGetRunning(void)
{
    return g_running.load() > 0 ? 1 : 0;
}

unsigned short SevenZipGetVersion(void)
{
    return VW_ARCHIVER_VERSION;
}

} // extern "C"
