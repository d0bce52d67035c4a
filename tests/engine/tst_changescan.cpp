#include "engine/changescan.h"
#include "engine/treewalk.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <memory>

// What a differential or incremental run records for the files of its base
// that it does not find: deleted only when the walk saw that they are gone,
// their base entry carried over unchanged when the walk could not look.
class TestChangeScan : public QObject
{
    Q_OBJECT
private slots:
    void unseenIsNotDeleted_data();
    void unseenIsNotDeleted();
};

namespace {

// Keeps every file, as a scan with no rules does.
class EveryFile final : public TreeWalkVisitor
{
public:
    explicit EveryFile(PathList *list) : m_list(list) {}
    void enterFolder(const QByteArray &) override {}
    void leaveFolder() override {}
    void file(const QByteArray &relative, int, const char *) override { m_list->append(relative); }
    void unreadable(const QByteArray &, bool, const QString &) override {}
    void notEntered(const QByteArray &, const QString &) override {}
    void special(const QByteArray &, const QString &) override {}

private:
    PathList *m_list;
};

// Stands between the walk and the change scan and tells it what the file
// system tells a user without the right to read `path` (tests run as root,
// who reads everything): a folder ("…/") cannot be opened, its contents never
// listed; a file cannot be examined; "" is the root folder whose listing
// failed.
class Denied final : public TreeWalkVisitor
{
public:
    Denied(TreeWalkVisitor *next, const QByteArray &path) : m_next(next), m_path(path)
    {
        if (m_path.isEmpty())
            m_next->unreadable(QByteArray(), true, QStringLiteral("Input/output error"));
    }
    void enterFolder(const QByteArray &relative) override
    {
        if (m_depth == 0 && relative == m_path)
            m_next->unreadable(relative, true, QStringLiteral("Permission denied"));
        if (m_depth > 0 || relative == m_path)
            ++m_depth;
        else
            m_next->enterFolder(relative);
    }
    void leaveFolder() override
    {
        if (m_depth > 0)
            --m_depth;
        else
            m_next->leaveFolder();
    }
    void file(const QByteArray &relative, int folderFd, const char *name) override
    {
        if (m_depth > 0 || m_path.isEmpty())
            return;
        if (relative == m_path)
            m_next->unreadable(relative, false, QStringLiteral("Permission denied"));
        else
            m_next->file(relative, folderFd, name);
    }
    void unreadable(const QByteArray &relative, bool isFolder, const QString &reason) override
    {
        m_next->unreadable(relative, isFolder, reason);
    }
    void notEntered(const QByteArray &relative, const QString &reason) override
    {
        if (m_depth == 0)
            m_next->notEntered(relative, reason);
    }
    void special(const QByteArray &relative, const QString &reason) override
    {
        if (m_depth == 0)
            m_next->special(relative, reason);
    }

private:
    TreeWalkVisitor *m_next;
    QByteArray m_path;
    int m_depth = 0;
};

// Walks `root` through the change scan against `base` (null: a full
// backup), with `denied` unreadable when it is given.
BackupManifest scan(const QString &root, const BackupManifest *base, PathList *changed,
                    const QByteArray *denied = nullptr)
{
    PathList all;
    EveryFile files(&all);
    ChangeScan changes(&files, &all, base);
    std::unique_ptr<Denied> blind;
    if (denied != nullptr)
        blind = std::make_unique<Denied>(&changes, *denied);
    TreeWalk walk(blind ? static_cast<TreeWalkVisitor *>(blind.get()) : &changes);
    QString error;
    bool missing = false;
    if (!walk.walk(root, &error, &missing))
        qWarning("%s", qPrintable(error));
    BackupManifest manifest;
    changes.fillManifest(&manifest);
    *changed = changes.takeChanged();
    return manifest;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

void TestChangeScan::unseenIsNotDeleted_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QByteArray>("denied"); // "-": nothing denied
    QTest::addColumn<QStringList>("held");  // "=" entries, held by the base's archive
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("deleted");
    const QStringList all = {"a.txt", "sub/c.txt", "sub/d/e.txt"};
    QTest::newRow("nothing") << "" << QByteArray("-") << all << QStringList() << QStringList();
    QTest::newRow("folder not entered")
        << "" << QByteArray("sub/") << all << QStringList() << QStringList();
    QTest::newRow("folder gone") << "remove sub" << QByteArray("-") << QStringList({"a.txt"})
                                 << QStringList() << QStringList({"sub/c.txt", "sub/d/e.txt"});
    // The folder around the unreadable one was listed: its gone file is gone.
    QTest::newRow("inner folder not entered, a file beside it gone")
        << "remove sub/c.txt" << QByteArray("sub/d/") << QStringList({"a.txt", "sub/d/e.txt"})
        << QStringList() << QStringList({"sub/c.txt"});
    QTest::newRow("file not readable")
        << "" << QByteArray("sub/c.txt") << all << QStringList() << QStringList();
    QTest::newRow("root folder not listed")
        << "" << QByteArray("") << all << QStringList() << QStringList();
    // A link the walk declines (here one to the root folder) holds no file of
    // the backup, as in a full backup.
    QTest::newRow("folder became a link the walk refuses")
        << "link sub" << QByteArray("-") << QStringList({"a.txt"}) << QStringList()
        << QStringList({"sub/c.txt", "sub/d/e.txt"});
    QTest::newRow("folder not entered, and a new file")
        << "new a2.txt" << QByteArray("sub/") << all << QStringList({"a2.txt"}) << QStringList();
}

void TestChangeScan::unseenIsNotDeleted()
{
    QFETCH(QString, change);
    QFETCH(QByteArray, denied);
    QFETCH(QStringList, held);
    QFETCH(QStringList, stored);
    QFETCH(QStringList, deleted);
    QTemporaryDir dir;
    const QString root = dir.path();
    QVERIFY(writeFile(root + QStringLiteral("/a.txt"), "alpha"));
    QVERIFY(writeFile(root + QStringLiteral("/sub/c.txt"), "charlie"));
    QVERIFY(writeFile(root + QStringLiteral("/sub/d/e.txt"), "echo"));
    PathList changed;
    const BackupManifest base = scan(root, nullptr, &changed);
    QCOMPARE(base.entries.size(), 3);
    QCOMPARE(changed.size(), 3);

    if (change == QLatin1String("remove sub")) {
        QVERIFY(QDir(root + QStringLiteral("/sub")).removeRecursively());
    } else if (change == QLatin1String("remove sub/c.txt")) {
        QVERIFY(QFile::remove(root + QStringLiteral("/sub/c.txt")));
    } else if (change == QLatin1String("link sub")) {
        QVERIFY(QDir(root + QStringLiteral("/sub")).removeRecursively());
        QVERIFY(QFile::link(QStringLiteral("."), root + QStringLiteral("/sub")));
    } else if (change == QLatin1String("new a2.txt")) {
        QVERIFY(writeFile(root + QStringLiteral("/a2.txt"), "alpha two"));
    }
    const BackupManifest manifest = scan(root, &base, &changed, denied == "-" ? nullptr : &denied);

    QStringList heldNow;
    QStringList storedNow;
    const auto baseEntries = base.byPath();
    for (const BackupManifest::Entry &entry : manifest.entries) {
        if (entry.stored) {
            storedNow << QString::fromUtf8(entry.path);
            continue;
        }
        heldNow << QString::fromUtf8(entry.path);
        // Exactly the base's entry: the next run compares against it.
        const BackupManifest::Entry *before = baseEntries.value(entry.path);
        QVERIFY(before != nullptr);
        QVERIFY(entry.state == before->state);
        QCOMPARE(entry.crc, before->crc);
    }
    QCOMPARE(sorted(heldNow), held);
    QCOMPARE(sorted(storedNow), stored);
    QStringList listed;
    for (qsizetype i = 0; i < changed.size(); ++i)
        listed << QString::fromUtf8(changed.shared(i));
    QCOMPARE(sorted(listed), stored);
    QStringList deletedNow;
    for (const QByteArray &path : manifest.deleted)
        deletedNow << QString::fromUtf8(path);
    QCOMPARE(deletedNow, deleted);
}

QTEST_GUILESS_MAIN(TestChangeScan)
#include "tst_changescan.moc"
