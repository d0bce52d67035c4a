#include "engine/backupscan.h"
#include "engine/treewalk.h"
#include "filetree.h"
#include "project/projectrecord.h"
#include "project/rulematcher.h"
#include "testsupport.h"

#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QtTest>

// The walk classifies each file from a path folded piece by piece (a
// folder's part once, then each name); it must keep exactly the files the
// rules keep for the whole path as text, whatever bytes the names hold.
namespace {
// The files a scan of `root` keeps, each listed once; false (with a
// warning) when the walk fails or lists a file twice.
bool scanned(const RuleMatcher &rules, const QString &root, QSet<QByteArray> *kept)
{
    PathList list;
    BackupScan scan(rules, &list, nullptr);
    TreeWalk walk(&scan);
    QString error;
    bool missing = false;
    if (!walk.walk(root, &error, &missing)) {
        qWarning("walk failed: %s", qPrintable(error));
        return false;
    }
    for (qsizetype i = 0; i < list.size(); ++i)
        kept->insert(list.at(i).toByteArray());
    if (kept->size() != list.size()) {
        qWarning("a file listed twice");
        return false;
    }
    return true;
}
} // namespace

class TestBackupScan : public QObject
{
    Q_OBJECT
private slots:
    void keepsWhatTheRulesKeep_data();
    void keepsWhatTheRulesKeep();
    void listsBigAndDeepFolders();
};

void TestBackupScan::keepsWhatTheRulesKeep_data()
{
    QTest::addColumn<bool>("folderNest");
    QTest::addColumn<QString>("excludes");
    QTest::addColumn<QString>("excludeFolders");
    QTest::addColumn<QString>("includes");
    QTest::addColumn<QString>("includeFolders");

    // Patterns that end in a plain character, a set, "?" and a star; upper
    // case against lower-case names, non-ASCII letters, and "?" standing for
    // what bytes that are not UTF-8 decode to.
    QTest::newRow("extensions") << true << QStringLiteral("*.BAK,*.tmp,*~,*.\u00C4") << QString()
                                << QStringLiteral("*/KEEP/*") << QString();
    QTest::newRow("sets and ?") << true << QStringLiteral("*[0-9],*.?,x?y,SUB/Q.*,x/*")
                                << QStringLiteral("\u00E9T?") << QString() << QString();
    QTest::newRow("folders by ?") << true << QString() << QStringLiteral("a?b/,?/")
                                  << QStringLiteral("*?z") << QString();
    QTest::newRow("without nesting") << false << QStringLiteral("*.o") << QString()
                                     << QStringLiteral("*.TXT") << QStringLiteral("SUB,?/");
}

void TestBackupScan::keepsWhatTheRulesKeep()
{
    QFETCH(bool, folderNest);
    QFETCH(QString, excludes);
    QFETCH(QString, excludeFolders);
    QFETCH(QString, includes);
    QFETCH(QString, includeFolders);

    TestHome home;
    const QString root = home.path() + QStringLiteral("/root");
    QVERIFY(QDir().mkpath(root));
    // Names that are not UTF-8 are beyond QDir's removal.
    const auto removeTree = qScopeGuard([&root] {
        QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), root});
    });
    const QList<QByteArray> names = {"a.txt",
                                     "a.bak",
                                     "a.BAK",
                                     "b~",
                                     "c.tmp",
                                     "d1",
                                     "e.x",
                                     "xay",
                                     "\xC3\xA4.\xC3\xA4",
                                     "\xC3\x84.\xC3\x84",
                                     "bad\xFF.bak",
                                     "bad\xC3",
                                     "z\xE2\x82z",
                                     "keep/f.txt",
                                     "sub/keep/g.TXT",
                                     "sub/h.o",
                                     "a\xFF"
                                     "b/i.txt",
                                     "a\xC3\xA9"
                                     "b/j.txt",
                                     "\xC3\x89t\xFF/k.txt",
                                     "\xC3\xA9tz/l.txt",
                                     "\xFF/m.txt",
                                     "\xC3\x89/deep/n.bak",
                                     "x/\xFE\xFF/o~",
                                     "SUB/p.o",
                                     "sub/q.tmp"};
    for (const QByteArray &name : names)
        QVERIFY2(makeFile(root, name, "x"), name.constData());

    ProjectRecord record;
    record.RootFolder = root;
    record.rule.FolderNest = folderNest;
    record.rule.Excludes = excludes;
    record.rule.ExcludeFolders = excludeFolders;
    record.rule.Includes = includes;
    record.rule.IncludeFolders = includeFolders;
    record.rebuildLists();
    const RuleMatcher rules(record);
    QSet<QByteArray> kept;
    QVERIFY(scanned(rules, root, &kept));
    QSet<QByteArray> expected;
    for (const QByteArray &name : names) {
        if (rules.status(QString::fromUtf8(name), false) != RuleStatus::Exclude)
            expected.insert(name);
    }
    QVERIFY2(!expected.isEmpty() && expected.size() < names.size(), "rules that split the tree");
    QCOMPARE(kept, expected);
}

// A folder whose entries take many listing calls, and folders deeper than
// the depths whose listing buffers are kept: every file is found once.
void TestBackupScan::listsBigAndDeepFolders()
{
    TestHome home;
    const QString root = home.path() + QStringLiteral("/root");
    QVERIFY(QDir().mkpath(root));
    QSet<QByteArray> made;
    const QByteArray longName(200, 'n');
    for (int i = 0; i < 2000; ++i) {
        const QByteArray name = "big/" + longName + QByteArray::number(i);
        QVERIFY(makeFile(root, name, "x"));
        made.insert(name);
    }
    QByteArray deep;
    for (int depth = 0; depth < 150; ++depth) {
        deep += "d" + QByteArray::number(depth) + '/';
        QVERIFY(makeFile(root, deep + "f", "y"));
        made.insert(deep + "f");
    }

    ProjectRecord record;
    record.RootFolder = root;
    record.rule.FolderNest = true;
    record.rebuildLists();
    QSet<QByteArray> found;
    QVERIFY(scanned(RuleMatcher(record), root, &found));
    QCOMPARE(found, made);
}

QTEST_GUILESS_MAIN(TestBackupScan)
#include "tst_backupscan.moc"
