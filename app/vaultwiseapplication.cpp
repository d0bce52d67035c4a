#include "app/vaultwiseapplication.h"

#include "platform/platform.h"
#include "settings/vsettings.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QSessionManager>
#include <QUrl>

namespace {
VaultwiseApplication *g_application = nullptr;

// A data sub-folder, created (one level) when nothing exists at its path.
QString dataSubFolder(const QString &name)
{
    Platform *platform = Platform::instance();
    const QString path =
        platform->makePath(QString(), platform->applicationDataFolder(), name, QString());
    if (!QFileInfo::exists(path))
        QDir().mkdir(path);
    return path;
}
} // namespace

VaultwiseApplication::VaultwiseApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    g_application = this;
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    Platform *platform = Platform::instance();
    const QString settingsPath = platform->makePath(QString(), platform->applicationDataFolder(),
                                                    QStringLiteral("Vaultwise.ini"), QString());
    m_settings = VSettings::instance(settingsPath);
    m_settings->load();
    connect(this, &QGuiApplication::commitDataRequest, this,
            &VaultwiseApplication::onCommitDataRequest);
}

VaultwiseApplication::~VaultwiseApplication()
{
    delete m_settings;
    if (g_application == this)
        g_application = nullptr;
}

VaultwiseApplication *VaultwiseApplication::application()
{
    return g_application;
}

QString VaultwiseApplication::versionText()
{
    return QStringLiteral(VW_VERSION_TEXT);
}

void VaultwiseApplication::setMainWindow(QWidget *window)
{
    if (m_mainWindow)
        m_mainWindow->removeEventFilter(this);
    m_mainWindow = window;
    m_mainWindowHandle = window ? window->winId() : 0;
    if (window)
        window->installEventFilter(this);
}

QWidget *VaultwiseApplication::mainWindow()
{
    return g_application ? g_application->m_mainWindow : nullptr;
}

WId VaultwiseApplication::mainWindowHandle()
{
    return g_application ? g_application->m_mainWindowHandle : 0;
}

bool VaultwiseApplication::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_mainWindow && event->type() == QEvent::Close) {
        long result = 0;
        emit SysCloseQuery(&result);
        if (result != 0) {
            event->ignore();
            return true;
        }
        emit SysClose();
    }
    return QApplication::eventFilter(watched, event);
}

void VaultwiseApplication::onCommitDataRequest(QSessionManager &manager)
{
    Q_UNUSED(manager);
    // The session ends: save without asking.
    emit SysClose();
}

QString VaultwiseApplication::helpBaseAddress()
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/help/");
    return QUrl::fromLocalFile(folder).toString();
}

void VaultwiseApplication::openHelp(const QString &page, const QString &fragment)
{
    QUrl url(helpBaseAddress() + page);
    if (!fragment.isEmpty())
        url.setFragment(fragment);
    QDesktopServices::openUrl(url);
}

QString VaultwiseApplication::templatesFolder()
{
    return dataSubFolder(QStringLiteral("Templates"));
}

QString VaultwiseApplication::projectsFolder()
{
    return dataSubFolder(QStringLiteral("Projects"));
}

QString VaultwiseApplication::backupsFolder()
{
    return dataSubFolder(QStringLiteral("Backup"));
}

QStringList VaultwiseApplication::splitList(const QString &text)
{
    if (text.isEmpty())
        return QStringList();
    return text.split(QLatin1Char(','), Qt::KeepEmptyParts);
}

QString VaultwiseApplication::joinList(const QStringList &list)
{
    return list.join(QLatin1Char(','));
}
