/*
 * Polls the shared JobProgress on a timer every kRefreshMs and shows done bytes on a 0 to kScale
 * bar; Cancel only sets the progress's flag, and the dialog stays until its owner destroys it.
 */
#include "progressdialog.h"

#include "jobprogress.h"

#include <QLocale>

namespace {

constexpr int kRefreshMs = 200;
constexpr int kScale = 1000;

} // namespace

ProgressDialog::ProgressDialog(JobProgress &progress, Job::Kind kind, QWidget *owner)
    : QProgressDialog(owner), m_progress(progress)
{
    setWindowTitle(kind == Job::Kind::Test ? tr("Testing archive") : tr("Creating archive"));
    setWindowModality(Qt::ApplicationModal);
    // Without these, reaching the maximum would hide or reset the dialog before the job ends.
    setAutoClose(false);
    setAutoReset(false);
    setMinimumDuration(0);
    setRange(0, kScale);
    setMinimumWidth(420);
    // Cancel asks the job to stop; the dialog stays up (and modal) until the
    // job has ended, and closing it or pressing Escape means Cancel too.
    disconnect(this, &QProgressDialog::canceled, this, nullptr);
    connect(this, &QProgressDialog::canceled, this, &ProgressDialog::onCancel);
    connect(&m_timer, &QTimer::timeout, this, &ProgressDialog::refresh);
    m_timer.start(kRefreshMs);
    refresh();
}

void ProgressDialog::refresh()
{
    // Once cancelled, refreshing stops, so "Cancelling..." stays on the label.
    if (m_progress.isCancelled())
        return;
    const qint64 total = m_progress.total();
    const qint64 done = qMin(m_progress.done(), total);
    // e.g. 500000 of 2000000 bytes gives 250; a total of 0 gives 0 without dividing.
    setValue(total > 0 ? int(done * kScale / total) : 0);
    const QLocale locale;
    const QString file = fontMetrics().elidedText(m_progress.currentFile(), Qt::ElideMiddle, 400);
    setLabelText(tr("%1\n%2 of %3")
                     .arg(file, locale.formattedDataSize(done), locale.formattedDataSize(total)));
}

void ProgressDialog::reject()
{
    // Escape and closing the window arrive here and become Cancel instead of hiding the dialog.
    onCancel();
}

void ProgressDialog::onCancel()
{
    m_progress.cancel();
    setLabelText(tr("Cancelling..."));
}
