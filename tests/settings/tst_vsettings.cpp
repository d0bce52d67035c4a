/*
 * Tests the VSettings object on a Vaultwise.ini file in the TestHome data folder. init() removes
 * the file and takes the instance, and cleanup() deletes it, so each test gets a fresh object.
 * Within a test, deleting the object and calling instance() again reads the file anew. The tests
 * cover first-start defaults, the default kept for each missing or malformed value, the groups
 * written by save, a full round trip, what defaults() keeps, the OptionChanged signal, window
 * layout and column widths, and a save that fails.
 */
#include "platform/datafolders.h"
#include "platform/platform.h"
#include "settings/vsettings.h"
#include "testsupport.h"

#include <QFile>
#include <QSignalSpy>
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
    void windowLayoutAndColumnsKept();
    void unwritableFileIsReported();

private:
    QString iniPath() const { return m_home.dataFolder() + QStringLiteral("/Vaultwise.ini"); }
    TestHome m_home;
    VSettings *m_settings = nullptr;
};

// Without a file, each test starts from what load() gives on a first start.
void TestVSettings::init()
{
    QFile::remove(iniPath());
    m_settings = VSettings::instance(iniPath());
}

void TestVSettings::cleanup()
{
    // Deleted here so the next test's instance() makes a new object; instanceKeepsFirstFile shows
    // that a living one ignores a new path.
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
    // The default language is 0 on a Japanese system and 1 elsewhere.
    QCOMPARE(d.language, Platform::instance()->isJapaneseSystem() ? 0 : 1);
    QCOMPARE(d.loadPrevProject, true);
    QCOMPARE(d.prevProjectFile, QString());
    QCOMPARE(d.defaultProjectsFolder, projects);
    QCOMPARE(d.templateFolder, templates);
    // Loading makes the two default folders, removed above, even though it writes no ini file.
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
    // Only Exclude is given; every other colour and option keeps its default.
    QVERIFY(writeFile(iniPath(), "[Colors]\nExclude=#ff00ff\n"));
    QVERIFY(m_settings->load());
    QCOMPARE(m_settings->data().excludeColor, QColor(Qt::magenta));
    QCOMPARE(m_settings->data().systemColor, QColor(0xff, 0, 0));
    QCOMPARE(m_settings->data().loadPrevProject, true);
}

void TestVSettings::wrongValuesKeepDefaults_data()
{
    QTest::addColumn<QByteArray>("content");
    // load() still succeeds on bytes that are not an INI file at all.
    QTest::newRow("binary garbage") << QByteArray("\x00\xff\xfe[\x01]=\x02\n\x80\x81", 11);
    QTest::newRow("wrong types") << QByteArray("[Option]\nLanguage=english\nLoadPrevProject=\n"
                                               "[Colors]\nNormal=notacolour\nHidden=#12\n");
    // A 1 MiB value with no final newline.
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
    // Window layout bytes must be stored in the byte-array form checked below.
    m_settings->setWindowLayout(QByteArray("\x01\xd9\xd0\xcb", 4), QByteArray(8, '\0'));
    // Widths are set for columns 0 to 2 only; no key for column 3 may appear.
    for (int column = 0; column < 3; ++column)
        m_settings->setColumnWidth(column, 100 + column);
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
    // A comma and a trailing blank in paths check that VSettings values pass through the file's
    // quoting.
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
    // Every field of SettingsData must come back equal after a new instance loads the file.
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
    // defaults() keeps the last project file and the template file from the loaded data and resets
    // every other field, such as Language=7 back to 0 or 1.
    const SettingsData d = m_settings->defaults();
    QCOMPARE(d.prevProjectFile, QStringLiteral("/a.vwp"));
    QCOMPARE(d.defaultTemplateFile, QStringLiteral("T.tmpl"));
    QCOMPARE(d.language, Platform::instance()->isJapaneseSystem() ? 0 : 1);
    QCOMPARE(d.loadPrevProject, true);
    QCOMPARE(d.defaultBackupFolder, QString());
    QCOMPARE(d.defaultProjectsFolder, DataFolders::projectsFolder());
    QCOMPARE(d.normalColor, QColor(0, 0, 0));
}

void TestVSettings::instanceKeepsFirstFile()
{
    // A second path is ignored while the first instance lives.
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

void TestVSettings::windowLayoutAndColumnsKept()
{
    // fileExists() looks at the disk at each call, so the file written next is seen at once.
    QVERIFY(!m_settings->fileExists());
    QVERIFY(writeFile(iniPath(), "[MainWindow]\nfileView0=120\nfileView1=77\n"));
    QVERIFY(m_settings->fileExists());
    QVERIFY(m_settings->load());
    QCOMPARE(m_settings->columnWidth(0, 50), 120);
    QCOMPARE(m_settings->columnWidth(1, 50), 77);
    // A column with no stored width gives the caller's default.
    QCOMPARE(m_settings->columnWidth(2, 50), 50); // missing
    QCOMPARE(m_settings->windowGeometry(), QByteArray());
    QCOMPARE(m_settings->windowState(), QByteArray());
    // Bytes of every value, the separators of the file among them.
    QByteArray geometry;
    for (int i = 0; i < 256; ++i)
        geometry.append(char(i));
    // 18 bytes that include "=", a newline, a group header, a comma, a backslash and a quote, all
    // of which the file itself uses.
    const QByteArray state("=\n[MainWindow]\n,\\\"", 18);
    m_settings->setWindowLayout(geometry, state);
    m_settings->setColumnWidth(2, 333);
    QVERIFY(m_settings->save());
    delete m_settings;
    m_settings = VSettings::instance(iniPath());
    QVERIFY(m_settings->load());
    QCOMPARE(m_settings->windowGeometry(), geometry);
    QCOMPARE(m_settings->windowState(), state);
    QCOMPARE(m_settings->columnWidth(0, 50), 120);
    QCOMPARE(m_settings->columnWidth(2, 50), 333);
}

void TestVSettings::unwritableFileIsReported()
{
    QVERIFY(writeFile(iniPath(), "[Option]\nLanguage=1\n"));
    // Read-only for the owner: load() can still read the file, but save() must fail and report
    // why.
    QVERIFY(QFile::setPermissions(iniPath(), QFile::ReadOwner));
    QVERIFY(m_settings->load());
    QVERIFY(!m_settings->save());
    QVERIFY(!m_settings->errorString().isEmpty());
    // Write permission goes back to the owner after the test.
    QFile::setPermissions(iniPath(), QFile::ReadOwner | QFile::WriteOwner);
}

QTEST_GUILESS_MAIN(TestVSettings)
#include "tst_vsettings.moc"
