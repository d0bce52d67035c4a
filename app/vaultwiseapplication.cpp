/*
 * Implements the QApplication subclass every mode of the program starts. The constructor makes the
 * program folder the current directory, loads settings from the application data folder and hooks
 * up the close paths. On Windows those paths are the WM_CLOSE and WM_ENDSESSION messages through a
 * native filter. Elsewhere they are an event filter on the main window and the session manager's
 * commit request. Every close request goes through confirmClose(), which emits SysCloseQuery for a
 * veto and then SysClose. Static accessors read one global instance, and the help address is built
 * from the program folder and the language main chooses.
 */
#include "app/vaultwiseapplication.h"

#include "platform/platform.h"
#include "settings/vsettings.h"

#include <QAbstractNativeEventFilter>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QSessionManager>
#include <QUrl>

#if defined(Q_OS_WIN)
#include <qt_windows.h>
#endif

namespace {
// Set by the constructor and cleared by the destructor, so the static accessors return null or 0
// outside the application's lifetime.
VaultwiseApplication *g_application = nullptr;
QString g_helpLanguage;

#if defined(Q_OS_WIN)
// handleWindowMessage compares raw message numbers with these enumerators, so they must equal the
// Windows constants.
static_assert(VaultwiseApplication::CloseMessage == WM_CLOSE, "close request");
static_assert(VaultwiseApplication::EndSessionMessage == WM_ENDSESSION, "end of session");

// Passes the messages that reach a window procedure to the application.
class WindowMessageFilter final : public QAbstractNativeEventFilter
{
public:
    explicit WindowMessageFilter(VaultwiseApplication *application) : m_application(application) {}

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override
    {
        // Posted messages also pass the event dispatcher as
        // "windows_dispatcher_MSG"; looking at one kind sees each only once.
        if (eventType != "windows_generic_MSG")
            return false;
        const MSG *msg = static_cast<const MSG *>(message);
        if (!m_application->handleWindowMessage(reinterpret_cast<WId>(msg->hwnd), msg->message,
                                                msg->wParam))
            return false;
        // A consumed close request: the window procedure answers 0.
        *result = 0;
        return true;
    }

private:
    VaultwiseApplication *m_application;
};
#endif
} // namespace

VaultwiseApplication::VaultwiseApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    g_application = this;
    IApplication::setInstance(this);
    // This is why RestoreCommand::parse, which runs before the application exists, makes its paths
    // absolute beforehand.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    Platform *platform = Platform::instance();
    const QString settingsPath = platform->makePath(QString(), platform->applicationDataFolder(),
                                                    QStringLiteral("Vaultwise.ini"), QString());
    m_settings = VSettings::instance(settingsPath);
    m_settings->load();
#if defined(Q_OS_WIN)
    // The window messages carry the close request and the end of the session.
    m_messageFilter = std::make_unique<WindowMessageFilter>(this);
    installNativeEventFilter(m_messageFilter.get());
#else
    connect(this, &QGuiApplication::commitDataRequest, this,
            &VaultwiseApplication::onCommitDataRequest);
#endif
}

VaultwiseApplication::~VaultwiseApplication()
{
    delete m_settings;
    if (IApplication::instance() == this)
        IApplication::setInstance(nullptr);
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
    // winId() gives the widget a native window if it has none yet, so the handle is known before
    // the first message arrives.
    m_mainWindowHandle = window ? window->winId() : 0;
#if !defined(Q_OS_WIN)
    // On Windows no event filter is installed, because closing is handled through the native
    // messages.
    if (window)
        window->installEventFilter(this);
#endif
}

QWidget *VaultwiseApplication::mainWindow()
{
    return g_application ? g_application->m_mainWindow : nullptr;
}

WId VaultwiseApplication::mainWindowHandle()
{
    return g_application ? g_application->m_mainWindowHandle : 0;
}

bool VaultwiseApplication::confirmClose()
{
    // A receiver of SysCloseQuery vetoes by setting the value to nonzero. SysClose is emitted only
    // when no receiver objects.
    long refused = 0;
    emit SysCloseQuery(&refused);
    if (refused != 0)
        return false;
    emit SysClose();
    return true;
}

bool VaultwiseApplication::eventFilter(QObject *watched, QEvent *event)
{
    // Only Close events of the main window are examined, and a vetoed one is ignored so the window
    // stays open.
    if (watched == m_mainWindow && event->type() == QEvent::Close && !confirmClose()) {
        event->ignore();
        return true;
    }
    return QApplication::eventFilter(watched, event);
}

bool VaultwiseApplication::handleWindowMessage(WId window, quint32 message, quintptr wParam)
{
    // Messages for any window other than the main one are left alone, as are all messages before
    // setMainWindow().
    if (m_mainWindowHandle == 0 || window != m_mainWindowHandle)
        return false;
    switch (message) {
    case CloseMessage:
        // Consuming the message means the close is refused. When the close is confirmed, the
        // message goes on to its default handling, which closes the window.
        return !confirmClose();
    case EndSessionMessage:
        // wParam 0: the end of the session was called off, the program goes on.
        if (wParam != 0)
            emit SysClose();
        // The end of the session is never consumed, so it goes on after SysClose has run.
        return false;
    default:
        return false;
    }
}

void VaultwiseApplication::onCommitDataRequest(QSessionManager &manager)
{
    Q_UNUSED(manager);
    // The session ends: save without asking.
    emit SysClose();
}

void VaultwiseApplication::setHelpLanguage(const QString &language)
{
    g_helpLanguage = language;
}

QString VaultwiseApplication::helpBaseAddress()
{
    QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/help/");
    if (!g_helpLanguage.isEmpty())
        folder += g_helpLanguage + QLatin1Char('/');
    return QUrl::fromLocalFile(folder).toString();
}

QUrl VaultwiseApplication::helpAddress(const QString &page, const QString &fragment)
{
    // The page is appended as text, so it must be relative to the help folder, as in "index.html".
    QUrl url(helpBaseAddress() + page);
    if (!fragment.isEmpty())
        url.setFragment(fragment);
    return url;
}

bool VaultwiseApplication::openHelp(const QString &page, const QString &fragment)
{
    return QDesktopServices::openUrl(helpAddress(page, fragment));
}
