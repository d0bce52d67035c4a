/*
 * Tests WildcardList, which holds patterns and returns the index of the first one fitting a text:
 * matchWhole needs the whole text, findInside accepts a match anywhere in it, and both return -1
 * for no match. The table rows fix the pattern language: "*" and "?" cross slashes, and sets allow
 * ranges, negation and a leading literal "]". Letter case is ignored, and a backslash is literal.
 * An unclosed "[" or an empty pattern matches nothing. A randomized test checks all of this
 * against the regular expression from toRegularExpression. Other tests cover list order, skipped
 * patterns, copies, large lists and long texts.
 */
#include "project/wildcardlist.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

namespace {

// The same pattern language written as a regular expression, the way wildcard
// patterns used to be turned into one; a null result for an unclosed "[".
QString toRegularExpression(const QString &pattern)
{
    QString rx;
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern.at(i++);
        if (c == u'*') {
            rx += QStringLiteral(".*");
        } else if (c == u'?') {
            rx += u'.';
        } else if (c == u'[') {
            // Finds the closing bracket the same way the matcher must: skip an optional "^", treat
            // a "]" right after it as a member, then scan. For "[]]x" the close is at index 2.
            qsizetype close = i;
            if (close < pattern.size() && pattern.at(close) == u'^')
                ++close;
            if (close < pattern.size() && pattern.at(close) == u']')
                ++close;
            while (close < pattern.size() && pattern.at(close) != u']')
                ++close;
            // No closing bracket gives a null QString, which regexMatches treats as no match.
            if (close >= pattern.size())
                return QString();
            rx += u'[';
            // The "^" is copied unescaped so that the set stays negated.
            if (pattern.at(i) == u'^')
                rx += pattern.at(i++);
            for (; i < close; ++i) {
                // Everything but letters, digits and range hyphens escaped.
                if (!pattern.at(i).isLetterOrNumber() && pattern.at(i) != u'-')
                    rx += u'\\';
                rx += pattern.at(i);
            }
            rx += u']';
            // Steps past the closing "]".
            ++i;
        } else {
            rx += QRegularExpression::escape(QString(c));
        }
    }
    return rx;
}

// whole anchors the expression to the entire text. Case is ignored, and DotMatchesEverything lets
// "." cross newlines as well. An invalid expression, such as the reversed range "[z-a]", counts as
// no match, as the table also expects.
bool regexMatches(const QString &rx, const QString &text, bool whole)
{
    if (rx.isNull())
        return false;
    const QRegularExpression re(whole ? QRegularExpression::anchoredPattern(rx) : rx,
                                QRegularExpression::CaseInsensitiveOption |
                                    QRegularExpression::DotMatchesEverythingOption);
    return re.isValid() && re.match(text).hasMatch();
}

// Length is uniform over 0 to maxLength inclusive, so empty patterns and texts occur too.
QString randomText(QRandomGenerator &random, QStringView alphabet, int maxLength)
{
    QString text;
    for (int n = random.bounded(maxLength + 1); n > 0; --n)
        text += alphabet.at(random.bounded(int(alphabet.size())));
    return text;
}

} // namespace

class TestWildcardList final : public QObject
{
    Q_OBJECT

private slots:
    void match_data();
    void match();
    void sameAsRegularExpression();
    void listOrderAndSkipping();
    void isEmpty_data();
    void isEmpty();
    void thousandsOfPatterns();
    void pathologicalPatterns();
    void longText();
};

void TestWildcardList::match_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<bool>("inside");

    // Converts from UTF-8, so rows written with byte escapes become non-ASCII QStrings.
    const auto row = [](const char *name, const char *pattern, const char *text, bool whole,
                        bool inside) {
        QTest::newRow(name) << QString::fromUtf8(pattern) << QString::fromUtf8(text) << whole
                            << inside;
    };
    // Rule examples.
    row("*.bak at root", "*.bak", "a.bak", true, true);
    row("*.bak any case", "*.bak", "sub/a.BAK", true, true);
    row("*.bak deeper", "*.bak", "sub/deeper/x.bak", true, true);
    // The difference between the columns: findInside finds the pattern within the text, while
    // matchWhole needs all of it to fit.
    row("*.bak not at end", "*.bak", "a.bak.txt", false, true);
    row("file pattern at root", "a.txt", "a.txt", true, true);
    row("file pattern is whole path", "a.txt", "sub/a.txt", false, true);
    row("folder pattern", "temp", "temp", true, true);
    row("folder pattern nested", "temp", "work/temp", false, true);
    row("folder pattern inside name", "temp", "template", false, true);
    row("folder pattern mydocs", "docs", "mydocs/old", false, true);
    row("folder named x.doc", "*.doc", "x.doc", true, true);
    row("*.doc in sub", "*.doc", "sub/a.doc", true, true);
    row("*.doc other file", "*.doc", "sub/a.txt", false, false);
    // Stars.
    row("star crosses slash", "a*z", "a/b/z", true, true);
    row("star alone, empty text", "*", "", true, true);
    row("star matches none", "a*b", "ab", true, true);
    row("stars in order", "a*b*c", "aXbYc", true, true);
    row("stars out of order", "a*b*c", "acb", false, false);
    // "ab" and "ba" would have to share the middle "b" of "aba", so neither whole nor inside
    // matches.
    row("head and tail do not overlap", "ab*ba", "aba", false, false);
    row("head and tail meet", "ab*ba", "abba", true, true);
    row("double star", "a**b", "a/b", true, true);
    // Question mark.
    row("? one char", "?", "a", true, true);
    row("? not empty", "?", "", false, false);
    row("? not two", "?", "ab", false, true);
    row("? matches slash", "a?c", "a/c", true, true);
    row("? inside", "a?c", "xxabcxx", false, true);
    row("?*? needs two", "?*?", "a", false, false);
    row("?*? two", "?*?", "ab", true, true);
    // Sets.
    row("set", "[abc].txt", "b.txt", true, true);
    row("set other case", "[abc].txt", "B.TXT", true, true);
    row("set miss", "[abc].txt", "d.txt", false, false);
    row("range", "[a-c]x", "bx", true, true);
    row("upper range, lower text", "[A-C]x", "bx", true, true);
    row("range miss", "[a-c]x", "dx", false, false);
    row("negated", "[^a-c]x", "dx", true, true);
    row("negated miss", "[^a-c]x", "bx", false, false);
    row("negated miss other case", "[^a-c]x", "Bx", false, false);
    row("negated matches slash", "[^a-c]x", "/x", true, true);
    // A "]" right after "[" is a member of the set, not its end.
    row("] first is literal", "[]]x", "]x", true, true);
    row("] first, other char", "[]]x", "ax", false, false);
    row("negated ] first", "[^]]x", "]x", false, false);
    row("negated ] first, other char", "[^]]x", "ax", true, true);
    row("- last is literal", "[a-]", "-", true, true);
    row("- first is literal", "[-a]", "-", true, true);
    row("- range end", "[a-]", "b", false, false);
    row("set with backslash", "[\\]", "\\", true, true);
    row("set with [", "[[]", "[", true, true);
    row("sets after star", "*[0-9][0-9].log", "x12.log", true, true);
    row("sets after star miss", "*[0-9][0-9].log", "x1a.log", false, false);
    row("non-ASCII range", "[\xC3\xA0-\xC3\xBF]", "\xC3\x84", true, true);
    // Patterns that match nothing.
    row("[] is unclosed", "[]", "[]", false, false);
    row("unclosed [", "a[bc", "a[bc", false, false);
    row("unclosed [ prefix", "a[bc", "ab", false, false);
    row("reversed range", "[z-a]", "z", false, false);
    row("empty pattern", "", "", false, false);
    row("empty pattern, text", "", "abc", false, false);
    // Literal characters.
    row("backslash literal", "a\\b", "a\\b", true, true);
    row("backslash not escape", "a\\b", "ab", false, false);
    // The backslash stays literal, so "\\*" needs a real backslash followed by anything.
    row("backslash before star", "\\*", "\\x", true, true);
    row("backslash before star, no backslash", "\\*", "*", false, false);
    row("dot literal", "a.b", "axb", false, false);
    row("regexp characters literal", "(a+b){2}$^|", "(A+B){2}$^|", true, true);
    row("] alone literal", "a]", "a]", true, true);
    row("case", "README", "readme", true, true);
    row("case non-ASCII",
        "\xC3\x84"
        "BC",
        "\xC3\xA4"
        "bc",
        true, true);
    row("last char other case", "*.BAK", "x.bak", true, true);
    row("last char other case non-ASCII", "*.\xC3\x84", "x.\xC3\xA4", true, true);
    row("last char differs", "*.bak", "x.baj", false, false);
    row("ends with set", "*[B]", "xb", true, true);
    row("ends with ?", "*.?", "x.Z", true, true);
    row("blanks kept", "my file.txt", "my file.txt", true, true);
    row("blanks needed", "my file.txt", "myfile.txt", false, false);
    row("leading blank", " a", "a", false, false);
}

// A one-pattern list, so a match is index 0 and a miss is -1.
void TestWildcardList::match()
{
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(bool, whole);
    QFETCH(bool, inside);

    const WildcardList list(QStringList{pattern});
    QCOMPARE(list.matchWhole(text), whole ? 0 : -1);
    QCOMPARE(list.findInside(text), inside ? 0 : -1);
}

// Random patterns and texts over the characters that matter, against a
// regular expression written from the same pattern.
void TestWildcardList::sameAsRegularExpression()
{
    // The fixed seed 4711 makes all 20000 rounds repeat identically, so a reported failure can be
    // reproduced.
    QRandomGenerator random(4711);
    for (int round = 0; round < 20000; ++round) {
        const QString pattern = randomText(random, u"ab/*?[]^-\\A.", 8);
        const QString text = randomText(random, u"ab/]^-\\AB.", 10);
        const QString rx = toRegularExpression(pattern);
        const WildcardList list(QStringList{pattern});
        // An empty pattern is forced to false because its regular expression would match every
        // text.
        const bool whole = !pattern.isEmpty() && regexMatches(rx, text, true);
        const bool inside = !pattern.isEmpty() && regexMatches(rx, text, false);
        // The message names the pattern and text, since a random case gives no row name.
        if ((list.matchWhole(text) == 0) != whole || (list.findInside(text) == 0) != inside)
            QFAIL(qPrintable(QStringLiteral("pattern \"%1\" text \"%2\"").arg(pattern, text)));
    }
}

void TestWildcardList::listOrderAndSkipping()
{
    // The null and the unclosed patterns are skipped but keep their indexes, so "*.txt" is still
    // index 2.
    WildcardList list(QStringList{QString(), QStringLiteral("[x"), QStringLiteral("*.txt"),
                                  QStringLiteral("a*"), QStringLiteral("a.txt")});
    // "a.txt" fits indexes 2, 3 and 4; the first one wins.
    QCOMPARE(list.matchWhole(u"a.txt"), 2);
    QCOMPARE(list.matchWhole(u"abc"), 3);
    QCOMPARE(list.matchWhole(u"b.doc"), -1);
    QCOMPARE(list.findInside(u"x/a"), 3);
    // Here "[x" is text, and the malformed pattern "[x" does not match even its own text.
    QCOMPARE(list.findInside(u"[x"), -1);

    // Copies keep their patterns when the original is replaced.
    const WildcardList copy = list;
    list.setPatterns(QStringList{QStringLiteral("b*")});
    QCOMPARE(list.matchWhole(u"a.txt"), -1);
    QCOMPARE(list.matchWhole(u"b.doc"), 0);
    QCOMPARE(copy.matchWhole(u"a.txt"), 2);
}

void TestWildcardList::isEmpty_data()
{
    QTest::addColumn<QStringList>("patterns");
    QTest::addColumn<bool>("empty");

    // isEmpty is true only when no usable pattern is left; a blank is a usable pattern.
    QTest::newRow("no patterns") << QStringList() << true;
    QTest::newRow("trailing comma") << QStringList{QString()} << true;
    QTest::newRow("malformed only") << QStringList{QString(), QStringLiteral("[a")} << true;
    QTest::newRow("one usable") << QStringList{QString(), QStringLiteral("a")} << false;
    QTest::newRow("blank") << QStringList{QStringLiteral(" ")} << false;
}

void TestWildcardList::isEmpty()
{
    QFETCH(QStringList, patterns);
    QFETCH(bool, empty);

    const WildcardList list(patterns);
    QCOMPARE(list.isEmpty(), empty);
    // A default-constructed list has no patterns.
    QCOMPARE(WildcardList().isEmpty(), true);
}

void TestWildcardList::thousandsOfPatterns()
{
    QStringList patterns;
    for (int i = 0; i < 5000; ++i)
        patterns << QStringLiteral("dir%1/*.tmp").arg(i) << QStringLiteral("*%1.bak").arg(i);
    const WildcardList list(patterns);
    QCOMPARE(list.matchWhole(u"DIR4999/x.TMP"), 9998);
    // The first pattern that fits is *3.bak.
    QCOMPARE(list.matchWhole(u"sub/file123.bak"), 7);
    // The indexes stop at 4999, so dir5000 has no pattern.
    QCOMPARE(list.matchWhole(u"dir5000/x.tmp"), -1);
    QCOMPARE(list.findInside(u"a/dir12/b.tmp/c"), 24);
}

// Patterns that make a backtracking matcher try every split of the text.
void TestWildcardList::pathologicalPatterns()
{
    // 20000 letters with no "b", so every pattern fails; the test expects this to finish instead
    // of trying every split.
    const QString text(20000, u'a');
    const WildcardList list(QStringList{QStringLiteral("*a*a*a*a*a*a*a*a*a*a*b"),
                                        QStringLiteral("a*a*a*a*a*a*a*a*a*a*?b"),
                                        QStringLiteral("*[a]*[a]*[a]*[a]*[a]*[a]*[b]")});
    QCOMPARE(list.matchWhole(text), -1);
    QCOMPARE(list.findInside(text), -1);
    // Appending "b" lets the first pattern match the whole text.
    QCOMPARE(list.matchWhole(QString(text + u'b')), 0);
}

void TestWildcardList::longText()
{
    // Longer than the inline buffer of the folded text.
    const QString text = QString(3000, u'X') + QStringLiteral("/Deep/File.TXT");
    // The pattern is lowercase and the text mixed case; "x*" must take the 3000 X characters.
    const WildcardList list(QStringList{QStringLiteral("x*/deep/*.txt")});
    QCOMPARE(list.matchWhole(text), 0);
    QCOMPARE(list.findInside(text), 0);
    // chopped(1) drops the final T, so the name no longer ends in ".txt"; matchWhole also takes a
    // QStringView.
    QCOMPARE(list.matchWhole(QStringView(text).chopped(1)), -1);
}

QTEST_GUILESS_MAIN(TestWildcardList)
#include "tst_wildcardlist.moc"
