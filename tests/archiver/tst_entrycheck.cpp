// The name checks both self-extractors and restore share: what stays below
// the target folder on Linux, and what does on Windows, where '\' separates
// too, drive letters and UNC paths lead elsewhere and device names are no
// files.

#include "entrycheck.h"

#include <QTest>

class EntryCheckTest final : public QObject
{
    Q_OBJECT

private slots:
    void names_data();
    void names();
};

void EntryCheckTest::names_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("linuxSafe");
    QTest::addColumn<bool>("windowsSafe");
    // Each row gives the Linux verdict and the Windows verdict for the same bytes.
    QTest::newRow("plain") << QByteArray("a.txt") << true << true;
    QTest::newRow("nested") << QByteArray("a/b/c.txt") << true << true;
    QTest::newRow("folder entry") << QByteArray("a/b/") << true << true;
    QTest::newRow("Japanese and emoji") << QByteArray("日本語/😀 x.txt") << true << true;
    QTest::newRow("dots inside a name") << QByteArray("a..b/c...d.txt") << true << true;
    // Device names are refused only as a whole part or before an extension; longer words starting
    // with one, and COM10 or LPT0, pass.
    QTest::newRow("device name inside a longer one")
        << QByteArray("CONsole/connect/nul1/com10/lpt0.txt") << true << true;
    QTest::newRow("empty") << QByteArray() << false << false;
    // Names are passed with an explicit length, so the zero byte is inside the name and makes it
    // fail.
    QTest::newRow("zero byte") << QByteArray("a\0b", 3) << false << false;
    QTest::newRow("parent") << QByteArray("../a") << false << false;
    QTest::newRow("parent in the middle") << QByteArray("a/../../b") << false << false;
    QTest::newRow("parent at the end") << QByteArray("a/..") << false << false;
    QTest::newRow("absolute") << QByteArray("/etc/passwd") << false << false;
    // Linux takes a backslash as a character of the name; Windows does not.
    QTest::newRow("backslash parent") << QByteArray("..\\a") << true << false;
    QTest::newRow("backslash parent inside") << QByteArray("a\\..\\..\\b") << true << false;
    QTest::newRow("backslash absolute") << QByteArray("\\a") << true << false;
    QTest::newRow("UNC") << QByteArray("\\\\server\\share\\a") << true << false;
    // With slashes the UNC form begins like an absolute path, so the Linux check refuses it too.
    QTest::newRow("UNC with slashes") << QByteArray("//server/share/a") << false << false;
    // A colon, whether from a drive letter or a stream name, fails only the Windows check.
    QTest::newRow("drive letter") << QByteArray("C:/a") << true << false;
    QTest::newRow("drive relative") << QByteArray("c:a") << true << false;
    QTest::newRow("stream") << QByteArray("a.txt:hidden") << true << false;
    QTest::newRow("CON") << QByteArray("CON") << true << false;
    QTest::newRow("con with extension") << QByteArray("sub/con.txt") << true << false;
    QTest::newRow("Aux folder") << QByteArray("Aux/a.txt") << true << false;
    QTest::newRow("NUL with space before the extension")
        << QByteArray("nul .tar.gz") << true << false;
    QTest::newRow("COM1") << QByteArray("COM1") << true << false;
    QTest::newRow("lpt9.log") << QByteArray("x/lpt9.log") << true << false;
    // The superscript-digit form of COM counts as a device name on Windows as well.
    QTest::newRow("COM superscript one") << QByteArray("COM¹") << true << false;
    QTest::newRow("CONIN$") << QByteArray("conin$") << true << false;
    QTest::newRow("PRN") << QByteArray("prn") << true << false;
    // Parts ending in a dot or a space are refused on Windows, including ".. " beside a real
    // parent.
    QTest::newRow("trailing dot") << QByteArray("a/b.") << true << false;
    QTest::newRow("trailing space") << QByteArray("a /b") << true << false;
    QTest::newRow("parent with space") << QByteArray(".. /a") << true << false;
    QTest::newRow("dot folder") << QByteArray("./a") << true << false;
    // Reserved and control characters are refusals only in the Windows check.
    QTest::newRow("reserved character") << QByteArray("a?.txt") << true << false;
    QTest::newRow("pipe") << QByteArray("a|b") << true << false;
    QTest::newRow("control character") << QByteArray("a\tb") << true << false;
}

void EntryCheckTest::names()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, linuxSafe);
    QFETCH(bool, windowsSafe);
    // Both checks return nonzero for an accepted name, and the comparison turns that into a bool.
    QCOMPARE(safeextract_is_safe_name(name.constData(), size_t(name.size())) != 0, linuxSafe);
    QCOMPARE(safeextract_is_safe_windows_name(name.constData(), size_t(name.size())) != 0,
             windowsSafe);
}

QTEST_MAIN(EntryCheckTest)
#include "tst_entrycheck.moc"
