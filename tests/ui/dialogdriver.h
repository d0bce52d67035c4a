#pragma once

#include <QApplication>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>

// Runs `action` on the first modal dialog of type T that becomes active,
// from inside that dialog's own event loop. Gives up after about five
// seconds, so a dialog that never opens fails the test instead of hanging.
template <typename T> void whenModal(std::function<void(T *)> action)
{
    auto *timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, tries, action] {
        T *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!dialog && ++*tries < 500)
            return;
        timer->stop();
        timer->deleteLater();
        if (dialog)
            action(dialog);
    });
    timer->start(10);
}

// Takes the help pages a dialog opens instead of a browser, for as long as
// it lives.
class HelpCatcher final : public QObject
{
    Q_OBJECT
public:
    HelpCatcher();
    ~HelpCatcher() override;

    QList<QUrl> urls;

public slots:
    void open(const QUrl &url) { urls << url; }
};
