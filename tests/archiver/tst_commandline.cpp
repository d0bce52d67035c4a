// The archiver's command-line parser on its own: how a line is split into
// tokens, what each switch sets in the request, and the error text of every
// line it refuses.

#include "commandline.h"
#include "testsupport.h"

#include <QDir>
#include <QStringEncoder>
#include <QTest>

namespace {

// The fields of a request that differ from a default one, as "name=value"
// lines, so that a table row names only what its line sets.
QStringList describe(const ArchiveRequest &request)
{
    // Only baseFolder and listFile are compared against this default request; every other field is
    // tested against a fixed value.
    const ArchiveRequest plain;
    QStringList fields;
    if (request.command == ArchiveRequest::Command::Test)
        fields << QStringLiteral("command=t");
    // The archive line is always present, even when the path is empty. Rows must list fields in
    // exactly this order, because comparing QStringLists is order-sensitive.
    fields << QStringLiteral("archive=") + request.archivePath;
    if (request.baseFolder != plain.baseFolder)
        fields << QStringLiteral("base=") + request.baseFolder;
    if (request.listFile != plain.listFile)
        fields << QStringLiteral("list=") + request.listFile;
    // Any other encoding value adds no line, so rows without -scs expect none.
    if (request.listEncoding == ArchiveRequest::ListEncoding::Utf8)
        fields << QStringLiteral("encoding=UTF-8");
    else if (request.listEncoding == ArchiveRequest::ListEncoding::Bytes)
        fields << QStringLiteral("encoding=bytes");
    // The password is shown as hex of its bytes so that quotes and non-ASCII text compare exactly.
    // It is listed whenever encrypted is set, whatever the password holds.
    if (request.encrypted)
        fields << QStringLiteral("password=") + QString::fromUtf8(request.password.toHex());
    // Only AES-256 is named, so a ZipCrypto row shows a password line and no encryption line.
    if (request.encryption == ArchiveRequest::Encryption::Aes256)
        fields << QStringLiteral("encryption=AES-256");
    if (request.selfExtracting)
        fields << QStringLiteral("sfx=") + request.sfxModule;
    // Name and file are joined by '|' rather than '=' so that an '=' inside the file path, as in
    // /tmp/a=b, stays unambiguous.
    if (!request.extraEntryFile.isEmpty())
        fields << QStringLiteral("extra=") + QString::fromUtf8(request.extraEntryName) +
                      QLatin1Char('|') + request.extraEntryFile;
    return fields;
}

// This is the same hex form describe uses, so rows can build expected passwords from plain text.
QString hex(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes.toHex());
}

} // namespace

class TestCommandLine final : public QObject
{
    Q_OBJECT

private slots:
    // Each _data slot fills a table of named columns, and the slot of the same name runs once per
    // row, fetching those columns by name.
    void tokenize_data();
    void tokenize();
    void acceptedLines_data();
    void acceptedLines();
    void refusedLines_data();
    void refusedLines();
    void decode_data();
    void decode();
};

void TestCommandLine::tokenize_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("tokens");
    // A null line tokenizes successfully to no tokens; the "Empty command line" refusal comes from
    // parse, not from tokenize.
    QTest::newRow("empty") << QString() << true << QStringList();
    // Space, tab, CR and LF all separate tokens, and runs of them, leading or trailing, produce no
    // empty tokens.
    QTest::newRow("blanks of every kind")
        << QStringLiteral(" a\tb\r\nc  ") << true << QStringList{"a", "b", "c"};
    QTest::newRow("quoted blanks")
        << QStringLiteral("\"a b\" c") << true << QStringList{"a b", "c"};
    // Quotes open and close a quoted section within a token rather than bounding it, so x, "y z"
    // and w join into one token.
    QTest::newRow("quotes inside a token")
        << QStringLiteral("x\"y z\"w") << true << QStringList{"xy zw"};
    // An empty token survives only when written as a pair of quotes.
    QTest::newRow("empty quoted token")
        << QStringLiteral("a \"\" b") << true << QStringList{"a", "", "b"};
    // Inside quotes two quotes give one literal quote. In "c""" the doubled quote yields the quote
    // and the last quote closes the section.
    QTest::newRow("doubled quote is one quote")
        << QStringLiteral("\"a\"\"b\" \"c\"\"\"") << true << QStringList{"a\"b", "c\""};
    // A backslash escapes nothing, so a quoted folder path ending in a backslash still closes on
    // its quote.
    QTest::newRow("backslashes are ordinary")
        << QStringLiteral("\"C:\\dir\\\" x") << true << QStringList{"C:\\dir\\", "x"};
    QTest::newRow("unclosed quote") << QStringLiteral("a \"b c") << false << QStringList();
    // The final two quotes are read as a doubled quote, so the section opened by the first quote
    // never closes.
    QTest::newRow("doubled quote at the end leaves it open")
        << QStringLiteral("\"a\"\"") << false << QStringList();
}

void TestCommandLine::tokenize()
{
    QFETCH(QString, line);
    QFETCH(bool, ok);
    QFETCH(QStringList, tokens);
    QStringList got;
    QString error;
    // tokenize reports success as its return value and fills tokens or error through the pointers.
    // On failure only the error text is compared.
    QCOMPARE(CommandLine::tokenize(line, &got, &error), ok);
    if (ok)
        QCOMPARE(got, tokens);
    else
        QCOMPARE(error, QStringLiteral("Unclosed quote in the command line"));
}

void TestCommandLine::acceptedLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("fields");
    // Relative -ae files are resolved against the working directory, so the expected value is
    // built at run time.
    const QString cwd = QDir::currentPath();
    QTest::newRow("shortest add") << QStringLiteral("a out.zip @l.lst")
                                  << QStringList{"archive=out.zip", "list=l.lst"};
    // Backslashes in archive, base and list paths come back as slashes. The quoted trailing
    // backslash marks the base folder, and -r- is accepted without setting anything describe
    // shows.
    QTest::newRow("the engine's line, Windows separators")
        << QStringLiteral("a -tzip \"C:\\out dir\\B.zip\" -r- \"C:\\src\\\" @\"C:\\l.lst\"")
        << QStringList{"archive=C:/out dir/B.zip", "base=C:/src/", "list=C:/l.lst"};
    // The command letter, switch names and the -scs value are all matched case-insensitively.
    QTest::newRow("command and switches in any case")
        << QStringLiteral("A -TZIP x.zip -R- -SCSutf-8 @l")
        << QStringList{"archive=x.zip", "list=l", "encoding=UTF-8"};
    // A plain name ending in a separator is the base folder; one without a separator is refused.
    QTest::newRow("base folder with a slash")
        << QStringLiteral("a x.zip src/ @l") << QStringList{"archive=x.zip", "base=src/", "list=l"};
    QTest::newRow("byte list") << QStringLiteral("a x.zip -scsBYTES @l")
                               << QStringList{"archive=x.zip", "list=l", "encoding=bytes"};
    QTest::newRow("password, ZipCrypto")
        << QStringLiteral("a -pSecret -mem=ZipCrypto x.zip @l")
        << QStringList{"archive=x.zip", "list=l", "password=" + hex("Secret")};
    // Quotes may wrap the whole switch, and the doubled quote inside becomes a literal quote in
    // the password.
    QTest::newRow("quoted password with a blank and a quote, AES")
        << QStringLiteral("a \"-pa b\"\"c\" -mem=aes256 x.zip @l")
        << QStringList{"archive=x.zip", "list=l", "password=" + hex("a b\"c"),
                       "encryption=AES-256"};
    // The password is stored as the UTF-8 bytes of the text after -p.
    QTest::newRow("password in UTF-8")
        << QStringLiteral("a -pパス x.zip @l")
        << QStringList{"archive=x.zip", "list=l", "password=" + hex("\xE3\x83\x91\xE3\x82\xB9")};
    // A bare -sfx selects the default module, and the archive needs no .zip ending.
    QTest::newRow("default module") << QStringLiteral("a -sfx x.exe @l")
                                    << QStringList{"archive=x.exe", "list=l", "sfx=7z.sfx"};
    // Text glued to -sfx is the module path, with its separators turned to slashes like the other
    // paths.
    QTest::newRow("module with a path")
        << QStringLiteral("a \"-sfxC:\\m\\7zlinux.sfx\" x @l")
        << QStringList{"archive=x", "list=l", "sfx=C:/m/7zlinux.sfx"};
    QTest::newRow("extra entry, absolute file")
        << QStringLiteral("a x.zip \"-ae.vaultwise/manifest=/tmp/m f\" @l")
        << QStringList{"archive=x.zip", "list=l", "extra=.vaultwise/manifest|/tmp/m f"};
    // The switch is split at the first '=', so any later '=' belongs to the file path.
    QTest::newRow("extra entry, the file's name holds \"=\"")
        << QStringLiteral("a x.zip -aem=/tmp/a=b @l")
        << QStringList{"archive=x.zip", "list=l", "extra=m|/tmp/a=b"};
    // The entry name also gets slashes, and sub\f becomes cwd + "/sub/f".
    QTest::newRow("extra entry, relative file, backslashes")
        << QStringLiteral("a x.zip -aedir\\m=sub\\f @l")
        << QStringList{"archive=x.zip", "list=l", "extra=dir/m|" + cwd + "/sub/f"};
    // The t command needs only an archive; no list file is required.
    QTest::newRow("test") << QStringLiteral("t \"C:\\a b.zip\"")
                          << QStringList{"command=t", "archive=C:/a b.zip"};
    QTest::newRow("test with a password")
        << QStringLiteral("T -pX a.zip")
        << QStringList{"command=t", "archive=a.zip", "password=" + hex("X")};
}

void TestCommandLine::acceptedLines()
{
    QFETCH(QString, line);
    QFETCH(QStringList, fields);
    ArchiveRequest request;
    QString error;
    // If the parser refuses unexpectedly, its error text becomes the failure message.
    QVERIFY2(CommandLine::parse(line, &request, &error), qPrintable(error));
    // Comparing the whole list also proves that no field the row leaves out was changed.
    QCOMPARE(describe(request), fields);
}

void TestCommandLine::refusedLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("error");
    QTest::newRow("empty") << QString() << QStringLiteral("Empty command line");
    QTest::newRow("blanks") << QStringLiteral(" \t ") << QStringLiteral("Empty command line");
    QTest::newRow("unclosed quote")
        << QStringLiteral("a \"x.zip @l") << QStringLiteral("Unclosed quote in the command line");
    // The first token is always taken as the command, even when it is a switch, and only a and t
    // are accepted.
    QTest::newRow("other command")
        << QStringLiteral("x a.zip @l") << QStringLiteral("Unsupported command: x");
    QTest::newRow("a switch as the command")
        << QStringLiteral("-tzip a a.zip @l") << QStringLiteral("Unsupported command: -tzip");
    QTest::newRow("other archive type")
        << QStringLiteral("a -t7z x.zip @l") << QStringLiteral("Unsupported switch: -t7z");
    // Bare -r is refused, while -r- was accepted above.
    QTest::newRow("recursion") << QStringLiteral("a -r x.zip @l")
                               << QStringLiteral("Unsupported switch: -r");
    QTest::newRow("other encryption") << QStringLiteral("a -pa -mem=AES128 x.zip @l")
                                      << QStringLiteral("Unsupported switch: -mem=AES128");
    QTest::newRow("other list encoding")
        << QStringLiteral("a -scsWIN x.zip @l") << QStringLiteral("Unsupported switch: -scsWIN");
    QTest::newRow("empty password")
        << QStringLiteral("a -p x.zip @l") << QStringLiteral("Empty password");
    // Quoting the switch does not help, because -p needs text glued to it.
    QTest::newRow("empty quoted password")
        << QStringLiteral("a \"-p\" x.zip @l") << QStringLiteral("Empty password");
    QTest::newRow("no archive") << QStringLiteral("a @l") << QStringLiteral("No archive name");
    QTest::newRow("no list") << QStringLiteral("a x.zip src\\") << QStringLiteral("No list file");
    QTest::newRow("empty list name")
        << QStringLiteral("a x.zip @") << QStringLiteral("Empty list file name");
    // A duplicate list or base folder is refused rather than replacing the first one.
    QTest::newRow("two lists") << QStringLiteral("a x.zip @l @m")
                               << QStringLiteral("More than one list file");
    QTest::newRow("two base folders")
        << QStringLiteral("a x.zip a\\ b/ @l") << QStringLiteral("More than one base folder");
    // After the archive, a plain name must end in a separator; any other name is refused and
    // quoted in the error.
    QTest::newRow("a file instead of a list")
        << QStringLiteral("a x.zip f.txt @l")
        << QStringLiteral("Unexpected name (only a list file is read): f.txt");
    // The echoed name already has its backslash turned into a slash.
    QTest::newRow("archive named as a folder")
        << QStringLiteral("a out\\ @l") << QStringLiteral("The archive name is a folder: out/");
    // A missing '=', an empty file, a missing entry name and a second -ae all share one error,
    // which quotes the offending switch.
    QTest::newRow("extra entry without a file")
        << QStringLiteral("a x.zip -aem @l")
        << QStringLiteral("Malformed or repeated -ae switch: -aem");
    QTest::newRow("extra entry with an empty file")
        << QStringLiteral("a x.zip -aem= @l")
        << QStringLiteral("Malformed or repeated -ae switch: -aem=");
    QTest::newRow("extra entry without a name")
        << QStringLiteral("a x.zip -ae=/tmp/m @l")
        << QStringLiteral("Malformed or repeated -ae switch: -ae=/tmp/m");
    // The second switch is the one reported, so the first was accepted.
    QTest::newRow("two extra entries")
        << QStringLiteral("a x.zip -aem=/tmp/m -aen=/tmp/n @l")
        << QStringLiteral("Malformed or repeated -ae switch: -aen=/tmp/n");
    const QString badName = QStringLiteral("The -ae entry name is not a relative name without "
                                           "empty, \".\" or \"..\" parts: ");
    // Entry names are split on both separators, so backslash parents are refused just like slash
    // ones.
    QTest::newRow("extra entry leading out") << QStringLiteral("a x.zip -ae../m=/tmp/m @l")
                                             << badName + QStringLiteral("-ae../m=/tmp/m");
    QTest::newRow("extra entry leading out with backslashes")
        << QStringLiteral("a x.zip -aea\\..\\..\\m=/tmp/m @l")
        << badName + QStringLiteral("-aea\\..\\..\\m=/tmp/m");
    QTest::newRow("extra entry with an absolute name")
        << QStringLiteral("a x.zip -ae/etc/m=/tmp/m @l")
        << badName + QStringLiteral("-ae/etc/m=/tmp/m");
    QTest::newRow("extra entry with an empty part") << QStringLiteral("a x.zip -aea//m=/tmp/m @l")
                                                    << badName + QStringLiteral("-aea//m=/tmp/m");
    QTest::newRow("extra entry naming a folder")
        << QStringLiteral("a x.zip -aea/=/tmp/m @l") << badName + QStringLiteral("-aea/=/tmp/m");
    QTest::newRow("extra entry with a dot part")
        << QStringLiteral("a x.zip -ae./m=/tmp/m @l") << badName + QStringLiteral("-ae./m=/tmp/m");
    // A missing archive is still reported as for add; anything beyond an archive and -p gets the
    // single testOnly message.
    const QString testOnly = QStringLiteral("The t command takes an archive and a password only");
    QTest::newRow("test without an archive")
        << QStringLiteral("t -pX") << QStringLiteral("No archive name");
    QTest::newRow("test with a list") << QStringLiteral("t a.zip @l") << testOnly;
    QTest::newRow("test with a base folder") << QStringLiteral("t a.zip src/") << testOnly;
    QTest::newRow("test of a module") << QStringLiteral("t -sfx a.exe") << testOnly;
}

void TestCommandLine::refusedLines()
{
    QFETCH(QString, line);
    QFETCH(QString, error);
    ArchiveRequest request;
    QString got;
    // Refusal is checked first, and then the error text must match the row exactly.
    QVERIFY(!CommandLine::parse(line, &request, &got));
    QCOMPARE(got, error);
}

void TestCommandLine::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("ASCII") << QByteArray("a -tzip x.zip @l") << QStringLiteral("a -tzip x.zip @l");
    QTest::newRow("UTF-8") << QByteArray("a \xE6\x97\xA5\xE6\x9C\xAC.zip")
                           << QStringLiteral("a 日本.zip");
    // The bytes are produced by the encoder at run time. decode must recognise them as Shift-JIS
    // without treating a second byte equal to a backslash as a separator.
    QStringEncoder shiftJis("Shift-JIS");
    QTest::newRow("Shift-JIS, a trail byte that is a backslash")
        << QByteArray(shiftJis.encode(QStringLiteral("a ソ表\\x.zip")))
        << QStringLiteral("a ソ表\\x.zip");
}

void TestCommandLine::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(CommandLine::decode(bytes), text);
}

// The test runs without creating a GUI application object.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
