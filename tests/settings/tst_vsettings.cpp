#include "app/vaultwiseapplication.h"
#include "platform/platform.h"
#include "settings/vsettings.h"
#include "testsupport.h"

#include <QFile>
#include <QMainWindow>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QToolBar>
#include <QTreeView>
#include <QtTest>

class TestVSettings : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void firstStartDefaults();
    void onlyOneColourSet();
    void wrongValuesKeepDefaults_data();
    void wrongValuesKeepDefaults();
    void saveWritesEveryGroup();
    void saveThenLoadRestoresEverything();
    void defaultsKeepLastProjectAndTemplate();
    void instanceKeepsFirstFile();
    void setDataEmitsOptionChanged();
    void windowAndColumnsFirstStart();
    void windowAndColumnsRestored();
    void unwritableFileIsReported();

private:
    QString iniPath() const { return m_home.dataFolder() + QStringLiteral("/Vaultwise.ini"); }
    TestHome m_home;
    VSettings *m_settings = nullptr;
};

void TestVSettings::init()
{
    QFile::remove(iniPath());
    m_settings = VSettings::instance(iniPath());
}

void TestVSettings::cleanup()
{
    delete m_settings;
    m_settings = nullptr;
}

void TestVSettings::firstStartDefaults()
{
    const QString projects = m_home.dataFolder() + QStringLiteral("/Projects");
    const QString templates = m_home.dataFolder() + QStringLiteral("/Templates");
    QDir(projects).removeRecursively();
    QDir(templates).removeRecursively();
    QVERIFY(m_settings->load());
    const SettingsData &d = m_settings->data();
    QCOMPARE(d.language, Platform::instance()->isJapaneseSystem() ? 0 : 1);
    QCOMPARE(d.loadPrevProject, true);
    QCOMPARE(d.prevProjectFile, QString());
    QCOMPARE(d.defaultProjectsFolder, projects);
    QCOMPARE(d.templateFolder, templates);
    QVERIFY(QFileInfo(projects).isDir());
    QVERIFY(QFileInfo(templates).isDir());
    QCOMPARE(d.defaultBackupFolder, QString());
    QCOMPARE(d.defaultTemplateFile, QString());
    QCOMPARE(d.normalColor, QColor(0, 0, 0));
    QCOMPARE(d.excludeColor, QColor(0xc0, 0xc0, 0xc0));
    QCOMPARE(d.includeColor, QColor(0, 0, 0));
    QCOMPARE(d.systemColor, QColor(0xff, 0, 0));
    QCOMPARE(d.hiddenColor, QColor(0, 0x80, 0));
    QCOMPARE(d.readOnlyColor, QColor(0, 0, 0xff));
    QVERIFY(!QFile::exists(iniPath())); // loading writes nothing
}

void TestVSettings::onlyOneColourSet()
{
    QVERIFY(writeFile(iniPath(), "[Colors]\nExclude=#ff00ff\n"));
    QVERIFY(m_settings->load());
    QCOMPARE(m_settings->data().excludeColor, QColor(Qt::magenta));
    QCOMPARE(m_settings->data().systemColor, QColor(0xff, 0, 0));
    QCOMPARE(m_settings->data().loadPrevProject, true);
}

void TestVSettings::wrongValuesKeepDefaults_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("binary garbage") << QByteArray("\x00\xff\xfe[\x01]=\x02\n\x80\x81", 11);
    QTest::newRow("wrong types") << QByteArray("[Option]\nLanguage=english\nLoadPrevProject=\n"
                                               "[Colors]\nNormal=notacolour\nHidden=#12\n");
    QTest::newRow("long line no newline")
        << "[Option]\nPrevProjectFile=" + QByteArray(1 << 20, 'p');
}

void TestVSettings::wrongValuesKeepDefaults()
{
    QFETCH(QByteArray, content);
    QVERIFY(writeFile(iniPath(), content));
    QVERIFY(m_settings->load());
    const SettingsData &d = m_settings->data();
    QCOMPARE(d.language, Platform::instance()->isJapaneseSystem() ? 0 : 1);
    QCOMPARE(d.normalColor, QColor(0, 0, 0));
    QCOMPARE(d.hiddenColor, QColor(0, 0x80, 0));
    QVERIFY(d.templateFolder.endsWith(QStringLiteral("/Templates")));
}

void TestVSettings::saveWritesEveryGroup()
{
    QVERIFY(m_settings->load());
    QMainWindow window;
    QTreeView view(&window);
    window.setCentralWidget(&view);
    QVERIFY(m_settings->saveWindow(&window));
    QVERIFY(m_settings->saveColumns(&view, 3));
    QVERIFY(m_settings->save());
    const QByteArray text = readFile(iniPath());
    QVERIFY(text.startsWith("[Option]\nLanguage="));
    QVERIFY(text.contains("\n[Colors]\nNormal=#000000\nExclude=#c0c0c0\nInclude=#000000\n"
                          "System=#ff0000\nHidden=#008000\nReadOnly=#0000ff\n"));
    QVERIFY(text.contains("\n[MainWindow]\ngeometry="));
    QVERIFY(text.contains("windowState="));
    QVERIFY(text.contains("@ByteArray("));
    QVERIFY(text.contains("\nfileView0="));
    QVERIFY(text.contains("\nfileView2="));
    QVERIFY(!text.contains("fileView3"));
}

void TestVSettings::saveThenLoadRestoresEverything()
{
    QVERIFY(m_settings->load());
    SettingsData d = m_settings->data();
    d.language = 0;
    d.loadPrevProject = false;
    d.prevProjectFile = QStringLiteral("/p/x, y.vwp");
    d.defaultProjectsFolder = QStringLiteral("/p");
    d.defaultBackupFolder = QStringLiteral("/b ");
    d.templateFolder = QStringLiteral("/t");
    d.defaultTemplateFile = QStringLiteral("Office.tmpl");
    d.includeColor = QColor(1, 2, 3);
    m_settings->setData(d);
    QVERIFY(m_settings->save());
    delete m_settings;
    m_settings = VSettings::instance(iniPath());
    QVERIFY(m_settings->load());
    QCOMPARE(m_settings->data(), d);
}

void TestVSettings::defaultsKeepLastProjectAndTemplate()
{
    QVERIFY(writeFile(iniPath(),
                      "[Option]\nLanguage=7\nLoadPrevProject=false\nPrevProjectFile=/a.vwp\n"
                      "DefaultBackupFolder=/b\nDefaultTemplateFile=T.tmpl\n"
                      "[Colors]\nNormal=#010101\n"));
    QVERIFY(m_settings->load());
    QCOMPARE(m_settings->data().language, 7);
    const SettingsData d = m_settings->defaults();
    QCOMPARE(d.prevProjectFile, QStringLiteral("/a.vwp"));
    QCOMPARE(d.defaultTemplateFile, QStringLiteral("T.tmpl"));
    QCOMPARE(d.language, Platform::instance()->isJapaneseSystem() ? 0 : 1);
    QCOMPARE(d.loadPrevProject, true);
    QCOMPARE(d.defaultBackupFolder, QString());
    QCOMPARE(d.defaultProjectsFolder, VaultwiseApplication::projectsFolder());
    QCOMPARE(d.normalColor, QColor(0, 0, 0));
}

void TestVSettings::instanceKeepsFirstFile()
{
    QCOMPARE(VSettings::instance(QStringLiteral("/elsewhere.ini")), m_settings);
    QCOMPARE(m_settings->fileName(), iniPath());
}

void TestVSettings::setDataEmitsOptionChanged()
{
    QSignalSpy spy(m_settings, &VSettings::OptionChanged);
    SettingsData d = m_settings->data();
    d.hiddenColor = QColor(9, 9, 9);
    m_settings->setData(d);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(m_settings->data().hiddenColor, QColor(9, 9, 9));
    // Writing in place emits nothing.
    m_settings->data().prevProjectFile = QStringLiteral("/x.vwp");
    QCOMPARE(spy.count(), 1);
}

void TestVSettings::windowAndColumnsFirstStart()
{
    QMainWindow window;
    const char *const names[] = {"toolBarProject", "toolBarEdit", "toolBarBackup",
                                 "toolBarRoot",    "toolBarTool", "toolBarElse"};
    for (const char *name : names) {
        auto *bar = window.addToolBar(QLatin1String(name));
        bar->setObjectName(QLatin1String(name));
    }
    QTreeView view(&window);
    QStandardItemModel model(1, 3);
    view.setModel(&model);
    window.setCentralWidget(&view);
    window.resize(800, 600);
    window.show();
    QVERIFY(m_settings->restoreWindow(&window));
    QVERIFY(m_settings->restoreColumns(&view, 3));
    for (const char *name : names) {
        const bool shown = QByteArray(name) == "toolBarBackup" || QByteArray(name) == "toolBarRoot";
        QCOMPARE(window.findChild<QToolBar *>(QLatin1String(name))->isVisible(), shown);
    }
    QCOMPARE(view.columnWidth(0), view.width() / 2);
}

void TestVSettings::windowAndColumnsRestored()
{
    QVERIFY(writeFile(iniPath(), "[MainWindow]\nfileView0=120\nfileView1=77\n"));
    QVERIFY(m_settings->load());
    QTreeView view;
    QStandardItemModel model(1, 4);
    view.setModel(&model);
    QVERIFY(m_settings->restoreColumns(&view, 3));
    QCOMPARE(view.columnWidth(0), 120);
    QCOMPARE(view.columnWidth(1), 77);
    QCOMPARE(view.columnWidth(2), 50); // missing
}

void TestVSettings::unwritableFileIsReported()
{
    QVERIFY(writeFile(iniPath(), "[Option]\nLanguage=1\n"));
    QVERIFY(QFile::setPermissions(iniPath(), QFile::ReadOwner));
    QVERIFY(m_settings->load());
    QVERIFY(!m_settings->save());
    QVERIFY(!m_settings->errorString().isEmpty());
    QFile::setPermissions(iniPath(), QFile::ReadOwner | QFile::WriteOwner);
}

QTEST_MAIN(TestVSettings)
#include "tst_vsettings.moc"
