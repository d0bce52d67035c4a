/*
 * Runs the program without a display once for each information argument in the data table. Each
 * run must exit with code 0 and print the expected first line. It must also leave no settings file
 * in the data folder of a throwaway home.
 */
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
    // The settings file is looked for in this home's data folder, so the final check holds only if
    // the run uses this home.
    TestHome home;
    const ProgramRun run = runProgramWithoutDisplay({argument});
    QCOMPARE(run.exitCode, 0);
    const QString output = QString::fromLocal8Bit(run.output);
    // Only the text before the first newline is compared. If the output has no newline, section
    // returns the whole output.
    QTEST(output.section(QLatin1Char('\n'), 0, 0), "firstLine");
    QVERIFY(!QFile::exists(home.dataFolder() + QStringLiteral("/Vaultwise.ini")));
}

QTEST_GUILESS_MAIN(TestProgramArguments)
#include "tst_programarguments.moc"
