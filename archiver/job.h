#pragma once

class JobProgress;
class RunReport;

// One command of the archiver library, run by JobRunner on a thread of its
// own while the caller's window keeps painting.
class Job
{
public:
    // What a job does, for the title of its progress dialog.
    enum class Kind
    {
        Create,
        Test
    };

    virtual ~Job() = default;
    virtual Kind kind() const = 0;
    virtual void run() = 0;
    virtual JobProgress &progress() = 0;
    // The result code (sevenzip.h) and the report, once run() has returned.
    virtual int code() const = 0;
    virtual const RunReport &report() const = 0;
};
