#pragma once

#include "platform/datafolders.h"
#include "platform/iapplication.h"
#include "project/commalist.h"

#include <QApplication>
#include <QStringList>
#include <QUrl>
#include <QWidget>
#include <memory>

class QAbstractNativeEventFilter;
class QSessionManager;
class VSettings;

// The application object: creates and owns the settings, registers the main
// window, turns the system's close and end-of-session requests into two
// signals, and offers the static services the rest of the program uses. It
// registers itself as the core's IApplication while it lives.
class VaultwiseApplication final : public QApplication, public IApplication
{
    Q_OBJECT
public:
    VaultwiseApplication(int &argc, char **argv);
    ~VaultwiseApplication() override;

    static VaultwiseApplication *application();
    static QString versionText(); // "2.0.3"

    VSettings *settings() const { return m_settings; }

    void setMainWindow(QWidget *window);
    static QWidget *mainWindow();
    static WId mainWindowHandle();

    // Opens a local help page (help folder beside the program) in the
    // browser; false when no browser took it.
    static bool openHelp(const QString &page, const QString &fragment = QString());
    // The folder of the help pages as a file address ending in "/": "help/"
    // beside the program, or its sub-folder for the help language.
    static QString helpBaseAddress();
    static QUrl helpAddress(const QString &page, const QString &fragment);
    // The language of the help pages ("ja"); empty for the English pages.
    // Start-up sets it with the translation it installs.
    static void setHelpLanguage(const QString &language);

    // The data sub-folders "Templates", "Projects", "Backup", created when
    // missing (DataFolders).
    static QString templatesFolder() { return DataFolders::templatesFolder(); }
    static QString projectsFolder() { return DataFolders::projectsFolder(); }
    static QString backupsFolder() { return DataFolders::backupsFolder(); }

    // The Windows messages the application answers for the main window.
    enum WindowMessage : quint32
    {
        CloseMessage = 0x0010,      // WM_CLOSE
        EndSessionMessage = 0x0016, // WM_ENDSESSION
    };
    // What the Windows message filter does with `message` (its first
    // parameter `wParam`) sent to the native window `window`; true when the
    // message is consumed. Only the registered main window's messages count:
    // a close request asks SysCloseQuery, is consumed when that answered
    // non-zero and announces SysClose otherwise; the end of the session
    // (wParam non-zero) announces SysClose without asking.
    bool handleWindowMessage(WId window, quint32 message, quintptr wParam);

    // Comma text <-> list (CommaList): empty items kept, nothing trimmed,
    // and joinList(splitList(t)) == t for every t.
    static QStringList splitList(const QString &text) { return CommaList::split(text); }
    static QString joinList(const QStringList &list) { return CommaList::join(list); }

    // IApplication: the registered main window's handle.
    WId mainWindowId() const override { return m_mainWindowHandle; }

signals:
    void SysCloseQuery(long *result);
    void SysClose();

protected:
    // The registered main window's close request becomes SysCloseQuery, then
    // SysClose unless the query answered non-zero (the close is refused).
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // SysCloseQuery, then SysClose unless the query answered non-zero; true
    // when the main window may close.
    bool confirmClose();
    void onCommitDataRequest(QSessionManager &manager);

    QWidget *m_mainWindow = nullptr;
    WId m_mainWindowHandle = 0;
    VSettings *m_settings = nullptr;
    // Installed on Windows only: hands the main window's messages to
    // handleWindowMessage.
    std::unique_ptr<QAbstractNativeEventFilter> m_messageFilter;
};
