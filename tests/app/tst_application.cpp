/*
 * Tests the VaultwiseApplication object in one process: the round trip of its list joining and
 * splitting, settings and data folders at start-up, registration of the main window with
 * IApplication, the order of close-query and close signals for widget closes and for raw window
 * messages, and parsing of the silent "-b" argument. main() builds a temporary home with a
 * settings file before creating the single application object that every slot uses. CloseRecorder
 * connects to the two close signals for the length of one test and records the order in which they
 * arrive.
 */
#include "app/silentcommand.h"
#include "app/vaultwiseapplication.h"
#include "platform/iapplication.h"
#include "settings/vsettings.h"
#include "testsupport.h"

#include <QDir>
#include <QSignalSpy>
#include <QtTest>

// Records the application's close signals in the order they come; the close
// query is answered with `answer`.
class CloseRecorder final
{
public:
    explicit CloseRecorder(VaultwiseApplication *app)
    {
        // The slot writes `answer` through the result pointer; the close tests show that a
        // non-zero answer keeps the window.
        m_query = QObject::connect(app, &VaultwiseApplication::SysCloseQuery, [this](long *result) {
            order << QStringLiteral("query");
            *result = answer;
        });
        m_close = QObject::connect(app, &VaultwiseApplication::SysClose,
                                   [this] { order << QStringLiteral("close"); });
    }
    // Disconnecting here stops the lambdas, which capture this, from being called after the
    // recorder is gone.
    ~CloseRecorder()
    {
        QObject::disconnect(m_query);
        QObject::disconnect(m_close);
    }

    long answer = 0;
    QStringList order;

private:
    QMetaObject::Connection m_query;
    QMetaObject::Connection m_close;
};

class TestApplication : public QObject
{
    Q_OBJECT
public:
    explicit TestApplication(const QString &dataFolder) : m_dataFolder(dataFolder) {}

private slots:
    void roundTrip_data();
    void roundTrip();
    void startUpReadsSettingsFromDataFolder();
    void dataSubFolders();
    void mainWindowRegistration();
    void closeQueryCanKeepTheWindow();
    void windowMessage_data();
    void windowMessage();
    void silentArgument_data();
    void silentArgument();

private:
    QString m_dataFolder;
};

void TestApplication::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    // Each text also names its row; the C escape "\\x" is a backslash followed by x, and the empty
    // text is a row of its own.
    for (const char *t : {"", ",", ",,", "a", "a,", ",a", "a,,b", " , ", "*.txt,docs/old,\\x"})
        QTest::newRow(t) << QString::fromLatin1(t);
}

// The application's names forward to CommaList (tst_commalist has the
// tables of each direction).
void TestApplication::roundTrip()
{
    QFETCH(QString, text);
    // joinList(splitList(t)) must give back t exactly; e.g. ",," has to keep both commas.
    QCOMPARE(VaultwiseApplication::joinList(VaultwiseApplication::splitList(text)), text);
}

void TestApplication::startUpReadsSettingsFromDataFolder()
{
    VSettings *settings = VaultwiseApplication::application()->settings();
    QVERIFY(settings);
    // The settings file is the data folder's Vaultwise.ini.
    QCOMPARE(settings->fileName(), m_dataFolder + QStringLiteral("/Vaultwise.ini"));
    // main() placed this file before the application object was made.
    QCOMPARE(settings->data().defaultBackupFolder, QStringLiteral("/backups"));
    // Start-up makes the program's own folder the current directory.
    QCOMPARE(QDir::currentPath(), QCoreApplication::applicationDirPath());
    QVERIFY(QFileInfo(m_dataFolder + QStringLiteral("/Templates")).isDir());
    QVERIFY(QFileInfo(m_dataFolder + QStringLiteral("/Projects")).isDir());
}

void TestApplication::dataSubFolders()
{
    const QString backup = m_dataFolder + QStringLiteral("/Backup");
    // Removing Backup first shows that backupsFolder() creates the folder and does not merely name
    // it.
    QDir(backup).removeRecursively();
    QCOMPARE(VaultwiseApplication::backupsFolder(), backup);
    QVERIFY(QFileInfo(backup).isDir());
    QCOMPARE(VaultwiseApplication::templatesFolder(), m_dataFolder + QStringLiteral("/Templates"));
    QCOMPARE(VaultwiseApplication::projectsFolder(), m_dataFolder + QStringLiteral("/Projects"));
    QVERIFY(VaultwiseApplication::helpBaseAddress().startsWith(QStringLiteral("file:///")));
    QVERIFY(VaultwiseApplication::helpBaseAddress().endsWith(QStringLiteral("/help/")));
    QCOMPARE(VaultwiseApplication::versionText(), QStringLiteral("2.0.3"));
}

void TestApplication::mainWindowRegistration()
{
    // No earlier slot registers a window, so none is registered at this point.
    QCOMPARE(VaultwiseApplication::mainWindow(), nullptr);
    QCOMPARE(VaultwiseApplication::mainWindowHandle(), WId(0));
    // The core reaches the window through the registered IApplication.
    QCOMPARE(IApplication::instance(), VaultwiseApplication::application());
    QCOMPARE(IApplication::registeredMainWindowId(), WId(0));
    QWidget window;
    // Registering the widget also passes its native handle to IApplication; registering null
    // resets that handle to 0.
    VaultwiseApplication::application()->setMainWindow(&window);
    QCOMPARE(VaultwiseApplication::mainWindow(), &window);
    QCOMPARE(VaultwiseApplication::mainWindowHandle(), window.winId());
    QVERIFY(VaultwiseApplication::mainWindowHandle() != 0);
    QCOMPARE(IApplication::registeredMainWindowId(), window.winId());
    VaultwiseApplication::application()->setMainWindow(nullptr);
    QCOMPARE(IApplication::registeredMainWindowId(), WId(0));
}

void TestApplication::closeQueryCanKeepTheWindow()
{
    VaultwiseApplication *app = VaultwiseApplication::application();
    QWidget window;
    QWidget other;
    app->setMainWindow(&window);
    window.show();
    other.show();
    CloseRecorder recorder(app);
    // Any non-zero answer counts as refusing the close.
    recorder.answer = 1;

    // close() returns false and the window stays visible, with no close signal after the query.
    QVERIFY(!window.close()); // a non-zero answer keeps the window
    QVERIFY(window.isVisible());
    QCOMPARE(recorder.order, QStringList({"query"}));

    // Closing a widget that is not the registered main window emits neither signal.
    other.close(); // another window's close is not the main window's
    QCOMPARE(recorder.order, QStringList({"query"}));

    recorder.answer = 0;
    QVERIFY(window.close());
    // The recorder keeps appending, so the second close adds a query followed by a close.
    QCOMPARE(recorder.order, QStringList({"query", "query", "close"}));

    app->setMainWindow(nullptr);
}

// The decision of the Windows message filter, which only unpacks the message.
void TestApplication::windowMessage_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<quint32>("message");
    QTest::addColumn<quint64>("wParam");
    QTest::addColumn<long>("answer");
    QTest::addColumn<bool>("consumed");
    QTest::addColumn<QStringList>("order");
    const quint32 close = VaultwiseApplication::CloseMessage;
    const quint32 endSession = VaultwiseApplication::EndSessionMessage;
    // A message that is neither close nor end of session, expected to be ignored.
    const quint32 destroy = 0x0002;
    // A refused close is consumed (true); an allowed close is passed on (false) after the query
    // and close signals.
    QTest::newRow("close refused")
        << "main" << close << 0ull << 1L << true << QStringList({"query"});
    QTest::newRow("close allowed")
        << "main" << close << 0ull << 0L << false << QStringList({"query", "close"});
    QTest::newRow("close of another window")
        << "other" << close << 0ull << 0L << false << QStringList();
    QTest::newRow("close without main window")
        << "none" << close << 0ull << 0L << false << QStringList();
    // At the end of a session a non-zero wParam emits close without a query, and a zero wParam
    // emits nothing.
    QTest::newRow("end of session asks nothing")
        << "main" << endSession << 1ull << 1L << false << QStringList({"close"});
    QTest::newRow("end of session called off")
        << "main" << endSession << 0ull << 0L << false << QStringList();
    QTest::newRow("end of session of another window")
        << "other" << endSession << 1ull << 0L << false << QStringList();
    QTest::newRow("other message") << "main" << destroy << 1ull << 0L << false << QStringList();
}

void TestApplication::windowMessage()
{
    QFETCH(QString, target);
    QFETCH(quint32, message);
    QFETCH(quint64, wParam);
    QFETCH(long, answer);
    VaultwiseApplication *app = VaultwiseApplication::application();
    QWidget window;
    QWidget other;
    // The "none" rows leave no main window registered, so even a handle of 0 matches nothing.
    if (target != QLatin1String("none"))
        app->setMainWindow(&window);
    const WId handle = target == QLatin1String("main")    ? window.winId()
                       : target == QLatin1String("other") ? other.winId()
                                                          : WId(0);
    CloseRecorder recorder(app);
    recorder.answer = answer;
    // The return value says whether the message was consumed; the recorder shows which signals it
    // emitted.
    QTEST(app->handleWindowMessage(handle, message, quintptr(wParam)), "consumed");
    QTEST(recorder.order, "order");
    app->setMainWindow(nullptr);
}

void TestApplication::silentArgument_data()
{
    QTest::addColumn<QByteArray>("argument");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<QString>("name");
    // Only a lower-case "-b" followed by at least one character counts; quotes are removed only
    // when both are present.
    QTest::newRow("name") << QByteArray("-bDaily") << true << "Daily";
    QTest::newRow("with extension") << QByteArray("-bDaily.vwp") << true << "Daily.vwp";
    QTest::newRow("quoted with blanks") << QByteArray("-b\"My Data\"") << true << "My Data";
    QTest::newRow("opening quote only") << QByteArray("-b\"My Data") << true << "\"My Data";
    QTest::newRow("sub-folder") << QByteArray("-bwork/Daily") << true << "work/Daily";
    QTest::newRow("b alone") << QByteArray("-b") << false << "";
    QTest::newRow("upper-case B") << QByteArray("-BDaily") << false << "";
    QTest::newRow("other letter") << QByteArray("-xDaily") << false << "";
    QTest::newRow("no dash") << QByteArray("Daily.vwp") << false << "";
    // A quoted name of 300 characters still counts as silent but yields an empty name; one of 260
    // is kept whole.
    QTest::newRow("quoted too long") << "-b\"" + QByteArray(300, 'n') + "\"" << true << "";
    QTest::newRow("quoted at limit")
        << "-b\"" + QByteArray(260, 'n') + "\"" << true << QString(260, QLatin1Char('n'));
}

void TestApplication::silentArgument()
{
    QFETCH(QByteArray, argument);
    // The sentinel shows whether the name is written when the argument is rejected.
    QString name = QStringLiteral("untouched");
    QTEST(silentProjectName(argument.constData(), &name), "silent");
    QFETCH(bool, silent);
    if (silent)
        QTEST(name, "name");
    else
        QCOMPARE(name, QStringLiteral("untouched"));
}

int main(int argc, char *argv[])
{
    TestHome home;
    // The settings file has to exist before the application object reads it; the run ends with
    // code 2 when it cannot be written.
    if (!writeFile(home.dataFolder() + QStringLiteral("/Vaultwise.ini"),
                   "[Option]\nDefaultBackupFolder=/backups\n"))
        return 2;
    VaultwiseApplication application(argc, argv);
    TestApplication test(home.dataFolder());
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
