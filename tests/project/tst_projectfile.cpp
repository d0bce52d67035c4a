/*
 * Tests ProjectFile, which writes a ProjectRecord to an INI-style project file and reads it back,
 * encrypting the archive password with a PasswordCipher under the program key. Each test works
 * inside one TestHome folder, creates content with writeFile or a write call, and reads it with a
 * fresh ProjectFile. It then compares the whole record or single fields rendered by fieldText.
 * Coverage includes round trips, the fixed key order, defaults for missing keys, lenient parsing
 * of odd values, keeping foreign groups and keys, the encrypted password, write failures, and
 * arbitrary input that must read back stably.
 */
#include "platform/platform.h"
#include "project/commalist.h"
#include "project/passwordcipher.h"
#include "project/projectfile.h"
#include "settings/inistore.h"
#include "testsupport.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

namespace {

// A record in which every field differs from its default.
ProjectRecord fullRecord()
{
    ProjectRecord r;
    r.info.FormatVersion = QStringLiteral("2.1");
    // Quotes, '=' and ';' inside a value exercise the writer's quoting and escaping.
    r.info.Title = QStringLiteral("Title \"quoted\" = x; y");
    // Leading and trailing blanks must survive the round trip.
    r.info.Comment = QStringLiteral(" leading and trailing blank ");
    r.info.BaseTemplate = QStringLiteral("Web.tmpl");
    r.RootFolder = QStringLiteral("/home/ü/root");
    r.BackupFolder = QStringLiteral("C:\\Backup\\");
    r.naming.Pattern = QStringLiteral("x<%Y>-<%X>");
    r.naming.Counter = -42;
    r.naming.AutoReset = false;
    r.naming.Target = QStringLiteral("/opt/app.exe");
    r.naming.PrevSavedFile = QStringLiteral("/b/prev.zip");
    r.rule.FolderNest = true;
    r.rule.IncludeSystems = true;
    // Four comma items, one of them empty between the two commas; roundTrip expects excludeList to
    // keep all four.
    r.rule.Excludes = QStringLiteral("*.bak,*.tmp,,sub/a b.txt");
    r.rule.ExcludeFolders = QStringLiteral("temp,cache,");
    r.rule.Includes = QStringLiteral("keep.bak");
    r.rule.IncludeFolders = QStringLiteral("docs,日本");
    r.archive.Archiver = 7;
    r.archive.SelfExtract = true;
    r.archive.Encryption = true;
    r.archive.EncryptionMethod = ArchiveRecord::Cipher::Aes256;
    r.archive.Platform = ArchiveRecord::SfxPlatform::Windows;
    r.archive.Type = ArchiveRecord::BackupType::Incremental;
    r.archive.FullEvery = 7;
    r.archive.FullEveryDays = 30;
    r.archive.Password = QStringLiteral("pässwörd,1");
    // Called after the comma texts are set, since roundTrip compares the saved record's list
    // fields with the loaded record's.
    r.rebuildLists();
    return r;
}

// What a file without any key reads as.
ProjectRecord defaultRecord()
{
    ProjectRecord r;
    r.info.FormatVersion = QStringLiteral("2.0");
    // A missing Title reads as the literal text $empty.
    r.info.Title = QStringLiteral("$empty");
    // The default root folder comes from the platform, so the expected record depends on the
    // machine running the test.
    r.RootFolder = Platform::instance()->documentsFolder();
    r.naming.Pattern = QStringLiteral("backup<%Y%M%D>-<%n>");
    r.naming.AutoReset = true;
    r.archive.Archiver = 1;
    return r;
}

// Renders one field as text so values() can name fields in data rows. Booleans become "true" or
// "false", and enums become labels that are not their stored spellings: the file holds AES256, but
// fieldText says AES-256. A misspelt field name gives "<unknown field>", which matches no expected
// value.
QString fieldText(const ProjectRecord &r, const QString &field)
{
    const QHash<QString, QString> fields = {
        {QStringLiteral("Title"), r.info.Title},
        {QStringLiteral("Counter"), QString::number(r.naming.Counter)},
        {QStringLiteral("AutoReset"), r.naming.AutoReset ? "true" : "false"},
        {QStringLiteral("FolderNest"), r.rule.FolderNest ? "true" : "false"},
        {QStringLiteral("Excludes"), r.rule.Excludes},
        {QStringLiteral("IncludeFolders"), r.rule.IncludeFolders},
        {QStringLiteral("Archiver"), QString::number(r.archive.Archiver)},
        {QStringLiteral("Password"), r.archive.Password},
        {QStringLiteral("EncryptionMethod"),
         r.archive.EncryptionMethod == ArchiveRecord::Cipher::Aes256 ? "AES-256" : "ZipCrypto"},
        {QStringLiteral("SfxPlatform"),
         r.archive.Platform == ArchiveRecord::SfxPlatform::Windows ? "Windows" : "Linux"},
        {QStringLiteral("BackupType"), r.archive.Type == ArchiveRecord::BackupType::Full ? "Full"
                                       : r.archive.Type == ArchiveRecord::BackupType::Differential
                                           ? "Differential"
                                           : "Incremental"},
        {QStringLiteral("FullEvery"), QString::number(r.archive.FullEvery)},
        {QStringLiteral("FullEveryDays"), QString::number(r.archive.FullEveryDays)},
    };
    return fields.value(field, QStringLiteral("<unknown field>"));
}

} // namespace

class TestProjectFile : public QObject
{
    Q_OBJECT

private:
    // One TestHome serves every test, so tests that need a file to be absent remove it first.
    QString path(const QString &name) const { return m_home.path() + u'/' + name; }

    TestHome m_home;
    // The same program-key cipher is handed to every ProjectFile, so a password written by one
    // ProjectFile reads back through another.
    PasswordCipher m_cipher{PasswordCipher::ProgramKey};

private slots:
    // The parts are compared one by one so that a failure names the part. The list fields come
    // from rebuildLists on the saved side and from read() on the loaded side.
    void roundTrip()
    {
        const QString file = path(QStringLiteral("round.vwp"));
        const ProjectRecord saved = fullRecord();
        ProjectFile writer(m_cipher);
        QVERIFY2(writer.write(file, saved), qPrintable(writer.errorString()));

        const ProjectRecord loaded = ProjectFile(m_cipher).read(file);

        QCOMPARE(loaded.info, saved.info);
        QCOMPARE(loaded.RootFolder, saved.RootFolder);
        QCOMPARE(loaded.BackupFolder, saved.BackupFolder);
        QCOMPARE(loaded.naming, saved.naming);
        QCOMPARE(loaded.rule, saved.rule);
        QCOMPARE(loaded.archive, saved.archive);
        QCOMPARE(loaded.excludeList, saved.excludeList);
        QCOMPARE(loaded.excludeFolderList, saved.excludeFolderList);
        QCOMPARE(loaded.includeList, saved.includeList);
        QCOMPARE(loaded.includeFolderList, saved.includeFolderList);
        QCOMPARE(loaded.excludeList.size(), 4);
    }

    // The expression captures, at the start of each line, either a bracketed group header or a
    // key's leading letters, which gives the order in which write() emits them. Keys that
    // fullRecord never sets, such as Verify, NotifySuccess and the Retention group, appear as
    // well.
    void keysInWritingOrder()
    {
        const QString file = path(QStringLiteral("order.vwp"));
        QVERIFY(ProjectFile(m_cipher).write(file, fullRecord()));
        const QString text = QString::fromUtf8(readFile(file));

        QStringList names;
        static const QRegularExpression line(QStringLiteral("^(\\[[^\\]]*\\]|[A-Za-z]+)"),
                                             QRegularExpression::MultilineOption);
        for (auto it = line.globalMatch(text); it.hasNext();)
            names << it.next().captured(1);
        QCOMPARE(names, QStringList({"[Project]",      "FormatVersion",  "Title",
                                     "Comment",        "BaseTemplate",   "[Root]",
                                     "RootFolder",     "[Write]",        "BackupFolder",
                                     "[Naming]",       "Pattern",        "Counter",
                                     "AutoReset",      "Target",         "PrevSavedFile",
                                     "[Rule]",         "FolderNest",     "IncludeSystems",
                                     "Excludes",       "ExcludeFolders", "Includes",
                                     "IncludeFolders", "[Archive]",      "Archiver",
                                     "SelfExtract",    "Encryption",     "EncryptionMethod",
                                     "SfxPlatform",    "Password",       "Verify",
                                     "NotifySuccess",  "BackupType",     "FullEvery",
                                     "FullEveryDays",  "[Retention]",    "KeepLast",
                                     "KeepDays"}));
        // Comma texts are quoted so that they read back as one text; the
        // password never appears in plain text.
        QVERIFY(text.contains(QStringLiteral("Excludes=\"*.bak,*.tmp,,sub/a b.txt\"")));
        QVERIFY(text.contains(QStringLiteral("AutoReset=false")));
        // The stored spelling of the method is AES256, unlike the AES-256 label used by fieldText.
        QVERIFY(text.contains(QStringLiteral("EncryptionMethod=AES256")));
        // The escaped spelling of the password's plain text must be absent, since the key holds
        // cipher text instead.
        QVERIFY(!text.contains(QStringLiteral("w\\xf6rd")));
    }

    // Null content means no file is created at all, while an empty array creates an empty file;
    // isNull tells the two apart.
    void missingKeys_data()
    {
        QTest::addColumn<QByteArray>("content"); // null: no file at all
        QTest::newRow("no file") << QByteArray();
        QTest::newRow("empty file") << QByteArray("");
        QTest::newRow("other groups only") << QByteArray("[Option]\nLanguage=1\n");
        QTest::newRow("groups without keys")
            << QByteArray("[Project]\n[Root]\n[Naming]\n[Rule]\n[Archive]\n");
    }
    // A file left by the previous row is removed first. Every variant must read as defaultRecord,
    // and with no Excludes key the exclude list stays empty.
    void missingKeys()
    {
        QFETCH(QByteArray, content);
        const QString file = path(QStringLiteral("defaults.vwp"));
        QFile::remove(file);
        if (!content.isNull())
            QVERIFY(writeFile(file, content));
        const ProjectRecord r = ProjectFile(m_cipher).read(file);
        QCOMPARE(r, defaultRecord());
        QVERIFY(r.excludeList.isEmpty());
    }

    // Each row writes a small file and names one field with its expected text. Numbers that fail
    // to parse become 0. Counter keeps values above 16 bits and negative values, but FullEveryDays
    // turns a negative value into 0. A boolean is false for empty text, 0 or false in any case,
    // and true for other text such as no. Group, key and enum names match in any case, and unknown
    // enum text falls back to the default used when the key is missing.
    void values_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");

        // With no Naming group the counter is 0 and AutoReset is true, as in defaultRecord.
        QTest::newRow("no Naming group: counter") << QByteArray("[Project]\nTitle=T\n") << "Counter"
                                                  << "0";
        QTest::newRow("no Naming group: auto reset")
            << QByteArray("[Project]\nTitle=T\n") << "AutoReset"
            << "true";
        QTest::newRow("counter not a number") << QByteArray("[Naming]\nCounter=abc\n") << "Counter"
                                              << "0";
        QTest::newRow("counter above 65535") << QByteArray("[Naming]\nCounter=70000\n") << "Counter"
                                             << "70000";
        QTest::newRow("negative counter") << QByteArray("[Naming]\nCounter=-3\n") << "Counter"
                                          << "-3";
        QTest::newRow("archiver not a number")
            << QByteArray("[Archive]\nArchiver=zip\n") << "Archiver"
            << "0";
        QTest::newRow("boolean empty") << QByteArray("[Naming]\nAutoReset=\n") << "AutoReset"
                                       << "false";
        QTest::newRow("boolean 0") << QByteArray("[Naming]\nAutoReset=0\n") << "AutoReset"
                                   << "false";
        QTest::newRow("boolean FALSE") << QByteArray("[Naming]\nAutoReset=FALSE\n") << "AutoReset"
                                       << "false";
        QTest::newRow("boolean other text") << QByteArray("[Rule]\nFolderNest=no\n") << "FolderNest"
                                            << "true";
        QTest::newRow("group in lower case") << QByteArray("[rule]\nexcludes=*.o\n") << "Excludes"
                                             << "*.o";
        QTest::newRow("group in upper case")
            << QByteArray("[RULE]\nINCLUDEFOLDERS=docs\n") << "IncludeFolders"
            << "docs";
        // The quotes around a comma text are removed on read.
        QTest::newRow("quoted comma text")
            << QByteArray("[Rule]\nExcludes=\"*.a,*.b\"\n") << "Excludes"
            << "*.a,*.b";
        // A backslash-x escape with hex digits becomes one character and an escaped quote becomes
        // a quote; both are decoded on read.
        QTest::newRow("escaped text") << QByteArray("[Project]\nTitle=a\\x3042\\\"b\n") << "Title"
                                      << "a\u3042\"b";
        // Older files have no method and meant ZipCrypto.
        QTest::newRow("no encryption method")
            << QByteArray("[Archive]\nEncryption=true\n") << "EncryptionMethod"
            << "ZipCrypto";
        QTest::newRow("encryption method AES256")
            << QByteArray("[Archive]\nEncryptionMethod=AES256\n") << "EncryptionMethod"
            << "AES-256";
        QTest::newRow("encryption method in lower case")
            << QByteArray("[Archive]\nEncryptionMethod=aes256\n") << "EncryptionMethod"
            << "AES-256";
        QTest::newRow("encryption method ZipCrypto")
            << QByteArray("[Archive]\nEncryptionMethod=ZipCrypto\n") << "EncryptionMethod"
            << "ZipCrypto";
        // Older files have no platform and made Linux self-extractors.
        QTest::newRow("no self-extractor platform")
            << QByteArray("[Archive]\nSelfExtract=true\n") << "SfxPlatform"
            << "Linux";
        QTest::newRow("self-extractor platform Windows")
            << QByteArray("[Archive]\nSfxPlatform=Windows\n") << "SfxPlatform"
            << "Windows";
        QTest::newRow("self-extractor platform in lower case")
            << QByteArray("[Archive]\nSfxPlatform=windows\n") << "SfxPlatform"
            << "Windows";
        QTest::newRow("self-extractor platform unknown")
            << QByteArray("[Archive]\nSfxPlatform=Amiga\n") << "SfxPlatform"
            << "Linux";
        // Older files have no type and made full backups, none forced.
        QTest::newRow("no backup type") << QByteArray("[Archive]\nVerify=true\n") << "BackupType"
                                        << "Full";
        QTest::newRow("backup type Incremental")
            << QByteArray("[Archive]\nBackupType=Incremental\n") << "BackupType"
            << "Incremental";
        QTest::newRow("backup type in lower case")
            << QByteArray("[Archive]\nBackupType=differential\n") << "BackupType"
            << "Differential";
        QTest::newRow("backup type unknown")
            << QByteArray("[Archive]\nBackupType=Mirror\n") << "BackupType"
            << "Full";
        QTest::newRow("no full-every count") << QByteArray("[Archive]\n") << "FullEvery"
                                             << "0";
        QTest::newRow("full every 7") << QByteArray("[Archive]\nFullEvery=7\n") << "FullEvery"
                                      << "7";
        QTest::newRow("full every negative")
            << QByteArray("[Archive]\nFullEveryDays=-4\n") << "FullEveryDays"
            << "0";
        // The Password key must hold cipher text. A hand-typed value, or text that is not Base64,
        // reads as an empty password rather than as itself.
        QTest::newRow("password typed by hand")
            << QByteArray("[Archive]\nPassword=secret\n") << "Password"
            << "";
        QTest::newRow("password not Base64")
            << QByteArray("[Archive]\nPassword=\"%%%,\"\n") << "Password"
            << "";
    }
    // Reads each row with a fresh ProjectFile and compares only the named field, through
    // fieldText.
    void values()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        const QString file = path(QStringLiteral("values.vwp"));
        QVERIFY(writeFile(file, content));
        QCOMPARE(fieldText(ProjectFile(m_cipher).read(file), field), expected);
    }

    // The file holds an unknown Extra group and a lower-case project group with an unknown key.
    // After a change and a write, both must remain. Title must be replaced inside the existing
    // project group instead of a second group being added, and the new Title must read back.
    void unknownGroupsKept()
    {
        const QString file = path(QStringLiteral("foreign.vwp"));
        QVERIFY(writeFile(file, "[Extra]\nColour=blue\n[project]\nOwnKey=kept\nTitle=Old\n"));
        ProjectRecord r = ProjectFile(m_cipher).read(file);
        QCOMPARE(r.info.Title, QStringLiteral("Old"));
        r.info.Title = QStringLiteral("New");

        QVERIFY(ProjectFile(m_cipher).write(file, r));

        const QString text = QString::fromUtf8(readFile(file));
        QVERIFY(text.contains(QStringLiteral("[Extra]\nColour=blue\n")));
        QVERIFY(text.contains(QStringLiteral("OwnKey=kept")));
        QCOMPARE(text.count(QStringLiteral("[project]"), Qt::CaseInsensitive), 1);
        QCOMPARE(ProjectFile(m_cipher).read(file).info.Title, QStringLiteral("New"));
    }

    void passwordProtected()
    {
        ProjectRecord r = defaultRecord();
        r.archive.Password = QStringLiteral("s3cret");
        const QString first = path(QStringLiteral("p1.vwp"));
        const QString second = path(QStringLiteral("p2.vwp"));
        // Two writes of the same record go to separate files so their stored bytes can be
        // compared.
        QVERIFY(ProjectFile(m_cipher).write(first, r));
        QVERIFY(ProjectFile(m_cipher).write(second, r));

        // The random first byte makes every stored text different.
        QVERIFY(readFile(first) != readFile(second));
        QVERIFY(!readFile(first).contains("s3cret"));
        QCOMPARE(ProjectFile(m_cipher).read(first).archive.Password, r.archive.Password);
        QCOMPARE(ProjectFile(m_cipher).read(second).archive.Password, r.archive.Password);

        // An empty password is still written, as a Password key with an empty value rather than no
        // key at all.
        r.archive.Password.clear();
        QVERIFY(ProjectFile(m_cipher).write(first, r));
        // IniStore reads the file directly, without ProjectFile, to show what is actually stored.
        const IniStore stored(first);
        QVERIFY(stored.contains(QStringLiteral("Archive"), QStringLiteral("Password")));
        QCOMPARE(stored.value(QStringLiteral("Archive"), QStringLiteral("Password")), QString());
    }

    // The first target's folder does not exist. For the second, writeFailure creates a file named
    // plain, so plain cannot serve as a folder.
    void writeFailure_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("missing folder") << "nofolder/p.vwp";
        QTest::newRow("folder is a file") << "plain/p.vwp";
    }
    // In both cases write must return false and leave a non-empty errorString explaining why.
    void writeFailure()
    {
        QFETCH(QString, target);
        QVERIFY(writeFile(path(QStringLiteral("plain")), "x"));
        ProjectFile file(m_cipher);
        QVERIFY(!file.write(path(target), fullRecord()));
        QVERIFY(!file.errorString().isEmpty());
    }

    // Malformed inputs: 4096 random bytes from a fixed seed, broken group headers and key lines,
    // and quotes and escapes left open at the end of a line or of the file. There is also a title
    // of 1 << 20 characters and 5000 quoted patterns containing brackets.
    void badInput_data()
    {
        QTest::addColumn<QByteArray>("content");

        QByteArray noise(4096, '\0');
        QRandomGenerator random(7);
        for (char &c : noise)
            c = char(random.bounded(256));
        QTest::newRow("binary noise") << noise;
        QTest::newRow("broken group headers")
            << QByteArray("[Project\nTitle=x\n]\n[]\n=\n==\n[Rule]]\nExcludes\n");
        QTest::newRow("unterminated quotes and escapes")
            << QByteArray("[Rule]\nExcludes=\"*.a,\\\nIncludes=\\x\\xzz\\\n");
        QTest::newRow("very long line")
            << QByteArray("[Project]\nTitle=") + QByteArray(1 << 20, 'x');
        QByteArray many("[Rule]\nExcludes=\"");
        for (int i = 0; i < 5000; ++i)
            many += "dir" + QByteArray::number(i) + "/*.x[" + QByteArray::number(i % 10) + "],";
        QTest::newRow("thousands of patterns") << many + "\"\n";
    }
    // read() must cope with each input, and whatever it produced must survive a write and a second
    // read unchanged. The exclude list must equal CommaList::split of the Excludes text, so the
    // list and the text agree.
    void badInput()
    {
        QFETCH(QByteArray, content);
        const QString file = path(QStringLiteral("bad.vwp"));
        QVERIFY(writeFile(file, content));

        const ProjectRecord first = ProjectFile(m_cipher).read(file);

        // Whatever was read writes back and reads again as the same values.
        const QString copy = path(QStringLiteral("copy.vwp"));
        // copy.vwp is removed so the write starts from no file, and no groups from an earlier row
        // are kept in it.
        QFile::remove(copy);
        QVERIFY(ProjectFile(m_cipher).write(copy, first));
        QCOMPARE(ProjectFile(m_cipher).read(copy), first);
        QCOMPARE(first.excludeList, CommaList::split(first.rule.Excludes));
    }
};

// Generates a main() that runs these tests without a GUI application.
QTEST_GUILESS_MAIN(TestProjectFile)
#include "tst_projectfile.moc"
