/*
 * Tests how RuleMatcher sorts a relative path into Normal, Exclude or Include, given the
 * folder-nesting flag and four comma-separated pattern strings of a ProjectRecord rule. The
 * rules() helper fills in those five fields and calls rebuildLists() before the record is passed
 * to the RuleMatcher constructor. ruleStatus_data() lists one row per case: the rule strings, a
 * path, whether that path is a folder, and the expected status as an int. ruleStatus() builds a
 * fresh matcher for each row and compares the result of status(). folderRuleStatusOfFilePart()
 * calls folderStatus() directly on a folder part that ends in "/".
 */
#include "project/projectrecord.h"
#include "project/rulematcher.h"

#include <QTest>

namespace {

// Builds a record whose rule holds exactly the given strings. Every field not named here keeps the
// value a default-constructed ProjectRecord gives it.
ProjectRecord rules(bool folderNest, const QString &excludeFolders, const QString &includeFolders,
                    const QString &excludes, const QString &includes)
{
    ProjectRecord r;
    r.rule.FolderNest = folderNest;
    r.rule.ExcludeFolders = excludeFolders;
    r.rule.IncludeFolders = includeFolders;
    r.rule.Excludes = excludes;
    r.rule.Includes = includes;
    // Called only after all five fields are set, so whatever rebuildLists() derives from the rule
    // sees their final values.
    r.rebuildLists();
    return r;
}

} // namespace

class TestRuleMatcher : public QObject
{
    Q_OBJECT

private slots:
    // Every row gives all eight columns in the order they are added here, so a row that leaves out
    // a value shifts every later one.
    void ruleStatus_data()
    {
        QTest::addColumn<bool>("folderNest");
        QTest::addColumn<QString>("excludeFolders");
        QTest::addColumn<QString>("includeFolders");
        QTest::addColumn<QString>("excludes");
        QTest::addColumn<QString>("includes");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("isDir");
        QTest::addColumn<int>("expected");

        // Short int aliases keep each row readable. The expected column is int, so the enum values
        // are stored as ints and compared as ints with what status() returns.
        const int N = RuleStatus::Normal, E = RuleStatus::Exclude, I = RuleStatus::Include;
        // FolderNest on, no rules: everything is in.
        QTest::newRow("nest, no rules: root file") << true << ""
                                                   << ""
                                                   << ""
                                                   << ""
                                                   << "a.txt" << false << N;
        // A folder at the root with no rules stays Normal when nesting is on.
        QTest::newRow("nest, no rules: folder") << true << ""
                                                << ""
                                                << ""
                                                << ""
                                                << "sub" << true << N;
        // With nesting on, depth alone never excludes a file: "sub/x/a.txt" is two folders down
        // and still Normal.
        QTest::newRow("nest, no rules: deep file") << true << ""
                                                   << ""
                                                   << ""
                                                   << ""
                                                   << "sub/x/a.txt" << false << N;
        // FolderNest off, no rules: only files directly in the root are in.
        QTest::newRow("no nest: root file") << false << ""
                                            << ""
                                            << ""
                                            << ""
                                            << "a.txt" << false << N;
        // With nesting off, a folder under the root is Exclude even though no pattern names it.
        QTest::newRow("no nest: folder") << false << ""
                                         << ""
                                         << ""
                                         << ""
                                         << "sub" << true << E;
        // The file sits in an excluded folder, so it is Exclude too.
        QTest::newRow("no nest: file in folder") << false << ""
                                                 << ""
                                                 << ""
                                                 << ""
                                                 << "sub/a.txt" << false << E;
        // With FolderNest on, an include-folder pattern does not turn a folder
        // that is in anyway into an Include.
        QTest::newRow("nest, include folder, not excluded") << true << "temp"
                                                            << "docs"
                                                            << ""
                                                            << ""
                                                            << "docs" << true << N;
        // "docs" is not under "temp", so the file keeps Normal rather than becoming Include.
        QTest::newRow("nest, include folder, not excluded: file") << true << "temp"
                                                                  << "docs"
                                                                  << ""
                                                                  << ""
                                                                  << "docs/a.txt" << false << N;
        // Include-folder patterns are found anywhere inside the folder path.
        QTest::newRow("include folder: itself") << false << ""
                                                << "docs"
                                                << ""
                                                << ""
                                                << "docs" << true << I;
        QTest::newRow("include folder: its file") << false << ""
                                                  << "docs"
                                                  << ""
                                                  << ""
                                                  << "docs/a.txt" << false << I;
        // "docs" is found inside the folder name "mydocs", not only as a whole name, so
        // "mydocs/old" becomes Include.
        QTest::newRow("include folder: inside a name") << false << ""
                                                       << "docs"
                                                       << ""
                                                       << ""
                                                       << "mydocs/old" << true << I;
        // The folder part "other/" does not contain "docs", so the no-nest Exclude stands.
        QTest::newRow("include folder: other folder") << false << ""
                                                      << "docs"
                                                      << ""
                                                      << ""
                                                      << "other/a.txt" << false << E;
        // Exclude-folder patterns likewise, in any letter case.
        QTest::newRow("exclude folder: itself") << true << "temp"
                                                << ""
                                                << ""
                                                << ""
                                                << "temp" << true << E;
        QTest::newRow("exclude folder: nested") << true << "temp"
                                                << ""
                                                << ""
                                                << ""
                                                << "work/temp" << true << E;
        // "template" contains "temp", so this folder is excluded even though its name is longer
        // than the pattern.
        QTest::newRow("exclude folder: inside a name") << true << "temp"
                                                       << ""
                                                       << ""
                                                       << ""
                                                       << "template" << true << E;
        QTest::newRow("exclude folder: its file") << true << "temp"
                                                  << ""
                                                  << ""
                                                  << ""
                                                  << "temp/a.txt" << false << E;
        // Pattern "TEMP" still finds "Temp" in "work/Temp", so letter case is ignored on both
        // sides.
        QTest::newRow("exclude folder: other letter case") << true << "TEMP"
                                                           << ""
                                                           << ""
                                                           << ""
                                                           << "work/Temp" << true << E;
        // The folder part "work/" has no "temp" in it, so the file stays Normal.
        QTest::newRow("exclude folder: other folder") << true << "temp"
                                                      << ""
                                                      << ""
                                                      << ""
                                                      << "work/a.txt" << false << N;
        // "build" excludes this folder, but "build/keep" is found in its path as well, and the
        // include-folder pattern wins with Include.
        QTest::newRow("exclude folder taken back") << true << "build"
                                                   << "build/keep"
                                                   << ""
                                                   << ""
                                                   << "build/keep" << true << I;
        // A file's folder part "build/keep/" contains "build/keep", so the file is taken back as
        // well.
        QTest::newRow("exclude folder taken back: file") << true << "build"
                                                         << "build/keep"
                                                         << ""
                                                         << ""
                                                         << "build/keep/a.o" << false << I;
        // The folder part "build/" contains "build" but not "build/keep", so only the exclusion
        // applies.
        QTest::newRow("exclude folder not taken back") << true << "build"
                                                       << "build/keep"
                                                       << ""
                                                       << ""
                                                       << "build/a.o" << false << E;
        // File patterns match the whole relative path; "*" crosses "/".
        QTest::newRow("exclude *.bak: root") << true << ""
                                             << ""
                                             << "*.bak"
                                             << ""
                                             << "a.bak" << false << E;
        // File patterns also ignore case: "*.bak" matches "a.BAK", and the leading "*" spans
        // "sub/".
        QTest::newRow("exclude *.bak: other case") << true << ""
                                                   << ""
                                                   << "*.bak"
                                                   << ""
                                                   << "sub/a.BAK" << false << E;
        // The "*" spans "sub/deeper/x", so the extension pattern reaches any depth.
        QTest::newRow("exclude *.bak: deep") << true << ""
                                             << ""
                                             << "*.bak"
                                             << ""
                                             << "sub/deeper/x.bak" << false << E;
        QTest::newRow("exclude *.bak: other file") << true << ""
                                                   << ""
                                                   << "*.bak"
                                                   << ""
                                                   << "a.txt" << false << N;
        QTest::newRow("exclude a.txt: root") << true << ""
                                             << ""
                                             << "a.txt"
                                             << ""
                                             << "a.txt" << false << E;
        // The pattern must cover the whole path, and "a.txt" does not cover "sub/a.txt", so the
        // file stays Normal.
        QTest::newRow("exclude a.txt: not in sub") << true << ""
                                                   << ""
                                                   << "a.txt"
                                                   << ""
                                                   << "sub/a.txt" << false << N;
        // "sub" matches the start, "*" takes "/deeper/x", and ".txt" matches the end.
        QTest::newRow("star crosses folders") << true << ""
                                              << ""
                                              << "sub*.txt"
                                              << ""
                                              << "sub/deeper/x.txt" << false << E;
        QTest::newRow("question mark") << true << ""
                                       << ""
                                       << "a?c"
                                       << ""
                                       << "abc" << false << E;
        // "?" must take exactly one character, and "ac" has none between "a" and "c".
        QTest::newRow("question mark needs a character") << true << ""
                                                         << ""
                                                         << "a?c"
                                                         << ""
                                                         << "ac" << false << N;
        QTest::newRow("set") << true << ""
                             << ""
                             << "file[0-9].txt"
                             << ""
                             << "file5.txt" << false << E;
        // "X" is not in the range 0 to 9, so the set fails and the file stays Normal.
        QTest::newRow("set, no member") << true << ""
                                        << ""
                                        << "file[0-9].txt"
                                        << ""
                                        << "fileX.txt" << false << N;
        // Blanks around a comma-separated pattern are trimmed; blanks inside
        // a pattern stay, and "?" reaches a name that begins with a blank.
        QTest::newRow("blanks around a pattern are trimmed") << true << ""
                                                             << ""
                                                             << " a.txt "
                                                             << ""
                                                             << "a.txt" << false << E;
        // " *.xlsx" is trimmed to "*.xlsx" before matching, so the blank after the comma does no
        // harm.
        QTest::newRow("blank after a comma") << true << ""
                                             << ""
                                             << "*.bak, *.xlsx"
                                             << ""
                                             << "receipts.xlsx" << false << E;
        // The blank inside "my file.txt" is kept, so the pattern needs a blank that "myfile.txt"
        // lacks.
        QTest::newRow("blanks inside a pattern stay") << true << ""
                                                      << ""
                                                      << "my file.txt"
                                                      << ""
                                                      << "myfile.txt" << false << N;
        // The pattern is trimmed to "a.txt", which no longer matches the path " a.txt" with its
        // leading blank.
        QTest::newRow("trimmed pattern misses a leading blank") << true << ""
                                                                << ""
                                                                << " a.txt"
                                                                << ""
                                                                << " a.txt" << false << N;
        // "?" can match the blank itself, so this is how a pattern reaches a name that starts with
        // a blank.
        QTest::newRow("question mark reaches a leading blank") << true << ""
                                                               << ""
                                                               << "?a.txt"
                                                               << ""
                                                               << " a.txt" << false << E;
        // "temp , cache" is split and trimmed into "temp" and "cache", and "cache" matches the
        // folder.
        QTest::newRow("exclude-folder patterns trimmed") << true << "temp , cache"
                                                         << ""
                                                         << ""
                                                         << ""
                                                         << "cache" << true << E;
        // " mail" is trimmed to "mail", and the file's folder part "mail/" contains it.
        QTest::newRow("include-folder patterns trimmed") << false << ""
                                                         << "docs, mail"
                                                         << ""
                                                         << ""
                                                         << "mail/a.txt" << false << I;
        // A tab is trimmed like a space. Under no nest, "sub/a.odt" would be Exclude, but "*.odt"
        // brings it back as Include.
        QTest::newRow("include patterns trimmed") << false << ""
                                                  << ""
                                                  << ""
                                                  << "*.doc,\t*.odt"
                                                  << "sub/a.odt" << false << I;
        // The middle entry " " trims to an empty pattern, which does not match the path " ".
        QTest::newRow("blank pattern is empty") << true << ""
                                                << ""
                                                << "*.bak, ,"
                                                << ""
                                                << " " << false << N;
        // Include patterns take back what was excluded, files and folders.
        QTest::newRow("include *.doc in excluded folder") << false << ""
                                                          << ""
                                                          << ""
                                                          << "*.doc"
                                                          << "sub/a.doc" << false << I;
        // "*.doc" does not match "sub/a.txt", so the no-nest Exclude stands.
        QTest::newRow("include *.doc: other file") << false << ""
                                                   << ""
                                                   << ""
                                                   << "*.doc"
                                                   << "sub/a.txt" << false << E;
        // An include pattern raises only excluded paths: a root file that is Normal anyway stays
        // Normal, not Include.
        QTest::newRow("include *.doc: root file stays normal") << false << ""
                                                               << ""
                                                               << ""
                                                               << "*.doc"
                                                               << "a.doc" << false << N;
        // Include patterns apply to folders too: the root folder "x.doc" is Exclude under no nest,
        // and "*.doc" takes it back.
        QTest::newRow("include *.doc: folder x.doc") << false << ""
                                                     << ""
                                                     << ""
                                                     << "*.doc"
                                                     << "x.doc" << true << I;
        // A file pattern excludes a file even inside a folder that an include-folder pattern
        // brought in.
        QTest::newRow("exclude in included folder") << false << ""
                                                    << "inc"
                                                    << "*.tmp"
                                                    << ""
                                                    << "inc/a.tmp" << false << E;
        // The file matches both "*.tmp" and "*keep*", and the include pattern wins.
        QTest::newRow("include beats exclude") << false << ""
                                               << "inc"
                                               << "*.tmp"
                                               << "*keep*"
                                               << "inc/keep.tmp" << false << I;
        // A file in the included folder that matches neither file pattern takes the folder's
        // Include.
        QTest::newRow("included folder, plain file") << false << ""
                                                     << "inc"
                                                     << "*.tmp"
                                                     << "*keep*"
                                                     << "inc/a.txt" << false << I;
        // Empty patterns, as left by commas, match nothing.
        QTest::newRow("empty exclude patterns") << true << ""
                                                << ""
                                                << ",,"
                                                << ""
                                                << "a.txt" << false << N;
        // The two empty entries after "temp" must not match "work", so the folder stays Normal.
        QTest::newRow("empty exclude-folder pattern") << true << "temp,,"
                                                      << ""
                                                      << ""
                                                      << ""
                                                      << "work" << true << N;
        // An include-folder list holding only empty entries takes nothing back, so "sub" stays
        // Exclude under no nest.
        QTest::newRow("empty include-folder pattern") << false << ""
                                                      << ","
                                                      << ""
                                                      << ""
                                                      << "sub" << true << E;
        // An empty include pattern takes nothing back either, so "sub/a" stays Exclude.
        QTest::newRow("empty include pattern") << false << ""
                                               << ""
                                               << ""
                                               << ","
                                               << "sub/a" << false << E;
        // Only "/" separates folders.
        QTest::newRow("backslash is part of a name") << false << ""
                                                     << ""
                                                     << ""
                                                     << ""
                                                     << "a\\b.txt" << false << N;
        // A backslash in a pattern is an ordinary character and is not an escape, so "a\\b"
        // matches the same text.
        QTest::newRow("backslash matches itself") << true << ""
                                                  << ""
                                                  << "a\\b"
                                                  << ""
                                                  << "a\\b" << false << E;
        // Bad patterns match nothing or themselves, and end.
        QTest::newRow("unclosed set") << true << ""
                                      << ""
                                      << "a[b"
                                      << ""
                                      << "a[b" << false << N;
        // "<", "%" and ">" have no special meaning, so the pattern matches its own text.
        QTest::newRow("angle brackets") << true << ""
                                        << ""
                                        << "<%Y>"
                                        << ""
                                        << "<%Y>" << false << E;
        // The path is 80 "a" characters with no "b", so it cannot match. The row needs the matcher
        // to return Normal instead of trying every way the stars could split the path.
        QTest::newRow("many stars") << true << ""
                                    << ""
                                    << "*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b"
                                    << "" << QString(80, u'a') << false << N;
        QStringList many;
        for (int i = 0; i < 5000; ++i)
            many << QStringLiteral("dir%1/*.x[%2]").arg(i).arg(i % 10);
        // "deep/a.last" matches only "*.last", which is appended after all 5000 others, so a very
        // long list must still find the last entry.
        QTest::newRow("thousands of patterns")
            << true << ""
            << "" << many.join(u',') + QStringLiteral(",*.last") << ""
            << "deep/a.last" << false << E;
    }
    // Each row builds its own matcher from its own record, so no state carries over from one row
    // to the next.
    void ruleStatus()
    {
        QFETCH(bool, folderNest);
        QFETCH(QString, excludeFolders);
        QFETCH(QString, includeFolders);
        QFETCH(QString, excludes);
        QFETCH(QString, includes);
        QFETCH(QString, path);
        QFETCH(bool, isDir);
        QFETCH(int, expected);

        const RuleMatcher matcher(
            rules(folderNest, excludeFolders, includeFolders, excludes, includes));
        // status() is compared as an int against the stored enum value.
        QCOMPARE(matcher.status(path, isDir), expected);
    }

    void folderRuleStatusOfFilePart()
    {
        // The folder part of a file path keeps its trailing "/", so a pattern
        // ending in "/" finds the folder of a file but not the folder itself.
        const RuleMatcher matcher(
            rules(true, QStringLiteral("temp/"), QString(), QString(), QString()));
        // "work/temp/" contains "temp/", so folderStatus() excludes it.
        QCOMPARE(matcher.folderStatus(u"work/temp/"), int(RuleStatus::Exclude));
        // status() hands on the folder part "work/temp/" with its slash, so the file is excluded
        // through the folder rule.
        QCOMPARE(matcher.status(u"work/temp/a.txt", false), int(RuleStatus::Exclude));
        // The folder path itself has no trailing slash, so "temp/" is not found in "work/temp" and
        // it stays Normal.
        QCOMPARE(matcher.status(u"work/temp", true), int(RuleStatus::Normal));
    }
};

// Runs the tests without a GUI application object. The moc include is needed because a Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestRuleMatcher)
#include "tst_rulematcher.moc"
