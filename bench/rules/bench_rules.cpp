// Classifies 100,000 relative file paths against four rule lists of 25
// patterns each through VProject::ruleStatus, and compares the rate with the
// straightforward approach of building a case-insensitive regular expression
// for every pattern and path. Prints paths per second and their ratio.

#include "project/commalist.h"
#include "project/vproject.h"
#include "settings/vsettings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kPaths = 100000;
constexpr int kNaivePaths = 5000; // the slow side is measured on a sample
// Each rate is the best of this many runs.
constexpr int kRounds = 3;

// The naive check matches folder patterns anywhere in the folder part, so "temp" also hits
// "tempo/" and "src/temp/".
const QStringList kExcludeFolders = {
    "temp",         "cache",       "build*",   "obj",           ".git",
    "node_modules", "dist",        "out/",     "tmp?",          "[Bb]ackup",
    "logs",         "*old*",       "target",   "bin/Debug",     "bin/Release",
    "__pycache__",  ".svn",        "coverage", "vendor/*/test", "packages",
    "Intermediate", "DerivedData", ".idea",    ".vs",           "artifacts"};
// Include folder patterns are checked only for folders that an exclude folder pattern already hit,
// and they turn such a folder to included.
const QStringList kIncludeFolders = {"build/keep",
                                     "cache/keep*",
                                     "temp/important",
                                     "logs/audit",
                                     "dist/release",
                                     "obj/shared",
                                     "*old*/docs",
                                     "target/site",
                                     "packages/own",
                                     "backup/current",
                                     "coverage/html",
                                     ".git/hooks",
                                     "out/final",
                                     "bin/Release/app",
                                     "vendor/lib/test/data",
                                     "tmp1/save",
                                     "archive/keep",
                                     "Intermediate/pch",
                                     ".idea/codeStyles",
                                     "artifacts/signed",
                                     "node_modules/own",
                                     "DerivedData/Logs",
                                     "__pycache__/keep",
                                     ".svn/pristine",
                                     "tempo"};
// In the naive check, file patterns must match the whole relative path, so "*.o" hits "src/x.o",
// but "Thumbs.db" only hits a file at the root.
const QStringList kExcludes = {"*.bak",  "*.tmp",        "*.o",     "*.obj",     "*.pyc",
                               "*~",     "*.swp",        "*.log",   "Thumbs.db", "*.class",
                               "*.[oa]", "*desktop.ini", "*.cache", "*.pdb",     "*.ilk",
                               "*.ncb",  "*.suo",        "*.user",  "*.aps",     "*.sdf",
                               "*.ipch", "*core.[0-9]*", "*.dmp",   "*.lock",    "*.part"};
const QStringList kIncludes = {
    "*keep*",      "*.bak.keep",  "important/*", "*.log.1",   "*/audit/*.log",
    "*.lock.json", "*release*.o", "docs/*.tmp",  "*/save/*",  "*.user.md",
    "*.pdb.txt",   "src/*.cache", "*readme*",    "*license*", "*.obj.keep",
    "*/final/*",   "*.part1",     "*/html/*",    "*.swp.md",  "*.class.txt",
    "*.dmp.keep",  "*.ipch.md",   "*.aps.txt",   "*signed*",  "*.sdf.md"};

// Several folder names, file names and extensions below also occur in the patterns above, such as
// "temp", "build", "keep", ".bak" and ".log".
const QStringList kFolders = {
    "src",     "lib",  "docs",    "temp",         "build",  "cache", "obj",   "keep",    "logs",
    "old",     "test", "vendor",  "dist",         "Backup", "tmp1",  "out",   "release", "audit",
    "archive", "data", "include", "node_modules", "assets", "save",  "images"};
const QStringList kNames = {"main",   "util", "readme",  "index", "core",   "notes",  "app",
                            "report", "keep", "license", "data",  "config", "module", "x"};
const QStringList kExtensions = {".cpp",  ".h",   ".txt", ".bak", ".o",   ".log", ".md", ".tmp",
                                 ".json", ".pyc", ".a",   ".obj", ".doc", ".pdb", "~",   ""};

QStringList makePaths(int count)
{
    // A fixed seed gives the same paths on every run, so rates from different runs compare.
    QRandomGenerator random(20261206);
    QStringList paths;
    paths.reserve(count);
    for (int i = 0; i < count; ++i) {
        QString path;
        // Each path has zero to five folders, then a name, a number from 0 to 99 and an extension,
        // which may be empty: "docs/temp/notes42.tmp" or "x7".
        const int depth = random.bounded(6);
        for (int d = 0; d < depth; ++d)
            path += kFolders.at(random.bounded(kFolders.size())) + u'/';
        path += kNames.at(random.bounded(kNames.size())) + QString::number(random.bounded(100)) +
                kExtensions.at(random.bounded(kExtensions.size()));
        paths << path;
    }
    return paths;
}

// The wildcard pattern as a regular expression: "*" any run, "?" one
// character, "[...]" a set ("!" or "^" negates), everything else literal.
// Empty when the pattern cannot be converted (an unclosed set).
QString wildcardToRegex(const QString &pattern)
{
    QString re;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == u'*') {
            re += QStringLiteral(".*");
        } else if (c == u'?') {
            re += u'.';
        } else if (c == u'[') {
            qsizetype j = i + 1;
            QString set = QStringLiteral("[");
            if (j < pattern.size() && (pattern.at(j) == u'!' || pattern.at(j) == u'^')) {
                set += u'^';
                ++j;
            }
            const qsizetype first = j;
            // A "]" right after "[" or after the negation mark is a member, not the end: "[]a]"
            // matches "]" or "a".
            while (j < pattern.size() && (pattern.at(j) != u']' || j == first)) {
                // Backslash and "[" are escaped inside the set so they stay literal in the regular
                // expression.
                if (pattern.at(j) == u'\\' || pattern.at(j) == u'[')
                    set += u'\\';
                set += pattern.at(j++);
            }
            // An unclosed set such as "[abc" makes the whole pattern unusable, reported as an
            // empty string.
            if (j >= pattern.size())
                return QString();
            re += set + u']';
            // The loop's increment then steps past the closing "]".
            i = j;
        } else {
            // Other characters are escaped one at a time, so "*.bak" becomes ".*\.bak", and its
            // dot matches only a dot.
            re += QRegularExpression::escape(QString(c));
        }
    }
    return re;
}

bool regexMatches(const QString &pattern, const QString &text, bool whole)
{
    if (pattern.isEmpty())
        return false;
    const QString re = wildcardToRegex(pattern);
    if (re.isEmpty())
        return false;
    // A whole match is anchored at both ends; otherwise a match anywhere in the text counts. The
    // expression is built anew on every call, and that cost is what this side measures.
    const QRegularExpression expression(whole ? QRegularExpression::anchoredPattern(re) : re,
                                        QRegularExpression::CaseInsensitiveOption);
    return expression.match(text).hasMatch();
}

bool anyMatches(const QStringList &patterns, const QString &text, bool whole)
{
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const QString &p) { return regexMatches(p, text, whole); });
}

// The same classification as VProject::ruleStatus for files (FolderNest on),
// with a regular expression built for every pattern and path.
int naiveStatus(const QString &path)
{
    int result = 0;
    // The folder part keeps its trailing slash, so "a/b/c.txt" gives "a/b/". A path without a
    // slash gives an empty folder, which skips the folder rules.
    const QString folder = path.left(path.lastIndexOf(u'/') + 1);
    if (!folder.isEmpty()) {
        // Statuses are 0 normal, 1 excluded and 2 included, as the counts in main print them.
        result = anyMatches(kExcludeFolders, folder, false) ? 1 : 0;
        if (result == 1 && anyMatches(kIncludeFolders, folder, false))
            result = 2;
    }
    // A folder include can still be overridden by a file exclude, and that by a file include.
    // "build/keep/x.bak" goes 1 by "build*", 2 by "build/keep", 1 by "*.bak" and 2 by "*keep*".
    if (result != 1 && anyMatches(kExcludes, path, true))
        result = 1;
    if (result == 1 && anyMatches(kIncludes, path, true))
        result = 2;
    return result;
}

// Best of kRounds runs of `work`, in paths per second.
template <typename Work> double rate(int paths, Work work)
{
    qint64 best = -1;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        work();
        const qint64 ns = timer.nsecsElapsed();
        if (best < 0 || ns < best)
            best = ns;
    }
    // For example, 100000 paths in 50 ms give 2,000,000 paths per second. The nanoseconds are held
    // at 1 or more so the division is never by zero.
    return paths * 1e9 / double(std::max<qint64>(best, 1));
}

} // namespace

int main(int argc, char **argv)
{
    // Keep the program's settings and data folders away from the user's own.
    QTemporaryDir home;
    // The variables are set before the application object exists, and QTemporaryDir removes the
    // folder when main returns.
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/config")));
    QCoreApplication app(argc, argv);

    VSettings *settings = VSettings::instance(home.path() + QStringLiteral("/Vaultwise.ini"));
    settings->data().loadPrevProject = false;
    VProject project(QString(), settings);
    ProjectRecord record = project.record();
    record.RootFolder = home.path() + QStringLiteral("/root");
    // FolderNest on is the setting naiveStatus reproduces.
    record.rule.FolderNest = true;
    record.rule.ExcludeFolders = CommaList::join(kExcludeFolders);
    record.rule.IncludeFolders = CommaList::join(kIncludeFolders);
    record.rule.Excludes = CommaList::join(kExcludes);
    record.rule.Includes = CommaList::join(kIncludes);
    project.setRecord(record);

    const QStringList paths = makePaths(kPaths);
    // The entries do not exist: every one is a file. Their information is
    // gathered before timing, as the backup scan has it from its walk.
    QVector<QFileInfo> infos;
    infos.reserve(kPaths);
    for (const QString &path : paths) {
        infos.append(QFileInfo(record.RootFolder + u'/' + path));
        // isDir() makes QFileInfo fetch and cache the file's status now, so the timed loop does
        // not pay for it.
        infos.last().isDir();
    }

    QVector<int> statuses(kPaths);
    // The statuses from this timed run also serve as the reference for the naive side.
    const double compiled = rate(kPaths, [&] {
        for (int i = 0; i < kPaths; ++i)
            statuses[i] = project.ruleStatus(paths.at(i), infos.at(i));
    });
    int mismatches = 0;
    // The naive side runs on the first 5000 paths only, but both rates are per path, so they
    // compare. mismatches is reset each round, so the count is that of one full pass.
    const double naive = rate(kNaivePaths, [&] {
        mismatches = 0;
        for (int i = 0; i < kNaivePaths; ++i)
            mismatches += naiveStatus(paths.at(i)) != statuses.at(i);
    });

    int counts[3] = {0, 0, 0};
    // Each status indexes the array directly, which relies on every status being 0, 1 or 2.
    for (const int s : statuses)
        ++counts[s];
    std::printf("rule matching: %d relative paths, 4 lists of 25 patterns, FolderNest on\n",
                kPaths);
    std::printf("  compiled lists (VProject::ruleStatus):  %12.0f paths/s\n", compiled);
    std::printf("  regular expression per pattern and path: %11.0f paths/s (sample of %d)\n", naive,
                kNaivePaths);
    std::printf("  ratio compiled / per-path expressions:   %11.1f x\n", compiled / naive);
    std::printf("  statuses: normal %d, exclude %d, include %d; %d of the sample differ\n",
                counts[0], counts[1], counts[2], mismatches);
    delete settings;
    // Any difference between the two classifications makes the exit status 1.
    return mismatches == 0 ? 0 : 1;
}
