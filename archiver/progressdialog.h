#pragma once

#include "job.h"

#include <QProgressDialog>
#include <QTimer>

class JobProgress;

// The modal progress dialog of a running job: bytes done of the total, the
// file being written or tested, and Cancel, refreshed several times a
// second from the job's progress.
class ProgressDialog final : public QProgressDialog
{
    Q_OBJECT

public:
    ProgressDialog(JobProgress &progress, Job::Kind kind, QWidget *owner);

    void reject() override;

private:
    void refresh();
    void onCancel();

    JobProgress &m_progress;
    QTimer m_timer;
};
