#include "engine/backupmanifest.h"
#include "filetree.h"
#include "project/projectrecord.h"
#include "testsupport.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Differential and incremental backups of the real program (-b), read back
// with unzip and bsdtar: each archive holds exactly the files that changed
// and the run's manifest.
class TestIncrementalBackup : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void changeCases_data();
    void changeCases();
    void chainOfIncrementals();
    void differentialsGrowFromTheFull();
    void userFileAtTheManifestPath();
    void unverifiedBaseMakesTheNextFull();
    void retentionKeepsChainsWhole();
    void restoreAsOfEachRun_data();
    void restoreAsOfEachRun();
    void restoreAsOfRunWithAMissingArchive_data();
    void restoreAsOfRunWithAMissingArchive();
    void unreadableFolderKeepsItsFiles();

private:
    // Full, then three incremental backups with edits, appends, a delete,
    // a rename, new files and a user file holding an old manifest's text;
    // m_trees gets the tree (path to content) as each run saw it.
    void makeChain(bool encrypted);
    QStringList restoreArguments(const QString &archive, const QString &into) const;
    void writeProject(const QByteArray &archive);
    // Runs -bDaily (as m_user when one is set), expecting `exitCode`, and
    // returns the new archive's path.
    QString backup(int exitCode = 0);
    QString root(const QString &name) const { return m_root + QLatin1Char('/') + name; }

    TestHome *m_home = nullptr;
    QString m_root;
    QString m_backup;
    QStringList m_archives;
    QList<QMap<QByteArray, QByteArray>> m_trees;
    bool m_encrypted = false;
    QString m_user;
    ProgramRun m_lastRun;
};

namespace {

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

QByteArray output(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QByteArray("failed: ") + process.readAllStandardError();
    return process.readAllStandardOutput();
}

QStringList lines(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The entry names as unzip lists them, and as bsdtar does.
QStringList unzipNames(const QString &archive)
{
    return sorted(lines(output(QStringLiteral("unzip"), {QStringLiteral("-Z1"), archive})));
}

QStringList bsdtarNames(const QString &archive)
{
    return sorted(lines(output(QStringLiteral("bsdtar"), {QStringLiteral("-tf"), archive})));
}

QByteArray entry(const QString &archive, const QString &name)
{
    return output(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, name});
}

BackupManifest manifestOf(const QString &archive, const QString &name = ".vaultwise/manifest")
{
    BackupManifest manifest;
    QString error;
    const QByteArray text = entry(archive, name);
    if (!BackupManifest::parse(text, &manifest, &error))
        qWarning("%s: %s", qPrintable(archive), qPrintable(error));
    return manifest;
}

QStringList storedPaths(const BackupManifest &manifest)
{
    QStringList paths;
    for (const BackupManifest::Entry &e : manifest.entries) {
        if (e.stored)
            paths << QString::fromUtf8(e.path);
    }
    return sorted(paths);
}

QStringList deletedPaths(const BackupManifest &manifest)
{
    QStringList paths;
    for (const QByteArray &path : manifest.deleted)
        paths << QString::fromUtf8(path);
    return sorted(paths);
}

struct stat statusOf(const QString &path)
{
    struct stat info = {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info;
}

// Gives `path` the access and modification times of `info`, to the
// nanosecond.
bool setTimes(const QString &path, const struct stat &info)
{
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// The files below `folder` by path, with their bytes; backup files (*.bak)
// are left out as the project's rules leave them out.
QMap<QByteArray, QByteArray> contents(const QString &folder)
{
    QMap<QByteArray, QByteArray> files;
    const Tree tree = collectTree(folder);
    for (auto it = tree.begin(); it != tree.end(); ++it) {
        if (!it.key().endsWith(".bak"))
            files.insert(it.key(), it.value().content);
    }
    return files;
}

const QByteArray kPassword = "chain of secrets";

} // namespace

void TestIncrementalBackup::init()
{
    m_home = new TestHome;
    m_root = m_home->path() + QStringLiteral("/data");
    m_backup = m_home->path() + QStringLiteral("/backup");
    m_archives.clear();
    QVERIFY(writeFile(root("a.txt"), "alpha alpha"));
    QVERIFY(writeFile(root("b.txt"), "bravo"));
    QVERIFY(writeFile(root("sub/c.txt"), "charlie charlie"));
    QVERIFY(writeFile(root("sub/skip.bak"), "left out by the rules"));
    QVERIFY(QDir().mkpath(m_backup));
    QVERIFY(writeFile(m_home->dataFolder() + QStringLiteral("/Vaultwise.ini"),
                      "[Option]\nLanguage=1\nLoadPrevProject=false\n"));
}

void TestIncrementalBackup::cleanup()
{
    // Folders a test made unreadable must be removable again.
    QProcess::execute(QStringLiteral("chmod"),
                      {QStringLiteral("-R"), QStringLiteral("u+rwx"), m_home->path()});
    m_user.clear();
    delete m_home;
    m_home = nullptr;
}

void TestIncrementalBackup::writeProject(const QByteArray &archive)
{
    const QByteArray text =
        "[Project]\nTitle=Daily\n[Root]\nRootFolder=" + QFile::encodeName(m_root) +
        "\n[Write]\nBackupFolder=" + QFile::encodeName(m_backup) +
        "\n[Naming]\nPattern=Daily<%n%T>\nCounter=5\n[Rule]\n"
        "FolderNest=true\nExcludes=*.bak\n[Archive]\n" +
        archive;
    QVERIFY(writeFile(m_home->dataFolder() + QStringLiteral("/Projects/Daily.vwp"), text));
}

QString TestIncrementalBackup::backup(int exitCode)
{
    const QStringList before = QDir(m_backup).entryList(QDir::Files);
    const QStringList arguments = {QStringLiteral("-bDaily")};
    m_lastRun = m_user.isEmpty() ? runProgramWithoutDisplay(arguments)
                                 : runProgramAsUser(m_user, arguments);
    if (m_lastRun.exitCode != exitCode) {
        qWarning("exit %d: %s", m_lastRun.exitCode, m_lastRun.errors.constData());
        return QString();
    }
    QStringList now = QDir(m_backup).entryList(QDir::Files);
    for (const QString &name : before)
        now.removeOne(name);
    if (now.size() != 1)
        return QString();
    m_archives << m_backup + QLatin1Char('/') + now.first();
    return m_archives.last();
}

void TestIncrementalBackup::changeCases_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("deleted");
    QTest::newRow("nothing") << "nothing" << QStringList() << QStringList();
    QTest::newRow("edit") << "edit" << QStringList({"a.txt"}) << QStringList();
    QTest::newRow("append") << "append" << QStringList({"b.txt"}) << QStringList();
    QTest::newRow("truncate") << "truncate" << QStringList({"sub/c.txt"}) << QStringList();
    QTest::newRow("touch only") << "touch" << QStringList({"a.txt"}) << QStringList();
    QTest::newRow("move in with an old time")
        << "move in" << QStringList({"sub/moved.txt"}) << QStringList();
    QTest::newRow("rename") << "rename" << QStringList({"b2.txt"}) << QStringList({"b.txt"});
    QTest::newRow("delete") << "delete" << QStringList() << QStringList({"sub/c.txt"});
    QTest::newRow("same-size same-time replacement")
        << "replace" << QStringList({"a.txt"}) << QStringList();
    QTest::newRow("same-size same-time rewrite in place")
        << "rewrite" << QStringList({"a.txt"}) << QStringList();
    QTest::newRow("permission change only") << "chmod" << QStringList({"a.txt"}) << QStringList();
}

void TestIncrementalBackup::changeCases()
{
    QFETCH(QString, change);
    QFETCH(QStringList, stored);
    QFETCH(QStringList, deleted);
    writeProject("BackupType=Incremental\n");
    const QString full = backup();
    QVERIFY(!full.isEmpty());
    QCOMPARE(QFileInfo(full).fileName(), QStringLiteral("Daily05F.zip"));
    QCOMPARE(unzipNames(full), QStringList({".vaultwise/manifest", "a.txt", "b.txt", "sub/c.txt"}));

    const QString a = root("a.txt");
    const struct stat before = statusOf(a);
    if (change == QLatin1String("edit")) {
        QVERIFY(writeFile(a, "ALPHA alpha"));
    } else if (change == QLatin1String("append")) {
        QVERIFY(writeFile(root("b.txt"), "bravo bravo"));
    } else if (change == QLatin1String("truncate")) {
        QVERIFY(QFile::resize(root("sub/c.txt"), 3));
    } else if (change == QLatin1String("touch")) {
        struct stat later = before;
        later.st_mtim.tv_sec += 1;
        QVERIFY(setTimes(a, later));
    } else if (change == QLatin1String("move in")) {
        const QString outside = m_home->path() + QStringLiteral("/moved.txt");
        QVERIFY(writeFile(outside, "an old file"));
        struct stat old = statusOf(outside);
        old.st_mtim = {978307200, 0}; // 2001
        QVERIFY(setTimes(outside, old));
        QVERIFY(QFile::rename(outside, root("sub/moved.txt")));
    } else if (change == QLatin1String("rename")) {
        QVERIFY(QFile::rename(root("b.txt"), root("b2.txt")));
    } else if (change == QLatin1String("delete")) {
        QVERIFY(QFile::remove(root("sub/c.txt")));
    } else if (change == QLatin1String("replace")) {
        // Another file of the same size with the same times takes the name.
        const QString other = root("other.tmp");
        QVERIFY(writeFile(other, "OMEGA omega"));
        QVERIFY(setTimes(other, before));
        QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(a).constData()) ==
                0);
    } else if (change == QLatin1String("rewrite")) {
        // The content is written over in place and the time put back.
        QVERIFY(writeFile(a, "OMEGA omega"));
        QVERIFY(setTimes(a, before));
    } else if (change == QLatin1String("chmod")) {
        QVERIFY(QFile::setPermissions(a, QFile::ReadOwner | QFile::WriteOwner));
    }
    if (change == QLatin1String("replace") || change == QLatin1String("rewrite")) {
        // What a comparison by size and modification time alone would miss.
        const struct stat after = statusOf(a);
        QCOMPARE(after.st_size, before.st_size);
        QCOMPARE(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    }

    const QString incremental = backup();
    QVERIFY(!incremental.isEmpty());
    QCOMPARE(QFileInfo(incremental).fileName(), QStringLiteral("Daily06I.zip"));
    QStringList expected = stored;
    expected << QStringLiteral(".vaultwise/manifest");
    expected.sort();
    QCOMPARE(unzipNames(incremental), expected);
    QCOMPARE(bsdtarNames(incremental), expected);
    for (const QString &name : stored)
        QCOMPARE(entry(incremental, name), readFile(root(name)));

    const BackupManifest base = manifestOf(full);
    const BackupManifest manifest = manifestOf(incremental);
    QCOMPARE(manifest.type, BackupManifest::Type::Incremental);
    QCOMPARE(manifest.baseId, base.id);
    QVERIFY(!manifest.id.isEmpty() && manifest.id != base.id);
    QCOMPARE(storedPaths(manifest), stored);
    QCOMPARE(deletedPaths(manifest), deleted);
    // Every file of the tree is in the manifest, stored here or not.
    QStringList tree;
    for (const BackupManifest::Entry &e : manifest.entries)
        tree << QString::fromUtf8(e.path);
    QStringList files = {"a.txt", "b.txt", "sub/c.txt"};
    for (const QString &gone : deleted)
        files.removeOne(gone);
    for (const QString &added : stored) {
        if (!files.contains(added))
            files << added;
    }
    QCOMPARE(sorted(tree), sorted(files));
}

void TestIncrementalBackup::chainOfIncrementals()
{
    writeProject("BackupType=Incremental\n");
    QVERIFY(!backup().isEmpty());
    const QList<QStringList> steps = {{"a.txt"}, {"b.txt", "sub/new.txt"}, {"sub/c.txt"}};
    for (const QStringList &changed : steps) {
        for (const QString &name : changed)
            QVERIFY(writeFile(root(name), "changed at step " + name.toUtf8() +
                                              QByteArray::number(m_archives.size())));
        QVERIFY(!backup().isEmpty());
        QStringList expected = changed;
        expected << QStringLiteral(".vaultwise/manifest");
        QCOMPARE(unzipNames(m_archives.last()), sorted(expected));
        QCOMPARE(bsdtarNames(m_archives.last()), sorted(expected));
        for (const QString &name : changed)
            QCOMPARE(entry(m_archives.last(), name), readFile(root(name)));
    }
    // Each manifest builds on the one before; the chain starts with a full one.
    QStringList types;
    QByteArray previous;
    for (const QString &archive : m_archives) {
        const BackupManifest manifest = manifestOf(archive);
        types << BackupManifest::typeLetter(manifest.type);
        QCOMPARE(manifest.baseId, previous);
        previous = manifest.id;
    }
    QCOMPARE(types, QStringList({"F", "I", "I", "I"}));
    // Restoring an archive of the chain writes its files, not its manifest.
    const QString into = m_home->path() + QStringLiteral("/restored");
    QCOMPARE(runProgramWithoutDisplay(
                 {QStringLiteral("--restore"), m_archives.last(), QStringLiteral("--to"), into})
                 .exitCode,
             0);
    QCOMPARE(readFile(into + QStringLiteral("/sub/c.txt")), readFile(root("sub/c.txt")));
    QVERIFY(!QFileInfo::exists(into + QStringLiteral("/.vaultwise")));
    // The history counts the files of the tree, not the manifest.
    const ProgramRun history = runProgramWithoutDisplay(
        {QStringLiteral("--history"), QStringLiteral("--json"), QStringLiteral("Daily")});
    QCOMPARE(history.exitCode, 0);
    const QList<QByteArray> rows = history.output.trimmed().split('\n');
    QCOMPARE(rows.size(), 4);
    const QList<int> files = {1, 2, 1, 3}; // newest first
    const QStringList letters = {"I", "I", "I", "F"};
    for (int i = 0; i < 4; ++i) {
        const QJsonObject run = QJsonDocument::fromJson(rows.at(i)).object();
        QCOMPARE(run.value(QStringLiteral("files")).toInt(), files.at(i));
        QCOMPARE(run.value(QStringLiteral("type")).toString(), letters.at(i));
    }
}

void TestIncrementalBackup::differentialsGrowFromTheFull()
{
    writeProject("BackupType=Differential\n");
    QVERIFY(!backup().isEmpty());
    QVERIFY(writeFile(root("a.txt"), "first change"));
    QVERIFY(!backup().isEmpty());
    QVERIFY(QFile::remove(root("b.txt")));
    QVERIFY(writeFile(root("sub/c.txt"), "second change"));
    QVERIFY(!backup().isEmpty());
    QCOMPARE(QFileInfo(m_archives.at(2)).fileName(), QStringLiteral("Daily07D.zip"));
    QCOMPARE(unzipNames(m_archives.at(1)), QStringList({".vaultwise/manifest", "a.txt"}));
    // Since the full backup: both changes, and the deletion.
    QCOMPARE(unzipNames(m_archives.at(2)),
             QStringList({".vaultwise/manifest", "a.txt", "sub/c.txt"}));
    const BackupManifest full = manifestOf(m_archives.at(0));
    const BackupManifest second = manifestOf(m_archives.at(2));
    QCOMPARE(second.type, BackupManifest::Type::Differential);
    QCOMPARE(second.baseId, full.id);
    QCOMPARE(deletedPaths(second), QStringList({"b.txt"}));
}

void TestIncrementalBackup::userFileAtTheManifestPath()
{
    writeProject("BackupType=Incremental\n");
    // Hidden names are only backed up with system files included.
    QVERIFY(writeFile(m_home->dataFolder() + QStringLiteral("/Projects/Daily.vwp"),
                      readFile(m_home->dataFolder() + QStringLiteral("/Projects/Daily.vwp"))
                          .replace("[Rule]\n", "[Rule]\nIncludeSystems=true\n")));
    QVERIFY(writeFile(root(".vaultwise/manifest"), "my own notes"));
    const QString full = backup();
    QVERIFY(!full.isEmpty());
    QCOMPARE(unzipNames(full), QStringList({".vaultwise/manifest", ".vaultwise/manifest-2", "a.txt",
                                            "b.txt", "sub/c.txt"}));
    QCOMPARE(entry(full, QStringLiteral(".vaultwise/manifest")), QByteArray("my own notes"));
    QVERIFY(BackupManifest::isManifest(entry(full, QStringLiteral(".vaultwise/manifest-2"))));
    QVERIFY(manifestOf(full, QStringLiteral(".vaultwise/manifest-2"))
                .byPath()
                .contains(".vaultwise/manifest"));
    // Restored, the archive gives the user's file back, never the manifest.
    const QString into = m_home->path() + QStringLiteral("/restored");
    const ProgramRun restore =
        runProgramWithoutDisplay({QStringLiteral("--restore"), full, QStringLiteral("--to"), into});
    QCOMPARE(restore.exitCode, 0);
    QCOMPARE(readFile(into + QStringLiteral("/.vaultwise/manifest")), QByteArray("my own notes"));
    QVERIFY(!QFileInfo::exists(into + QStringLiteral("/.vaultwise/manifest-2")));
    QCOMPARE(readFile(into + QStringLiteral("/sub/c.txt")), QByteArray("charlie charlie"));
    // The user's file unchanged: the next archive holds only the manifest,
    // still under the free name.
    const QString next = backup();
    QCOMPARE(unzipNames(next), QStringList({".vaultwise/manifest-2"}));
}

void TestIncrementalBackup::unverifiedBaseMakesTheNextFull()
{
    writeProject("BackupType=Incremental\nVerify=false\n");
    QVERIFY(!backup().isEmpty());
    QVERIFY(!backup().isEmpty());
    QCOMPARE(QFileInfo(m_archives.at(1)).fileName(), QStringLiteral("Daily06F.zip"));
    QCOMPARE(unzipNames(m_archives.at(1)),
             QStringList({".vaultwise/manifest", "a.txt", "b.txt", "sub/c.txt"}));
}

// Keeping one archive keeps the chain it builds on; a forced full backup
// lets the old chain go.
void TestIncrementalBackup::retentionKeepsChainsWhole()
{
    writeProject("BackupType=Incremental\nFullEvery=3\n[Retention]\nKeepLast=1\n");
    for (int run = 0; run < 3; ++run) {
        QVERIFY(writeFile(root("a.txt"), "version " + QByteArray::number(run)));
        QVERIFY(!backup().isEmpty());
    }
    QCOMPARE(QDir(m_backup).entryList(QDir::Files),
             QStringList({"Daily05F.zip", "Daily06I.zip", "Daily07I.zip"}));
    QVERIFY(writeFile(root("b.txt"), "changed"));
    QVERIFY(!backup().isEmpty());
    QCOMPARE(QDir(m_backup).entryList(QDir::Files), QStringList({"Daily08F.zip"}));
    QVERIFY(writeFile(root("b.txt"), "changed again"));
    QVERIFY(!backup().isEmpty());
    QCOMPARE(QDir(m_backup).entryList(QDir::Files), QStringList({"Daily08F.zip", "Daily09I.zip"}));
    QCOMPARE(unzipNames(m_backup + QStringLiteral("/Daily09I.zip")),
             QStringList({".vaultwise/manifest", "b.txt"}));
}

void TestIncrementalBackup::makeChain(bool encrypted)
{
    m_encrypted = encrypted;
    m_trees.clear();
    QVERIFY(m_home->saveProject(QStringLiteral("Daily.vwp"), [&](ProjectRecord &record) {
        record.info.Title = QStringLiteral("Daily");
        record.RootFolder = m_root;
        record.BackupFolder = m_backup;
        record.naming.Pattern = QStringLiteral("Daily<%n%T>");
        record.naming.Counter = 5;
        record.rule.FolderNest = true;
        record.rule.IncludeSystems = true;
        record.rule.Excludes = QStringLiteral("*.bak");
        record.archive.Type = ArchiveRecord::BackupType::Incremental;
        if (encrypted) {
            record.archive.Encryption = true;
            record.archive.EncryptionMethod = ArchiveRecord::Cipher::Aes256;
            record.archive.Password = QString::fromUtf8(kPassword);
        }
    }));
    // Held by the full backup up to the last run.
    QVERIFY(writeFile(root("keep.txt"), "kept from the start"));
    const auto run = [this] {
        m_trees << contents(m_root);
        return !backup().isEmpty();
    };
    QVERIFY(run());
    // 1: an edit, an append, new files (one left alone from now on).
    QVERIFY(writeFile(root("a.txt"), "ALPHA alpha"));
    QVERIFY(writeFile(root("b.txt"), "bravo, and more of bravo"));
    QVERIFY(writeFile(root("sub/new.txt"), "new at the second run"));
    QVERIFY(writeFile(root("sub/f.txt"), "stored once, at the second run"));
    QVERIFY(run());
    // 2: a delete, a rename, a user file holding the full run's manifest.
    QVERIFY(QFile::remove(root("sub/c.txt")));
    QVERIFY(QFile::rename(root("b.txt"), root("b2.txt")));
    // (7-Zip reads the AES-256 archive.)
    const QByteArray fullManifest =
        encrypted ? output(QStringLiteral("7zz"),
                           {QStringLiteral("e"), QStringLiteral("-so"),
                            QStringLiteral("-p") + QString::fromUtf8(kPassword), m_archives.first(),
                            QStringLiteral(".vaultwise/manifest")})
                  : entry(m_archives.first(), ".vaultwise/manifest");
    QVERIFY(writeFile(root(".vaultwise/manifest"), fullManifest));
    QVERIFY(BackupManifest::isManifest(readFile(root(".vaultwise/manifest"))));
    QVERIFY(run());
    // 3: an edit, an append, a new file in a new folder.
    QVERIFY(writeFile(root("sub/new.txt"), "changed at the fourth run"));
    QVERIFY(writeFile(root("a.txt"), "ALPHA alpha alpha"));
    QVERIFY(writeFile(root("d/e.txt"), "echo"));
    QVERIFY(run());
    QCOMPARE(m_archives.size(), 4);
    QCOMPARE(QFileInfo(m_archives.last()).fileName(), QStringLiteral("Daily08I.zip"));
}

QStringList TestIncrementalBackup::restoreArguments(const QString &archive,
                                                    const QString &into) const
{
    QStringList arguments = {QStringLiteral("--restore"), archive, QStringLiteral("--to"), into,
                             QStringLiteral("--as-of-run")};
    if (m_encrypted)
        arguments << QStringLiteral("--password-stdin");
    return arguments;
}

void TestIncrementalBackup::restoreAsOfEachRun_data()
{
    QTest::addColumn<bool>("encrypted");
    QTest::addColumn<bool>("keepHistory");
    QTest::newRow("plain, with the history") << false << true;
    QTest::newRow("plain, data folder deleted") << false << false;
    QTest::newRow("AES-256, with the history") << true << true;
    QTest::newRow("AES-256, data folder deleted") << true << false;
}

// Each run's tree comes back byte for byte, from the archives alone too.
void TestIncrementalBackup::restoreAsOfEachRun()
{
    QFETCH(bool, encrypted);
    QFETCH(bool, keepHistory);
    makeChain(encrypted);
    if (!keepHistory)
        QVERIFY(QDir(m_home->dataFolder()).removeRecursively());
    for (int i = 0; i < m_archives.size(); ++i) {
        const QString into = m_home->path() + QStringLiteral("/asof%1").arg(i);
        const ProgramRun restore = runProgramWithoutDisplay(
            restoreArguments(m_archives.at(i), into), 120000, kPassword + '\n');
        QVERIFY2(restore.exitCode == 0, restore.errors.constData());
        QCOMPARE(contents(into), m_trees.at(i));
    }
    // Read with unzip: the full archive's file and the last one's new file.
    const QString last = m_home->path() + QStringLiteral("/asof3");
    if (!encrypted) {
        QCOMPARE(readFile(last + QStringLiteral("/keep.txt")), entry(m_archives.at(0), "keep.txt"));
        QCOMPARE(readFile(last + QStringLiteral("/sub/f.txt")),
                 entry(m_archives.at(1), "sub/f.txt"));
        QCOMPARE(readFile(last + QStringLiteral("/.vaultwise/manifest")),
                 entry(m_archives.at(2), ".vaultwise/manifest"));
    }
    // Without the switch the archive gives its own entries only.
    const QString own = m_home->path() + QStringLiteral("/own");
    QStringList arguments = restoreArguments(m_archives.last(), own);
    arguments.removeOne(QStringLiteral("--as-of-run"));
    QCOMPARE(runProgramWithoutDisplay(arguments, 120000, kPassword + '\n').exitCode, 0);
    QCOMPARE(contents(own).keys(), QList<QByteArray>({"a.txt", "d/e.txt", "sub/new.txt"}));
    // A selection takes those files and folders of the run's tree.
    const QString some = m_home->path() + QStringLiteral("/some");
    arguments = restoreArguments(m_archives.at(2), some);
    arguments << QStringLiteral("sub") << QStringLiteral("b2.txt");
    const ProgramRun selected = runProgramWithoutDisplay(arguments, 120000, kPassword + '\n');
    QVERIFY2(selected.exitCode == 0, selected.errors.constData());
    QMap<QByteArray, QByteArray> expected = m_trees.at(2);
    for (const QByteArray &path : expected.keys()) {
        if (!path.startsWith("sub/") && path != "b2.txt")
            expected.remove(path);
    }
    QCOMPARE(contents(some), expected);
    // A file the run's tree does not hold (deleted by then) is named.
    arguments = restoreArguments(m_archives.at(2), some);
    arguments << QStringLiteral("sub/c.txt");
    const ProgramRun deleted = runProgramWithoutDisplay(arguments, 120000, kPassword + '\n');
    QCOMPARE(deleted.exitCode, 4);
    QVERIFY2(deleted.errors.contains("sub/c.txt: the tree as of that run holds no such file"),
             deleted.errors.constData());
}

void TestIncrementalBackup::restoreAsOfRunWithAMissingArchive_data()
{
    QTest::addColumn<bool>("keepHistory");
    QTest::newRow("with the history") << true;
    QTest::newRow("data folder deleted") << false;
}

// The second run's archive is gone: what only it held is named, the rest
// restored. The history still tells that keep.txt lies in the full archive.
void TestIncrementalBackup::restoreAsOfRunWithAMissingArchive()
{
    QFETCH(bool, keepHistory);
    makeChain(false);
    const QByteArray missingRun = manifestOf(m_archives.at(1)).id;
    QVERIFY(QFile::remove(m_archives.at(1)));
    if (!keepHistory)
        QVERIFY(QDir(m_home->dataFolder()).removeRecursively());
    const QString into = m_home->path() + QStringLiteral("/asof");
    const ProgramRun restore = runProgramWithoutDisplay(restoreArguments(m_archives.last(), into));
    QCOMPARE(restore.exitCode, 4);
    QMap<QByteArray, QByteArray> expected = m_trees.last();
    QList<QByteArray> lost = {"sub/f.txt"};
    if (!keepHistory)
        lost << "keep.txt";
    for (const QByteArray &path : lost) {
        expected.remove(path);
        QVERIFY2(restore.errors.contains(QByteArray("not restored: " + path + ": ")),
                 restore.errors.constData());
    }
    QCOMPARE(contents(into), expected);
    // The reason names the missing archive, or the run no archive holds.
    QVERIFY2(
        restore.errors.contains(keepHistory ? QFile::encodeName(m_archives.at(1)) : missingRun),
        restore.errors.constData());
    QCOMPARE(restore.errors.count("not restored: "), lost.size());
}

// An ordinary user's incremental run that cannot read a folder of the tree
// (tests run as root, who reads everything): the run is incomplete and names
// the folder, but its files are not taken as deleted. The tree as of that
// run still holds them with their last saved content, and once the folder is
// readable again only the file changed meanwhile is stored.
void TestIncrementalBackup::unreadableFolderKeepsItsFiles()
{
    QVERIFY(writeFile(root("sub/deep/e.txt"), "echo echo"));
    writeProject("BackupType=Incremental\n");
    QVERIFY(giveToUser(QStringLiteral("nobody"), m_home->path()));
    m_user = QStringLiteral("nobody");
    const QMap<QByteArray, QByteArray> saved = contents(m_root);
    QVERIFY(!backup().isEmpty());

    // A folder that cannot be entered, and a file that cannot be read (its
    // mode changed, so the run must read it).
    const QByteArray sub = QFile::encodeName(root("sub"));
    const QByteArray b = QFile::encodeName(root("b.txt"));
    QCOMPARE(::chmod(sub.constData(), 0), 0);
    QCOMPARE(::chmod(b.constData(), 0), 0);
    const QString blind = backup(5);
    QVERIFY(!blind.isEmpty());
    QVERIFY2(m_lastRun.errors.contains("sub/: Permission denied"), m_lastRun.errors.constData());
    QVERIFY2(m_lastRun.errors.contains("b.txt: Permission denied"), m_lastRun.errors.constData());
    QCOMPARE(unzipNames(blind), QStringList({".vaultwise/manifest"}));
    const BackupManifest base = manifestOf(m_archives.first());
    const BackupManifest manifest = manifestOf(blind);
    QCOMPARE(deletedPaths(manifest), QStringList());
    QCOMPARE(storedPaths(manifest), QStringList());
    const auto held = base.byPath();
    QCOMPARE(manifest.entries.size(), held.size());
    for (const BackupManifest::Entry &e : manifest.entries) {
        QVERIFY2(held.contains(e.path), e.path.constData());
        QVERIFY(e.state == held.value(e.path)->state);
        QCOMPARE(e.crc, held.value(e.path)->crc);
    }
    // The history records the run as incomplete.
    const ProgramRun history = runProgramWithoutDisplay(
        {QStringLiteral("--history"), QStringLiteral("--json"), QStringLiteral("Daily")});
    QCOMPARE(history.exitCode, 0);
    const QJsonObject run = QJsonDocument::fromJson(history.output.split('\n').first()).object();
    QCOMPARE(run.value(QStringLiteral("outcome")).toString(), QStringLiteral("incomplete"));

    // A root folder that cannot be read at all: the run fails, keeps no
    // archive and leaves the chain as it was.
    const QByteArray top = QFile::encodeName(m_root);
    QCOMPARE(::chmod(top.constData(), 0), 0);
    QVERIFY(backup(4).isEmpty());
    QCOMPARE(QDir(m_backup).entryList(QDir::Files).size(), 2);
    QCOMPARE(::chmod(top.constData(), 0755), 0);

    // As of the incomplete run, the folder's files come back as saved.
    const QString into = m_home->path() + QStringLiteral("/asof");
    ProgramRun restore = runProgramWithoutDisplay(restoreArguments(blind, into));
    QVERIFY2(restore.exitCode == 0, restore.errors.constData());
    QCOMPARE(contents(into), saved);

    // Readable again, one file changed: only that one is stored (and the
    // file whose mode changed back: a permission change is a change), and
    // the tree as of this run is the tree now.
    QCOMPARE(::chmod(sub.constData(), 0755), 0);
    QCOMPARE(::chmod(b.constData(), 0644), 0);
    QVERIFY(writeFile(root("sub/deep/e.txt"), "echo, changed"));
    const QString again = backup();
    QVERIFY(!again.isEmpty());
    QCOMPARE(unzipNames(again), QStringList({".vaultwise/manifest", "b.txt", "sub/deep/e.txt"}));
    QCOMPARE(entry(again, QStringLiteral("sub/deep/e.txt")), QByteArray("echo, changed"));
    QCOMPARE(deletedPaths(manifestOf(again)), QStringList());
    const QString now = m_home->path() + QStringLiteral("/now");
    restore = runProgramWithoutDisplay(restoreArguments(again, now));
    QVERIFY2(restore.exitCode == 0, restore.errors.constData());
    QCOMPARE(contents(now), contents(m_root));
    // From the archives alone, the incomplete run's tree is whole too.
    QVERIFY(QDir(m_home->dataFolder()).removeRecursively());
    const QString alone = m_home->path() + QStringLiteral("/alone");
    restore = runProgramWithoutDisplay(restoreArguments(blind, alone));
    QVERIFY2(restore.exitCode == 0, restore.errors.constData());
    QCOMPARE(contents(alone), saved);
}

QTEST_GUILESS_MAIN(TestIncrementalBackup)
#include "tst_incrementalbackup.moc"
