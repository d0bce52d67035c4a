/*
 * On the main thread, starts the job on a std::thread and turns a local event loop until the
 * worker posts its quit, showing a ProgressDialog when there is a display. Off the main thread, or
 * when no thread can be started, the job runs in place.
 */
#include "jobrunner.h"

#include "job.h"
#include "jobprogress.h"
#include "progressdialog.h"

#include <QApplication>
#include <QEventLoop>
#include <QThread>
#include <QWidget>
#include <memory>
#include <thread>

namespace {

// Shows the dialog even where there is no display (offscreen tests).
const char kForceDialog[] = "VW_ARCHIVER_SHOW_PROGRESS";

} // namespace

void JobRunner::run(Job &job, quintptr ownerWindow)
{
    const QCoreApplication *application = QCoreApplication::instance();
    if (application == nullptr || QThread::currentThread() != application->thread()) {
        job.run();
        return;
    }
    QEventLoop loop;
    std::thread worker;
    try {
        // The queued quit runs on the main thread inside loop.exec(); join below keeps the loop
        // alive as long as the worker may post to it.
        worker = std::thread([&job, &loop] {
            job.run();
            QMetaObject::invokeMethod(
                &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
        });
    } catch (const std::system_error &) {
        job.run();
        return;
    }
    std::unique_ptr<ProgressDialog> dialog;
    if (showsDialog()) {
        QWidget *owner = ownerWindow != 0 ? QWidget::find(WId(ownerWindow)) : nullptr;
        dialog = std::make_unique<ProgressDialog>(job.progress(), job.kind(),
                                                  owner ? owner->window() : nullptr);
        dialog->show();
    }
    loop.exec();
    // The loop also ends when the application quits: the job is then stopped.
    if (!job.progress().isFinished())
        job.progress().cancel();
    worker.join();
}

bool JobRunner::showsDialog()
{
    // Without QApplication there are no widgets to show.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()) == nullptr)
        return false;
    if (qEnvironmentVariableIntValue(kForceDialog) != 0)
        return true;
    const QString platform = QGuiApplication::platformName();
    // The "offscreen" and "minimal" platforms have no display.
    return platform != QLatin1String("offscreen") && !platform.startsWith(QLatin1String("minimal"));
}
