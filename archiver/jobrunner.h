#pragma once

#include <QtGlobal>

class Job;

// Runs a job (writing or testing an archive) for a caller. On the application's main thread the job
// runs on a thread of its own while the caller's event loop keeps turning (its
// windows keep painting), with a modal progress dialog when there is a
// display. Elsewhere the job simply runs on the calling thread.
class JobRunner final
{
public:
    // `ownerWindow` is the native id of the window that owns the dialog, or 0.
    static void run(Job &job, quintptr ownerWindow);

private:
    static bool showsDialog();
};
