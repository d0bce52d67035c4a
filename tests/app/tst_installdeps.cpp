#include "testsupport.h"

#include <QProcess>
#include <QtTest>

// The dependency step of "make run": the CJK fonts join the packages when
// the interface will be Japanese, by the language setting or the locale.
class TestInstallDeps : public QObject
{
    Q_OBJECT
private slots:
    void japaneseFonts_data();
    void japaneseFonts();
};

// The rows cover several cases. The group and key match in any letter case and with CRLF line
// ends. A Japanese locale wins over Language=1. Language=0 under another group does not count.
void TestInstallDeps::japaneseFonts_data()
{
    QTest::addColumn<QByteArray>("settings"); // no settings file when null
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<bool>("fonts");
    QTest::newRow("no settings, English locale") << QByteArray() << QByteArray("C.UTF-8") << false;
    QTest::newRow("no settings, Japanese locale")
        << QByteArray() << QByteArray("ja_JP.UTF-8") << true;
    QTest::newRow("Japanese setting")
        << QByteArray("[Option]\nLanguage=0\n") << QByteArray("C.UTF-8") << true;
    QTest::newRow("setting in other letter case, line ends of Windows")
        << QByteArray("[OPTION]\r\nlanguage = 0\r\n") << QByteArray("en_GB.UTF-8") << true;
    QTest::newRow("English setting")
        << QByteArray("[Option]\nLanguage=1\n") << QByteArray("C.UTF-8") << false;
    QTest::newRow("English setting, Japanese locale")
        << QByteArray("[Option]\nLanguage=1\n") << QByteArray("ja_JP.UTF-8") << true;
    QTest::newRow("language of another group")
        << QByteArray("[Colors]\nLanguage=0\n") << QByteArray("C.UTF-8") << false;
}

void TestInstallDeps::japaneseFonts()
{
    QFETCH(QByteArray, settings);
    QFETCH(QByteArray, locale);
    QFETCH(bool, fonts);
    // The settings file goes into this home's data folder, so no settings file from outside the
    // home decides a row.
    TestHome home;
    if (!settings.isNull())
        QVERIFY(writeFile(home.dataFolder() + QStringLiteral("/Vaultwise.ini"), settings));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LC_ALL and LC_MESSAGES take precedence over LANG in the usual locale order, so both are
    // removed and the row's locale alone decides.
    environment.remove(QStringLiteral("LC_ALL"));
    environment.remove(QStringLiteral("LC_MESSAGES"));
    environment.insert(QStringLiteral("LANG"), QString::fromLatin1(locale));
    QProcess script;
    script.setProcessEnvironment(environment);
    script.start(QStringLiteral("bash"),
                 {QStringLiteral(VW_SOURCE_DIR "/scripts/install-deps.sh"), "--list"});
    // Thirty seconds at most, so a script that hangs fails the row instead of the whole run.
    QVERIFY(script.waitForFinished(30000));
    QCOMPARE(script.exitCode(), 0);
    // After the split the list holds one entry per output line, so contains() matches whole
    // package names only, never a prefix of a longer name.
    const QList<QByteArray> packages = script.readAllStandardOutput().split('\n');
    QVERIFY(packages.contains("qt6-base-dev"));
    // The backup history's database driver.
    QVERIFY(packages.contains("libqt6sql6-sqlite"));
    // make format and the test format_check.
    QVERIFY(packages.contains("clang-format"));
    QCOMPARE(packages.contains("fonts-noto-cjk"), fonts);
}

QTEST_GUILESS_MAIN(TestInstallDeps)
#include "tst_installdeps.moc"
