#include "ui/startupsplash.h"

#include "app/vaultwiseapplication.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplashScreen>
#include <QTimer>
#include <QWindow>

QSplashScreen *showStartupSplash()
{
    Q_INIT_RESOURCE(vaultwise);
    auto *splash = new QSplashScreen(QPixmap());
    splash->setPixmap(QPixmap(QStringLiteral(":/Vaultwise/Resources/splash.png")));
    addVersionLabel(splash);
    splash->show();
    // The splash paints only once the window system shows it; wait for that
    // (a second at most), or it would stay blank while the main window is
    // built and be gone before the event loop runs.
    QTimer wakeUp;
    wakeUp.start(20);
    QElapsedTimer waited;
    waited.start();
    while (!splash->windowHandle()->isExposed() && waited.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    splash->repaint();
    QCoreApplication::processEvents();
    return splash;
}

void addVersionLabel(QSplashScreen *splash)
{
    auto *frame = new QFrame;
    // "Version" and the number with nothing between them in English; a
    // translation places the number where its language wants it.
    auto *label = new QLabel(QCoreApplication::translate("StartupSplash", "Version%1")
                                 .arg(VaultwiseApplication::versionText()),
                             frame);
    auto *layout = new QHBoxLayout;
    layout->addWidget(frame);
    splash->setLayout(layout);

    label->setGeometry(360, 270, 190, 30);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(QStringLiteral("#FFFF00")));
    label->setPalette(palette);
    QFont font(QStringLiteral("Times New Roman"), 12, QFont::Bold, false);
    label->setFont(font);
}
