/*
 * Tests IniStore against files on disk under a TestHome folder: values saved and read back, the
 * exact escaped form, and files written and read by QSettings in IniFormat in both directions.
 * Further tests cover names matched regardless of letter case, groups and keys kept in place
 * across a save, and the typed getters with their defaults. Comments and malformed lines are
 * checked, and random bytes are used to show that parsing does not crash and that saving
 * reproduces the same values. Failed saves must report an error, translated when a translator is
 * installed, and leftover temporary files from dead processes must be cleared away.
 */
#include "settings/inistore.h"
#include "testsupport.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QTranslator>
#include <QtTest>

class TestIniStore : public QObject
{
    Q_OBJECT
private slots:
    void deadSavesAreClearedAway();
    void valueRoundTrip_data();
    void valueRoundTrip();
    void escapedForms_data();
    void escapedForms();
    void readsWhatQSettingsWrites_data();
    void readsWhatQSettingsWrites();
    void qSettingsReadsWhatWeWrite();
    void namesIgnoreLetterCase();
    void unknownEntriesKeptInPlace();
    void booleansAndIntegers_data();
    void booleansAndIntegers();
    void byteArrays();
    void commentsAndOddLines();
    void garbageNeverCrashes();
    void failedWritesAreReported_data();
    void failedWritesAreReported();

private:
    // Every test file lives in the TestHome folder.
    QString path(const QString &name) const { return m_home.path() + QLatin1Char('/') + name; }
    TestHome m_home;
};

// Each row holds something a plain INI value cannot hold as it stands: separators, quotes,
// backslashes, edge blanks, non-ASCII text, control characters, an "@" prefix, nothing at all, or
// great length.
void TestIniStore::valueRoundTrip_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << "plain text";
    QTest::newRow("comma text") << "*.bak,*.tmp,,cache";
    QTest::newRow("trailing comma") << "a,";
    QTest::newRow("semicolon and equals") << "a;b=c";
    QTest::newRow("quotes and backslashes") << "say \"hi\" C:\\dir\\";
    QTest::newRow("blanks around") << "  padded  ";
    QTest::newRow("japanese") << QStringLiteral("バックアップ計画");
    QTest::newRow("accented then hex digit") << QStringLiteral("caf\u00e9 beef");
    QTest::newRow("emoji") << QStringLiteral("pre\U0001F600post");
    QTest::newRow("control characters") << QStringLiteral("a\tb\nc\rd\x01"
                                                          "e");
    // A text that starts like the QSettings byte-array form must come back as text.
    QTest::newRow("at sign first") << "@ByteArray(not really)";
    QTest::newRow("empty") << "";
    // The comma near the end of 100000 characters forces the whole value to be quoted.
    QTest::newRow("long") << QString(100000, QLatin1Char('x')) + QStringLiteral(",y");
}

// A second IniStore reads the file fresh, so the value really passes through the file.
void TestIniStore::valueRoundTrip()
{
    QFETCH(QString, value);
    const QString file = path(QStringLiteral("roundtrip.ini"));
    IniStore writer(file);
    writer.setValue(QStringLiteral("Rule"), QStringLiteral("Excludes"), value);
    QVERIFY2(writer.save(), qPrintable(writer.errorString()));
    IniStore reader(file);
    QCOMPARE(reader.value(QStringLiteral("Rule"), QStringLiteral("Excludes")), value);
    // Every row uses the same file name, so removing it lets the next row start without a file.
    QVERIFY(QFile::remove(file));
}

// These rows give the exact text IniStore stores for each value.
void TestIniStore::escapedForms_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("stored");
    QTest::newRow("comma quoted") << "*.bak,*.tmp"
                                  << "\"*.bak,*.tmp\"";
    QTest::newRow("semicolon quoted") << "a;b"
                                      << "\"a;b\"";
    QTest::newRow("leading blank quoted") << " a"
                                          << "\" a\"";
    QTest::newRow("inner blank plain") << "a b"
                                       << "a b";
    QTest::newRow("quote escaped") << "a\"b"
                                   << "a\\\"b";
    QTest::newRow("backslash escaped") << "C:\\"
                                       << "C:\\\\";
    QTest::newRow("non-ascii as hex") << QStringLiteral("\u00e9") << "\\xe9";
    // After \xe9 comes "a", a hex digit, so it is escaped as \x61 too; left plain, the reader
    // would take "\xe9a" as one escape.
    QTest::newRow("hex digit after escape") << QStringLiteral("\u00e9a") << "\\xe9\\x61";
    // "z" is not a hex digit, so it can follow the escape plainly.
    QTest::newRow("letter after escape") << QStringLiteral("\u00e9z") << "\\xe9z";
    QTest::newRow("newline") << "a\nb"
                             << "a\\nb";
    // A leading "@" is doubled, so it is not mistaken for the "@ByteArray(" form.
    QTest::newRow("at sign doubled") << "@x"
                                     << "@@x";
}

void TestIniStore::escapedForms()
{
    QFETCH(QString, value);
    QFETCH(QString, stored);
    QCOMPARE(IniStore::escapedValue(value), stored);
    // Each row is checked in both directions.
    QCOMPARE(IniStore::unescapedValue(stored), value);
}

void TestIniStore::readsWhatQSettingsWrites_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("comma text") << "*.bak,*.tmp";
    QTest::newRow("japanese") << QStringLiteral("日本語のフォルダ");
    QTest::newRow("quotes") << "a \"b\" \\c";
    QTest::newRow("blanks") << " x ";
    QTest::newRow("semicolon") << "x;y";
    QTest::newRow("emoji") << QStringLiteral("\U0001F4BE disk");
}

void TestIniStore::readsWhatQSettingsWrites()
{
    QFETCH(QString, value);
    const QString file = path(QStringLiteral("qsettings.ini"));
    {
        // The QSettings object lives in its own block; its destruction writes the file before
        // IniStore opens it.
        QSettings qt(file, QSettings::IniFormat);
        qt.setValue(QStringLiteral("Rule/Excludes"), value);
        qt.setValue(QStringLiteral("Rule/FolderNest"), true);
        qt.setValue(QStringLiteral("Naming/Counter"), 42);
        // Raw bytes, including a zero byte, which QSettings stores in its byte-array form.
        qt.setValue(QStringLiteral("MainWindow/geometry"), QByteArray("\x01\x02\xff\x00z", 5));
    }
    IniStore store(file);
    // The names are lower case on purpose: they are looked up regardless of letter case.
    QCOMPARE(store.value(QStringLiteral("rule"), QStringLiteral("excludes")), value);
    QCOMPARE(store.boolValue(QStringLiteral("Rule"), QStringLiteral("FolderNest"), false), true);
    QCOMPARE(store.intValue(QStringLiteral("Naming"), QStringLiteral("Counter"), 0), 42);
    QCOMPARE(store.byteArrayValue(QStringLiteral("MainWindow"), QStringLiteral("geometry")),
             QByteArray("\x01\x02\xff\x00z", 5));
    QVERIFY(QFile::remove(file));
}

void TestIniStore::qSettingsReadsWhatWeWrite()
{
    const QString file = path(QStringLiteral("ours.ini"));
    const QString text = QStringLiteral("*.bak,日本,\"q\"");
    IniStore store(file);
    store.setValue(QStringLiteral("Rule"), QStringLiteral("Excludes"), text);
    store.setBool(QStringLiteral("Rule"), QStringLiteral("FolderNest"), true);
    store.setInt(QStringLiteral("Naming"), QStringLiteral("Counter"), -7);
    // Bytes that include a zero and a high byte must reach QSettings as the same QByteArray.
    store.setByteArray(QStringLiteral("MainWindow"), QStringLiteral("state"),
                       QByteArray("\0\x80x", 3));
    QVERIFY(store.save());
    QSettings qt(file, QSettings::IniFormat);
    QCOMPARE(qt.value(QStringLiteral("Rule/Excludes")).toString(), text);
    QCOMPARE(qt.value(QStringLiteral("Rule/FolderNest")).toBool(), true);
    QCOMPARE(qt.value(QStringLiteral("Naming/Counter")).toInt(), -7);
    QCOMPARE(qt.value(QStringLiteral("MainWindow/state")).toByteArray(), QByteArray("\0\x80x", 3));
}

void TestIniStore::namesIgnoreLetterCase()
{
    const QString file = path(QStringLiteral("case.ini"));
    QVERIFY(writeFile(file, "[TEMPLATE]\nComment=hello\n[rule]\nfoldernest=true\n"));
    IniStore store(file);
    QCOMPARE(store.value(QStringLiteral("Template"), QStringLiteral("COMMENT")),
             QStringLiteral("hello"));
    QVERIFY(store.boolValue(QStringLiteral("Rule"), QStringLiteral("FolderNest"), false));
    // Writing keeps the spelling already in the file and adds no second group.
    store.setBool(QStringLiteral("RULE"), QStringLiteral("FolderNest"), false);
    store.setValue(QStringLiteral("Rule"), QStringLiteral("Includes"), QStringLiteral("*.doc"));
    QVERIFY(store.save());
    QCOMPARE(readFile(file), QByteArray("[TEMPLATE]\nComment=hello\n\n[rule]\nfoldernest=false\n"
                                        "Includes=*.doc\n"));
}

void TestIniStore::unknownEntriesKeptInPlace()
{
    const QString file = path(QStringLiteral("unknown.ini"));
    // The file has two [Project] groups and a quoted value that IniStore does not itself set.
    QVERIFY(writeFile(file, "[Extra]\nWho=someone else\n[Project]\nTitle=Old\nCustom=\"1,2\"\n"
                            "[Project]\nLater=dup\n"));
    IniStore store(file);
    store.setValue(QStringLiteral("Project"), QStringLiteral("Title"), QStringLiteral("New"));
    store.setValue(QStringLiteral("Root"), QStringLiteral("RootFolder"), QStringLiteral("/data"));
    QVERIFY(store.save());
    QCOMPARE(store.groups(), QStringList({"Extra", "Project", "Root"}));
    // The two [Project] groups become one, with Later after Custom. The quoted value keeps its
    // stored form, and the new [Root] group comes last.
    QCOMPARE(readFile(file), QByteArray("[Extra]\nWho=someone else\n\n[Project]\nTitle=New\n"
                                        "Custom=\"1,2\"\nLater=dup\n\n[Root]\nRootFolder=/data\n"));
}

// boolValue is called with a default of true and intValue with a default of 99. A key with an
// empty, wordy or too-large value still gives false or 0, not the default, because the key exists.
// Quotes around a number are removed before it is read, so "\"7\"" gives 7.
void TestIniStore::booleansAndIntegers_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("boolean");
    QTest::addColumn<int>("integer");
    QTest::newRow("true") << QByteArray("true") << true << 0;
    QTest::newRow("FALSE") << QByteArray("FALSE") << false << 0;
    QTest::newRow("zero") << QByteArray("0") << false << 0;
    QTest::newRow("empty") << QByteArray("") << false << 0;
    QTest::newRow("number") << QByteArray("65535") << true << 65535;
    QTest::newRow("negative") << QByteArray("-12") << true << -12;
    QTest::newRow("word") << QByteArray("yes") << true << 0;
    QTest::newRow("too large") << QByteArray("99999999999") << true << 0;
    QTest::newRow("quoted number") << QByteArray("\"7\"") << true << 7;
}

void TestIniStore::booleansAndIntegers()
{
    QFETCH(QByteArray, stored);
    const QString file = path(QStringLiteral("types.ini"));
    QVERIFY(writeFile(file, "[G]\nK=" + stored + "\n"));
    IniStore store(file);
    QTEST(store.boolValue(QStringLiteral("G"), QStringLiteral("K"), true), "boolean");
    QTEST(store.intValue(QStringLiteral("G"), QStringLiteral("K"), 99), "integer");
    // Missing keys give the caller's default.
    QCOMPARE(store.boolValue(QStringLiteral("G"), QStringLiteral("Missing"), true), true);
    QCOMPARE(store.intValue(QStringLiteral("G"), QStringLiteral("Missing"), 99), 99);
    QCOMPARE(store.value(QStringLiteral("Nope"), QStringLiteral("K"), QStringLiteral("d")),
             QStringLiteral("d"));
}

// Each of the 256 byte values must survive a save.
void TestIniStore::byteArrays()
{
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    const QString file = path(QStringLiteral("bytes.ini"));
    IniStore writer(file);
    writer.setByteArray(QStringLiteral("MainWindow"), QStringLiteral("geometry"), all);
    QVERIFY(writer.save());
    QCOMPARE(
        IniStore(file).byteArrayValue(QStringLiteral("MainWindow"), QStringLiteral("geometry")),
        all);
    // A missing key gives an empty QByteArray.
    QCOMPARE(IniStore(file).byteArrayValue(QStringLiteral("MainWindow"), QStringLiteral("none")),
             QByteArray());
}

void TestIniStore::commentsAndOddLines()
{
    const QString file = path(QStringLiteral("odd.ini"));
    // CRLF line ends throughout, a key before any group, blanks around a key, a trailing ";
    // comment", lines without a key or without "=", a quoted ";", blanks around commas, a percent
    // escape in a group name, and a last line with no newline.
    QVERIFY(writeFile(file, "top=level\r\n; comment\r\n# another\r\n[G]\r\n  A = spaced value  \r\n"
                            "B=x ; trailing comment\r\nno equals sign\r\n=novalue\r\n"
                            "C=\"quoted ; kept\"\r\nD=a, b ,c\r\n[%55nescaped]\r\nK=v"));
    IniStore store(file);
    // A key that comes before any group header belongs to "General".
    QCOMPARE(store.value(QStringLiteral("General"), QStringLiteral("top")),
             QStringLiteral("level"));
    QCOMPARE(store.value(QStringLiteral("G"), QStringLiteral("A")), QStringLiteral("spaced value"));
    // The unquoted ";" starts a comment, so only "x" is left.
    QCOMPARE(store.value(QStringLiteral("G"), QStringLiteral("B")), QStringLiteral("x"));
    QCOMPARE(store.value(QStringLiteral("G"), QStringLiteral("C")),
             QStringLiteral("quoted ; kept"));
    // Blanks around commas are dropped: "a, b ,c" becomes "a,b,c".
    QCOMPARE(store.value(QStringLiteral("G"), QStringLiteral("D")), QStringLiteral("a,b,c"));
    // The line without "=" and the line with an empty key give no keys.
    QCOMPARE(store.keys(QStringLiteral("G")), QStringList({"A", "B", "C", "D"}));
    // The percent escape in the group name is decoded, as this lookup of "Unescaped" shows.
    QCOMPARE(store.value(QStringLiteral("Unescaped"), QStringLiteral("K")), QStringLiteral("v"));
}

void TestIniStore::garbageNeverCrashes()
{
    const QString file = path(QStringLiteral("garbage.ini"));
    // A fixed seed gives the same 200 inputs on every run, so a failure can be repeated.
    QRandomGenerator random(12345);
    for (int round = 0; round < 200; ++round) {
        QByteArray bytes(int(random.bounded(4000)), Qt::Uninitialized);
        for (char &b : bytes) {
            // Mostly syntax characters, so the parser meets every state.
            static const char alphabet[] = "[]=;,\"\\x%U@\n\r 0aZ\xe9\xff\t";
            // One byte in three is any value. The rest come from the alphabet, where "- 1" leaves
            // out the closing zero of the string literal.
            b = random.bounded(3) == 0 ? char(random.bounded(256))
                                       : alphabet[random.bounded(int(sizeof alphabet) - 1)];
        }
        QVERIFY(writeFile(file, bytes));
        IniStore store(file);
        for (const QString &group : store.groups()) {
            for (const QString &key : store.keys(group)) {
                store.value(group, key);
                store.intValue(group, key, 1);
                store.byteArrayValue(group, key);
            }
        }
        // What we write from it must read back to the same values.
        QVERIFY(store.save());
        IniStore again(file);
        for (const QString &group : store.groups()) {
            for (const QString &key : store.keys(group))
                QCOMPARE(again.value(group, key), store.value(group, key));
        }
    }
    // A 3 MiB key with no group and no newline ends up in "General" with the whole key intact.
    QVERIFY(writeFile(file, QByteArray(3 * 1024 * 1024, 'k') + "=v"));
    QCOMPARE(IniStore(file).value(QStringLiteral("General"), QString(3 * 1024 * 1024, 'k')),
             QStringLiteral("v"));
}

void TestIniStore::failedWritesAreReported_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("japanese");   // with the program's Japanese translation
    // The system's message differs between machines, so for an empty message only a non-empty
    // error is required.
    QTest::addColumn<QString>("message"); // the system's reason when empty
    QTest::newRow("missing folder") << "missing" << false << QString();
    QTest::newRow("read-only file") << "readonly" << false << "The file is read-only";
    QTest::newRow("read-only file, Japanese")
        << "readonly" << true << QStringLiteral("ファイルは読み取り専用です");
    QTest::newRow("path below a file") << "belowfile" << false << QString();
}

void TestIniStore::failedWritesAreReported()
{
    QFETCH(QString, kind);
    QFETCH(bool, japanese);
    QFETCH(QString, message);
    QTranslator translator;
    if (japanese) {
        // The translator is a local variable; its destructor removes it from the application, so
        // later rows run untranslated.
        QVERIFY(translator.load(QStringLiteral(VW_BIN_DIR "/vaultwise_ja.pm")));
        QVERIFY(QCoreApplication::installTranslator(&translator));
    }
    QString file;
    if (kind == QLatin1String("missing")) {
        file = path(QStringLiteral("no/such/folder/x.ini"));
    } else if (kind == QLatin1String("readonly")) {
        file = path(QStringLiteral("readonly.ini"));
        QVERIFY(writeFile(file, "[G]\nK=old\n"));
        // The owner can no longer write the file, so the save must fail.
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup));
    } else {
        // "plain" is a regular file, so no file can be made below it.
        QVERIFY(writeFile(path(QStringLiteral("plain")), "x"));
        file = path(QStringLiteral("plain/x.ini"));
    }
    IniStore store(file);
    store.setValue(QStringLiteral("G"), QStringLiteral("K"), QStringLiteral("new"));
    QVERIFY(!store.save());
    QVERIFY(!store.errorString().isEmpty());
    if (!message.isEmpty())
        QCOMPARE(store.errorString(), message);
    if (kind == QLatin1String("readonly")) {
        // A failed save leaves the old content untouched.
        QCOMPARE(readFile(file), QByteArray("[G]\nK=old\n"));
        // Gives write permission back to the owner.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    }
}

void TestIniStore::deadSavesAreClearedAway()
{
    // What a save by a process that died left beside the file goes with the
    // next save; a live process's save (pid 1) stays.
    TestHome home;
    const QString file = home.path() + QStringLiteral("/p.vwp");
    QProcess finished;
    finished.start(QStringLiteral("true"), {});
    QVERIFY(finished.waitForStarted());
    const qint64 pid = finished.processId();
    QVERIFY(finished.waitForFinished());
    const QString dead = home.path() + QStringLiteral("/.p.vwp.%1.new").arg(pid);
    const QString live = home.path() + QStringLiteral("/.p.vwp.1.new");
    QVERIFY(writeFile(dead, "half"));
    QVERIFY(writeFile(live, "busy"));
    IniStore store(file);
    store.setValue(QStringLiteral("Root"), QStringLiteral("RootFolder"), QStringLiteral("/r"));
    QVERIFY(store.save());
    QVERIFY(!QFile::exists(dead));
    QVERIFY(QFile::exists(live));
    QCOMPARE(IniStore(file).value(QStringLiteral("Root"), QStringLiteral("RootFolder")),
             QStringLiteral("/r"));
}

QTEST_GUILESS_MAIN(TestIniStore)
#include "tst_inistore.moc"
