/*
 * Runs scripts/check-includes.sh through bash on fixture trees and compares everything it prints,
 * line by line, with the expected lines. The rows use an allowed tree, a forbidden tree, an
 * optional allow-list file and a page that has no include table. The exit code is checked only
 * after the output.
 */
#include "testsupport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The include check (scripts/check-includes.sh) with the real table of
// docs/architecture.md on small trees: one whose includes all keep to the
// table, one that breaks it in every way the check knows.
class TestIncludeCheck : public QObject
{
    Q_OBJECT
private slots:
    void check_data();
    void check();
};

namespace {

// The script is run from the source folder, so the map path and the fixture path are relative to
// it.
const QString kSource = QStringLiteral(VW_SOURCE_DIR);
const QString kFixtures = QStringLiteral("tests/fixtures/includecheck");

} // namespace

void TestIncludeCheck::check_data()
{
    QTest::addColumn<QString>("map");
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QByteArray>("allowList"); // no allow-list when null
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QList<QByteArray>>("lines");

    const QString map = QStringLiteral("docs/architecture.md");
    const QByteArray summary = "problem(s) with the include table of docs/architecture.md";
    // Expected output in the order the script prints it. The last line counts the problems above
    // it.
    const QList<QByteArray> forbidden = {
        // A bare name not beside the file is the one file of that name: the
        // reader's C code reaching back into the archiver.
        "archiver/reader/zip.h:3: forbidden include \"writer.h\": archiver/reader/ may include "
        "nothing else",
        // The archiver may include three engine files, not the engine.
        "archiver/writer.cpp:4: forbidden include \"engine/scanner.h\": archiver/ may include "
        "engine/entryname.h, engine/pathlist.h, engine/runleftovers.h",
        "misc/stray.c: no row for this file in the include table of docs/architecture.md",
        // The core reaching up into the application and the user interface.
        "project/rules.cpp:3: forbidden include \"app/application.h\": project/ may include "
        "platform/, settings/, engine/",
        "project/rules.cpp:4: forbidden include \"ui/window.h\": project/ may include platform/, "
        "settings/, engine/",
        "5 " + summary};
    // A tree that keeps to the table prints nothing and exits with 0.
    QTest::newRow("includes that keep to the table")
        << map << QStringLiteral("allowed") << QByteArray() << 0 << QList<QByteArray>();
    QTest::newRow("includes that break it, a folder without a row")
        << map << QStringLiteral("forbidden") << QByteArray() << 1 << forbidden;

    // Index 4 is the project/rules.cpp to ui/window.h line, the one the allow-list below lets
    // through. That leaves four problems, so the count changes to 4 and the exit code is still 1.
    QList<QByteArray> allowed = forbidden;
    allowed.removeAt(4);
    allowed.last() = "4 " + summary;
    // The comment line and the blank line in this allow-list are not reported.
    QTest::newRow("an allow-list entry lets one through")
        << map << QStringLiteral("forbidden")
        << QByteArray("# on its way out\n\nproject/rules.cpp ui/window.h\n") << 1 << allowed;
    // Each entry that matches nothing is reported with its line number in the allow-list file, and
    // it counts as a problem.
    QTest::newRow("an allow-list entry that matches nothing fails")
        << map << QStringLiteral("allowed")
        << QByteArray("ui/window.h app/application.h\n"
                      "project/rules.h engine/backup.h\n")
        << 1
        << QList<QByteArray>{
               "ALLOWLIST:1: allow-list entry \"app/application.h\" matches no forbidden include "
               "of ui/window.h",
               "ALLOWLIST:2: allow-list entry \"engine/backup.h\" matches no forbidden include of "
               "project/rules.h",
               "2 " + summary};
    // A page without the table gives one line and no count line.
    QTest::newRow("a page without the table")
        << QStringLiteral("README.md") << QStringLiteral("allowed") << QByteArray() << 1
        << QList<QByteArray>{"README.md: no table below a heading \"Include directions\""};
}

void TestIncludeCheck::check()
{
    QFETCH(QString, map);
    QFETCH(QString, tree);
    QFETCH(QByteArray, allowList);
    QFETCH(int, exitCode);
    QFETCH(QList<QByteArray>, lines);

    // The allow-list path is added only when the row gives one.
    QStringList arguments = {kSource + QStringLiteral("/scripts/check-includes.sh"), map,
                             kFixtures + QLatin1Char('/') + tree};
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString allowListFile = folder.filePath(QStringLiteral("allowlist.txt"));
    // A null QByteArray means there is no allow-list; an empty one would still be written and
    // passed.
    if (!allowList.isNull()) {
        QVERIFY(writeFile(allowListFile, allowList));
        arguments << allowListFile;
    }
    QProcess check;
    check.setWorkingDirectory(kSource);
    // Started through bash, so the script does not need its execute bit.
    check.start(QStringLiteral("bash"), arguments);
    QVERIFY(check.waitForFinished(60000));
    const QByteArray errors = check.readAllStandardError();
    // Anything on stderr fails the row and is shown as the reason.
    QVERIFY2(errors.isEmpty(), errors.constData());
    QByteArray output = check.readAllStandardOutput();
    // The temporary file name differs on every run; replacing it lets the rows expect a fixed
    // "ALLOWLIST".
    output.replace(QFile::encodeName(allowListFile), "ALLOWLIST");
    QList<QByteArray> printed = output.split('\n');
    // The final newline would otherwise leave an empty last element.
    if (!printed.isEmpty() && printed.last().isEmpty())
        printed.removeLast();
    // Output is compared before the exit code, so a failure shows which lines differ.
    QCOMPARE(printed, lines);
    QCOMPARE(check.exitCode(), exitCode);
}

QTEST_GUILESS_MAIN(TestIncludeCheck)
#include "tst_includecheck.moc"
