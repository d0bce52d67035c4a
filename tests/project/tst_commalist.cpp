/*
 * Table-driven checks of CommaList: split cuts text at every comma and keeps empty pieces and
 * surrounding blanks as they are, and join puts one comma between items, so empty items give
 * leading or trailing commas.
 */
#include "project/commalist.h"

#include <QtTest>

// The comma lists of a project's rules, both ways.
class TestCommaList : public QObject
{
    Q_OBJECT
private slots:
    void split_data();
    void split();
    void join_data();
    void join();
};

void TestCommaList::split_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("list");
    // Empty text gives no items, yet a lone comma gives two empty ones, so in each row below a
    // non-empty text yields one item more than it has commas.
    QTest::newRow("empty") << "" << QStringList();
    QTest::newRow("one item") << "*.txt" << QStringList({"*.txt"});
    QTest::newRow("two items") << "*.txt,*.bak" << QStringList({"*.txt", "*.bak"});
    QTest::newRow("adjacent commas") << "a,,b" << QStringList({"a", "", "b"});
    QTest::newRow("trailing comma") << "a," << QStringList({"a", ""});
    QTest::newRow("only a comma") << "," << QStringList({"", ""});
    QTest::newRow("blanks kept") << " a , b " << QStringList({" a ", " b "});
    QTest::newRow("blank only") << " " << QStringList({" "});
}

void TestCommaList::split()
{
    QFETCH(QString, text);
    QTEST(CommaList::split(text), "list");
}

void TestCommaList::join_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QStringList() << "";
    QTest::newRow("one item unchanged") << QStringList({"a b"}) << "a b";
    QTest::newRow("two items") << QStringList({"a", "b"}) << "a,b";
    QTest::newRow("empty items") << QStringList({"", "x", ""}) << ",x,";
}

void TestCommaList::join()
{
    QFETCH(QStringList, list);
    QTEST(CommaList::join(list), "text");
}

QTEST_GUILESS_MAIN(TestCommaList)
#include "tst_commalist.moc"
