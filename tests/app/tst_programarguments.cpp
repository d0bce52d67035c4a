#include "testsupport.h"

#include <QtTest>

// The program's information arguments: they print and end it at once,
// without a display and without touching the settings file.
class TestProgramArguments : public QObject
{
    Q_OBJECT
private slots:
    void informationArguments_data();
    void informationArguments();
    void unknownOptionsAreUsageErrors_data();
    void unknownOptionsAreUsageErrors();
};

void TestProgramArguments::informationArguments_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("firstLine");
    QTest::newRow("version") << "--version"
                             << "Vaultwise 2.0.3";
    QTest::newRow("help") << "--help"
                          << "Usage: vaultwise [PROJECT.vwp]";
}

void TestProgramArguments::informationArguments()
{
    QFETCH(QString, argument);
    TestHome home;
    const ProgramRun run = runProgramWithoutDisplay({argument});
    QCOMPARE(run.exitCode, 0);
    const QString output = QString::fromLocal8Bit(run.output);
    QTEST(output.section(QLatin1Char('\n'), 0, 0), "firstLine");
    QVERIFY(!QFile::exists(home.dataFolder() + QStringLiteral("/Vaultwise.ini")));
}

// A mistyped option prints the usage to standard error and ends with 64,
// without opening a window (which, without a display, would never end).
void TestProgramArguments::unknownOptionsAreUsageErrors_data()
{
    QTest::addColumn<QString>("argument");
    QTest::newRow("upper-case B") << "-BDaily";
    QTest::newRow("misspelt long option") << "--histroy";
    QTest::newRow("b without a name") << "-b";
    QTest::newRow("other letter") << "-x";
    QTest::newRow("dash alone") << "-";
}

void TestProgramArguments::unknownOptionsAreUsageErrors()
{
    QFETCH(QString, argument);
    TestHome home;
    const ProgramRun run = runProgramWithoutDisplay({argument}, 30000);
    QCOMPARE(run.exitCode, 64);
    QCOMPARE(run.output, QByteArray());
    const QString errors = QString::fromLocal8Bit(run.errors);
    QCOMPARE(errors.section(QLatin1Char('\n'), 0, 0),
             QStringLiteral("vaultwise: unknown option ") + argument);
    QVERIFY2(errors.contains(QStringLiteral("\nUsage: vaultwise [PROJECT.vwp]\n")),
             qPrintable(errors));
    QVERIFY(!QFile::exists(home.dataFolder() + QStringLiteral("/Vaultwise.ini")));
}

QTEST_GUILESS_MAIN(TestProgramArguments)
#include "tst_programarguments.moc"
