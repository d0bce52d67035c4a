/*
 * Checks, row by row, how EntrySelection decides whether an archive entry name is chosen by a list
 * of names. A name matches itself and everything below it, or only itself in exact mode. Each row
 * builds a fresh selection and compares contains() with the expected answer. An empty list chooses
 * every entry in both modes.
 */
#include "restore/entryselection.h"

#include <QtTest>

// Which entries a selection chooses: names and folders, exact names, and
// everything when nothing is named.
class TestEntrySelection : public QObject
{
    Q_OBJECT
private slots:
    void contains_data();
    void contains();
};

void TestEntrySelection::contains_data()
{
    QTest::addColumn<QList<QByteArray>>("names");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<bool>("chosen");
    const QList<QByteArray> some = {"docs", "photos/", "a.txt", "deep/er/"};
    QTest::newRow("nothing named: all")
        << QList<QByteArray>() << false << QByteArray("x/y") << true;
    QTest::newRow("nothing named, exact: all")
        << QList<QByteArray>() << true << QByteArray("x") << true;
    QTest::newRow("file named") << some << false << QByteArray("a.txt") << true;
    QTest::newRow("folder itself") << some << false << QByteArray("docs") << true;
    QTest::newRow("below a folder") << some << false << QByteArray("docs/b/c.txt") << true;
    QTest::newRow("below a folder given with /")
        << some << false << QByteArray("photos/p.jpg") << true;
    QTest::newRow("below a nested folder") << some << false << QByteArray("deep/er/x") << true;
    // Only entries below the named nested folder count, so other entries of its parent stay out.
    QTest::newRow("the nested folder's parent") << some << false << QByteArray("deep/x") << false;
    // A name counts as a prefix only where the entry goes on with a slash: docs2/x starts with
    // docs but is not chosen.
    QTest::newRow("a longer name is no folder") << some << false << QByteArray("docs2/x") << false;
    QTest::newRow("prefix without /") << some << false << QByteArray("a.txt.bak") << false;
    // The rule does not tell files from folders, so a.txt also chooses a.txt/x.
    QTest::newRow("below a file name") << some << false << QByteArray("a.txt/x") << true;
    QTest::newRow("exact: the name") << some << true << QByteArray("docs") << true;
    QTest::newRow("exact: nothing below") << some << true << QByteArray("docs/b.txt") << false;
    // In exact mode the name is compared as given, trailing slash included, so photos/ does not
    // match photos.
    QTest::newRow("exact: / kept") << some << true << QByteArray("photos") << false;
    // Names are compared as raw bytes, so bytes that are not valid text still match.
    QTest::newRow("odd bytes") << QList<QByteArray>{"caf\xe9/"} << false
                               << QByteArray("caf\xe9/\xff") << true;
}

void TestEntrySelection::contains()
{
    QFETCH(QList<QByteArray>, names);
    QFETCH(bool, exact);
    QFETCH(QByteArray, entry);
    QFETCH(bool, chosen);
    QCOMPARE(EntrySelection(names, exact).contains(entry), chosen);
}

QTEST_GUILESS_MAIN(TestEntrySelection)
#include "tst_entryselection.moc"
