/*
 * Tests ArchiveRestore on zip archives built in a fresh sandbox for each test: contents, modes and
 * times, refusal of hostile names and links, existing files, passwords, cancelling, selections,
 * target folders, leftover temporary files, descriptor limits, the umask and a full file system.
 * Each test function runs once per global row, once with unnamed temporary files and once with
 * named ones. init makes the sandbox with its elsewhere folder; cleanup fails a test that left a
 * .vwrestore- file and deletes the sandbox. A umask() defined in this program counts every call,
 * so a test can show that the restore never sets it.
 */
#include "engine/runleftovers.h"
#include "filetree.h"
#include "restore/archiverestore.h"
#include "testsupport.h"
#include "zipbytes.h"

#include <QDir>
#include <QProcess>
#include <QtTest>
#include <atomic>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// Lets ExistingFiles values be used as a test data column.
Q_DECLARE_METATYPE(ExistingFiles)

namespace {
// Every call of umask() in this process, the restore's included: setting the
// umask to read it would give every other thread a moment's umask of 0.
std::atomic_int umaskCalls{0};
} // namespace

// Defined in this program with C linkage, so calls to umask() reach it; it counts the call and
// then makes the system call directly, so the mask still changes as usual.
extern "C" mode_t umask(mode_t mask) noexcept
{
    ++umaskCalls;
    return mode_t(::syscall(SYS_umask, mask));
}

// Restores archives the test writes itself into a folder inside a sandbox;
// whatever an archive holds, nothing may appear in the sandbox outside the
// target folder.
class TestArchiveRestore : public QObject
{
    Q_OBJECT
private slots:
    // The rows added here are global: QtTest runs every test function once for each of them.
    void initTestCase_data();
    void initTestCase();
    void init();
    void cleanup();
    void restoresTimesAndPermissions();
    void refusesHostileEntries_data();
    void refusesHostileEntries();
    void refusesLinksInTheTarget_data();
    void refusesLinksInTheTarget();
    void existingFiles_data();
    void existingFiles();
    void askedAboutExistingFiles_data();
    void askedAboutExistingFiles();
    void passwords_data();
    void passwords();
    void cancelLeavesNoPartialFile();
    void manyDeflatedEntries();
    void selection_data();
    void selection();
    void unreadableArchive();
    void targetFolder_data();
    void targetFolder();
    void leftoversOfDeadProcesses_data();
    void leftoversOfDeadProcesses();
    void manySmallFilesWithFewDescriptors();
    void umaskIsReadWithoutChangingIt();
    void fullTmpfs();

private:
    // A request for the target folder, written as the global row says.
    RestoreRequest request() const;
    QString writeArchive(const ZipBytes &zip);
    // Opens m_archive and restores it in full, failing the test when opening fails or the result
    // differs from expected; the report is returned in either case.
    RestoreReport restoreAll(ArchiveRestore::Result expected,
                             ExistingFiles existing = ExistingFiles::Skip);
    // Everything in the sandbox outside the target folder.
    Tree outside() const;

    // Owned here: made fresh in init and deleted in cleanup, so every test and row starts from an
    // empty sandbox.
    QTemporaryDir *m_sandbox = nullptr;
    // Always <sandbox>/archive.zip; outside() leaves it out.
    QString m_archive;
    // <sandbox>/target unless a test points it elsewhere, as fullTmpfs does with its mounted file
    // system.
    QString m_target;
    // Copied from the global row in init and passed to each request.
    bool m_unnamedFiles = true;
};

// Every test runs with unnamed files (O_TMPFILE) and with the named
// temporary files used where the file system has none.
void TestArchiveRestore::initTestCase_data()
{
    QTest::addColumn<bool>("unnamedFiles");
    QTest::newRow("unnamed files") << true;
    QTest::newRow("named temporary files") << false;
}

// A fixed umask of 022 makes the default modes predictable, for example 0666 & ~022 = 0644 for a
// file without a mode.
void TestArchiveRestore::initTestCase()
{
    ::umask(022);
}

void TestArchiveRestore::init()
{
    m_sandbox = new QTemporaryDir;
    QVERIFY(m_sandbox->isValid());
    // The target is not made here; the restore makes it, which the wrong-password rows check.
    m_target = m_sandbox->path() + QStringLiteral("/target");
    m_archive = m_sandbox->path() + QStringLiteral("/archive.zip");
    // The elsewhere folder is where hostile names and links aim, and it is part of what outside()
    // reports.
    QVERIFY(QDir().mkpath(m_sandbox->path() + QStringLiteral("/elsewhere")));
    // Reads the global row of initTestCase_data for the current run.
    QFETCH_GLOBAL(bool, unnamedFiles);
    m_unnamedFiles = unnamedFiles;
}

void TestArchiveRestore::cleanup()
{
    // No restore leaves a temporary file anywhere (the leftovers test's own
    // stand-ins excepted).
    QDirIterator it(m_sandbox->path(), {QStringLiteral(".vwrestore-*")}, QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    // The search is recursive and includes hidden files; any .vwrestore- file fails every test
    // except leftoversOfDeadProcesses, where some rows expect the planted file to remain.
    while (it.hasNext()) {
        const QString path = it.next();
        QVERIFY2(QByteArray(QTest::currentTestFunction()) == "leftoversOfDeadProcesses",
                 qPrintable(path));
    }
    // Deleting the QTemporaryDir removes the sandbox with everything in it.
    delete m_sandbox;
    m_sandbox = nullptr;
}

// Tests start from this request and set existing, selection, ask or target as they need.
RestoreRequest TestArchiveRestore::request() const
{
    RestoreRequest request;
    request.target = m_target;
    request.unnamedFiles = m_unnamedFiles;
    return request;
}

// Returns the archive's path, or an empty string when writing failed; callers check it with
// isEmpty.
QString TestArchiveRestore::writeArchive(const ZipBytes &zip)
{
    if (!writeFile(m_archive, zip.bytes()))
        return QString();
    return m_archive;
}

RestoreReport TestArchiveRestore::restoreAll(ArchiveRestore::Result expected,
                                             ExistingFiles existing)
{
    // A new ArchiveRestore is made for each call; open must succeed before restore is called.
    ArchiveRestore restore(m_archive);
    QString error;
    RestoreReport report;
    if (!restore.open(&error)) {
        QTest::qFail(qPrintable(error), __FILE__, __LINE__);
        return report;
    }
    RestoreRequest request = this->request();
    request.existing = existing;
    // With no cancel flag and an empty progress callback, the restore runs to its end.
    const ArchiveRestore::Result result =
        restore.restore(request, nullptr, ArchiveRestore::Progress(), &report, &error);
    // The failure message carries the numeric result and the error text.
    if (result != expected)
        QTest::qFail(qPrintable(QStringLiteral("result %1: %2").arg(result).arg(error)), __FILE__,
                     __LINE__);
    return report;
}

Tree TestArchiveRestore::outside() const
{
    // The tree's keys are paths relative to the sandbox; dropping target/ and archive.zip leaves
    // only what a restore must never touch.
    Tree tree = collectTree(m_sandbox->path());
    for (auto it = tree.begin(); it != tree.end();) {
        if (it.key().startsWith("target/") || it.key() == "archive.zip")
            it = tree.erase(it);
        else
            ++it;
    }
    return tree;
}

void TestArchiveRestore::restoresTimesAndPermissions()
{
    ZipBytes zip;
    // Modes are full st_mode values: 0100xxx is a regular file and 040xxx a folder; the folder
    // entry is not counted as restored, so four entries give three.
    zip.add({"run.sh", "#!/bin/sh\n", 0100775});
    zip.add({"folder/", QByteArray(), 040755});
    zip.add({"folder/deep/secret.txt", "secret", 0100600});
    // A zero mode gets the default, which is 0644 under the umask of 022.
    zip.add({"nomode.txt", "plain", 0});
    QVERIFY(!writeArchive(zip).isEmpty());
    const RestoreReport report = restoreAll(ArchiveRestore::Finished);
    QCOMPARE(report.notRestored.size(), 0);
    QCOMPARE(report.restored, 3);
    ArchiveRestore restore(m_archive);
    QString error;
    QVERIFY(restore.open(&error));
    // Every restored file is expected to carry the first entry's modified time.
    const qint64 time = restore.entries().at(0).modified;
    const Tree got = collectTree(m_target);
    const Tree expected{{"run.sh", {"#!/bin/sh\n", 0755, time}},
                        {"folder/deep/secret.txt", {"secret", 0600, time}},
                        {"nomode.txt", {"plain", 0644, time}}};
    QVERIFY2(got == expected, describe(got).constData());
}

void TestArchiveRestore::refusesHostileEntries_data()
{
    QTest::addColumn<ZipBytes::Entry>("entry");
    QTest::addColumn<QString>("reason");
    // The reason is a substring the failure text must contain; an empty reason matches any text.
    QTest::newRow("climbs out") << ZipBytes::Entry{"../elsewhere/x.txt", "out"}
                                << QStringLiteral("outside the target");
    QTest::newRow("climbs out in the middle") << ZipBytes::Entry{"a/../../elsewhere/x.txt", "out"}
                                              << QStringLiteral("outside the target");
    QTest::newRow("absolute name")
        << ZipBytes::Entry{"/tmp/x.txt", "out"} << QStringLiteral("outside the target");
    // The explicit length of 3 keeps the zero byte inside the name.
    QTest::newRow("zero byte in the name")
        << ZipBytes::Entry{QByteArray("a\0b", 3), "out"} << QStringLiteral("outside the target");
    // The file the first entry gave is not replaced without a word.
    QTest::newRow("a name given twice")
        << ZipBytes::Entry{"before.txt", "second"} << QStringLiteral("more than once");
    QTest::newRow("link entry") << ZipBytes::Entry{"lnk", "../elsewhere", 0120777}
                                << QStringLiteral("symbolic link");
    QTest::newRow("device entry") << ZipBytes::Entry{"dev", "", 0060644}
                                  << QStringLiteral("not a regular file");
    // The fourth field alters the recorded CRC, so the data no longer matches it.
    QTest::newRow("bad CRC") << ZipBytes::Entry{"bad.txt", "some data", 0100644, 1}
                             << QStringLiteral("CRC");
    // The fifth field shifts the recorded size, here 4 bytes beyond the data; no particular reason
    // text is required.
    QTest::newRow("size larger than the data")
        << ZipBytes::Entry{"lies.txt", "some data", 0100644, 0, 4} << QString();
    QTest::newRow("size smaller than the data")
        << ZipBytes::Entry{"lies.txt", "some data", 0100644, 0, -4} << QString();
    // Deflated entries: small ones are inflated whole in memory, large ones
    // streamed; both check the CRC and the size.
    const auto zeros = [](qint64 count, quint32 crcChange, qint64 sizeChange) {
        // The content comes from zeros, count zero bytes, instead of the data field.
        ZipBytes::Entry entry{"zeros.bin", QByteArray(), 0100644, crcChange, sizeChange};
        entry.zeros = count;
        return entry;
    };
    // 100000 bytes falls in the in-memory range and 40 << 20 (40 MiB) in the streamed range, as
    // the row names say.
    QTest::newRow("deflated in memory, bad CRC") << zeros(100000, 1, 0) << QStringLiteral("CRC");
    QTest::newRow("deflated in memory, size larger than the data")
        << zeros(100000, 0, 4) << QString();
    QTest::newRow("deflated in memory, size smaller than the data")
        << zeros(100000, 0, -4) << QString();
    QTest::newRow("deflated and streamed, bad CRC")
        << zeros(40 << 20, 1, 0) << QStringLiteral("CRC");
    QTest::newRow("deflated and streamed, size smaller than the data")
        << zeros(40 << 20, 0, -4) << QString();
}

void TestArchiveRestore::refusesHostileEntries()
{
    QFETCH(ZipBytes::Entry, entry);
    QFETCH(QString, reason);
    // before.txt and after.txt surround the hostile entry: the restore must carry on past it, and
    // the row with a repeated name collides with the earlier before.txt.
    ZipBytes zip;
    zip.add({"before.txt", "before"});
    zip.add(entry);
    zip.add({"after.txt", "after"});
    QVERIFY(!writeArchive(zip).isEmpty());
    const RestoreReport report = restoreAll(ArchiveRestore::Finished);
    // Only the hostile entry is reported, the other two are restored, before.txt keeps its first
    // content, and nothing exists outside the target.
    QCOMPARE(report.notRestored.size(), 1);
    QCOMPARE(report.notRestored.at(0).name, entry.name);
    QVERIFY2(report.notRestored.at(0).reason.contains(reason),
             qPrintable(report.notRestored.at(0).reason));
    QCOMPARE(report.restored, 2);
    QCOMPARE(collectTree(m_target).keys(), QList<QByteArray>({"after.txt", "before.txt"}));
    QCOMPARE(collectTree(m_target).value("before.txt").content, QByteArray("before"));
    QCOMPARE(outside(), Tree());
}

void TestArchiveRestore::refusesLinksInTheTarget_data()
{
    QTest::addColumn<QByteArray>("link");
    QTest::addColumn<QByteArray>("pointsTo");
    QTest::addColumn<QByteArray>("entry");
    // Each row places a link inside the target that points at elsewhere, then restores an entry
    // whose path passes through the link or ends at it.
    QTest::newRow("folder on the way")
        << QByteArray("sub") << QByteArray("../elsewhere") << QByteArray("sub/x.txt");
    QTest::newRow("folder deeper on the way")
        << QByteArray("a/sub") << QByteArray("../../elsewhere") << QByteArray("a/sub/b/x.txt");
    QTest::newRow("the file itself")
        << QByteArray("x.txt") << QByteArray("../elsewhere/x.txt") << QByteArray("x.txt");
}

void TestArchiveRestore::refusesLinksInTheTarget()
{
    QFETCH(QByteArray, link);
    QFETCH(QByteArray, pointsTo);
    QFETCH(QByteArray, entry);
    // The a folder is made first so that a/sub can be created as a link inside it.
    QVERIFY(QDir().mkpath(m_target + QStringLiteral("/a")));
    QVERIFY(writeFile(m_sandbox->path() + QStringLiteral("/elsewhere/x.txt"), "kept"));
    const QByteArray linkPath = QFile::encodeName(m_target) + '/' + link;
    // A relative link target resolves from the link's own folder, so every row reaches
    // <sandbox>/elsewhere.
    QCOMPARE(::symlink(pointsTo.constData(), linkPath.constData()), 0);
    ZipBytes zip;
    zip.add({entry, "written"});
    QVERIFY(!writeArchive(zip).isEmpty());
    // Not even overwriting may write through a link.
    const RestoreReport report = restoreAll(ArchiveRestore::Finished, ExistingFiles::Overwrite);
    QCOMPARE(report.notRestored.size(), 1);
    QCOMPARE(report.notRestored.at(0).name, entry);
    QVERIFY(report.notRestored.at(0).reason.contains(QLatin1String("link")));
    // Only the file written before the restore may exist outside, with its content unchanged; mode
    // and time are blanked on both sides because only the content is compared.
    const Tree expected{{"elsewhere/x.txt", {"kept", kFileMode, 0}}};
    Tree got = outside();
    for (Extracted &file : got) {
        file.mode = kFileMode;
        file.modified = 0;
    }
    QVERIFY2(got == expected, describe(got).constData());
}

void TestArchiveRestore::existingFiles_data()
{
    QTest::addColumn<ExistingFiles>("existing");
    QTest::addColumn<int>("existingAge"); // seconds before the entry's time
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QList<QByteArray>>("names");
    // named tells whether the entry is listed as not restored.
    QTest::addColumn<bool>("named");
    const QList<QByteArray> one{"f.txt"};
    // A positive age makes the existing file older than the entry and a negative one newer.
    QTest::newRow("skip") << ExistingFiles::Skip << 3600 << QByteArray("old") << one << true;
    QTest::newRow("overwrite a newer file")
        << ExistingFiles::Overwrite << -3600 << QByteArray("new") << one << false;
    QTest::newRow("older: the file is older")
        << ExistingFiles::Older << 3600 << QByteArray("new") << one << false;
    QTest::newRow("older: the file is newer")
        << ExistingFiles::Older << -3600 << QByteArray("old") << one << true;
    // Older replaces only a strictly older file; with equal times the existing file is kept.
    QTest::newRow("older: the same time")
        << ExistingFiles::Older << 0 << QByteArray("old") << one << true;
    // f (1).txt already exists, so the restored copy goes to f (2).txt and f.txt keeps the old
    // content.
    QTest::newRow("rename") << ExistingFiles::Rename << 3600 << QByteArray("old")
                            << QList<QByteArray>({"f (1).txt", "f (2).txt", "f.txt"}) << false;
}

void TestArchiveRestore::existingFiles()
{
    QFETCH(ExistingFiles, existing);
    QFETCH(int, existingAge);
    QFETCH(QByteArray, content);
    QFETCH(QList<QByteArray>, names);
    QFETCH(bool, named);
    ZipBytes zip;
    zip.add({"f.txt", "new"});
    QVERIFY(!writeArchive(zip).isEmpty());
    ArchiveRestore restore(m_archive);
    QString error;
    QVERIFY(restore.open(&error));
    // The entry's time, read from the archive, is the reference for the existing file's time.
    const qint64 entryTime = restore.entries().at(0).modified;
    QVERIFY(writeFile(m_target + QStringLiteral("/f.txt"), "old"));
    QFile file(m_target + QStringLiteral("/f.txt"));
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Sets f.txt to entryTime - existingAge; an age of 3600, for example, makes it one hour older
    // than the entry.
    QVERIFY(file.setFileTime(QDateTime::fromSecsSinceEpoch(entryTime - existingAge),
                             QFileDevice::FileModificationTime));
    file.close();
    // Occupies f (1).txt so that the rename must move on to the next free number.
    if (existing == ExistingFiles::Rename)
        QVERIFY(writeFile(m_target + QStringLiteral("/f (1).txt"), "older copy"));

    const RestoreReport report = restoreAll(ArchiveRestore::Finished, existing);
    // A file that stays in place is named among notRestored and is not counted as restored.
    QCOMPARE(report.notRestored.size(), named ? 1 : 0);
    QCOMPARE(report.restored, named ? 0 : 1);
    const Tree got = collectTree(m_target);
    QCOMPARE(got.keys(), names);
    QCOMPARE(got.value("f.txt").content, content);
    if (existing == ExistingFiles::Rename) {
        QCOMPARE(got.value("f (1).txt").content, QByteArray("older copy"));
        QCOMPARE(got.value("f (2).txt").content, QByteArray("new"));
    }
}

void TestArchiveRestore::askedAboutExistingFiles_data()
{
    // Answers in order: an ExistingFiles value, plus 10 for "apply to all";
    // -1 sets the cancel flag.
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QList<QByteArray>>("asked");
    QTest::addColumn<QList<QByteArray>>("names");
    QTest::addColumn<QByteArray>("contents"); // of a.txt, b.txt, c.txt
    QTest::addColumn<bool>("cancelled");
    const QList<QByteArray> all{"a.txt", "b.txt", "c.txt"};
    // Overwrite on a.txt gives A, Skip on b.txt keeps b, and Rename on c.txt puts C into c
    // (1).txt, so the letters read "Abc".
    QTest::newRow("one answer each")
        << QList<int>({int(ExistingFiles::Overwrite), int(ExistingFiles::Skip),
                       int(ExistingFiles::Rename)})
        << all << QList<QByteArray>({"a.txt", "b.txt", "c (1).txt", "c.txt"}) << QByteArray("Abc")
        << false;
    // After Overwrite is applied to all at b.txt, c.txt is no longer asked about and is
    // overwritten too.
    QTest::newRow("apply to all after the first")
        << QList<int>({int(ExistingFiles::Skip), 10 + int(ExistingFiles::Overwrite)})
        << QList<QByteArray>({"a.txt", "b.txt"}) << all << QByteArray("aBC") << false;
    QTest::newRow("skip all at once")
        << QList<int>({10 + int(ExistingFiles::Skip)}) << QList<QByteArray>({"a.txt"}) << all
        << QByteArray("abc") << false;
    // Older applied to all replaces only b.txt, the one file older than its entry.
    QTest::newRow("older for all: only the older file")
        << QList<int>({10 + int(ExistingFiles::Older)}) << QList<QByteArray>({"a.txt"}) << all
        << QByteArray("aBc") << false;
    // A cancel during the first question keeps all three old files, and the report says cancelled
    // while the result is still Finished.
    QTest::newRow("cancelled while asked")
        << QList<int>({-1}) << QList<QByteArray>({"a.txt"}) << all << QByteArray("abc") << true;
}

void TestArchiveRestore::askedAboutExistingFiles()
{
    QFETCH(QList<int>, answers);
    QFETCH(QList<QByteArray>, asked);
    QFETCH(QList<QByteArray>, names);
    QFETCH(QByteArray, contents);
    QFETCH(bool, cancelled);
    ZipBytes zip;
    zip.add({"a.txt", "A"});
    zip.add({"b.txt", "B"});
    zip.add({"c.txt", "C"});
    QVERIFY(!writeArchive(zip).isEmpty());
    ArchiveRestore restore(m_archive);
    QString error;
    QVERIFY(restore.open(&error));
    // The old files' times are set relative to the first entry's time.
    const qint64 entryTime = restore.entries().at(0).modified;
    // b.txt is older than its entry, a.txt and c.txt are newer.
    for (const QByteArray &name : QList<QByteArray>({"a.txt", "b.txt", "c.txt"})) {
        const QString path = m_target + QLatin1Char('/') + QString::fromLatin1(name);
        // Each old file holds its letter followed by "-old", which is five bytes, the size each
        // question must report.
        QVERIFY(writeFile(path, name.left(1) + "-old"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(
            QDateTime::fromSecsSinceEpoch(entryTime + (name == "b.txt" ? -60 : 60)),
            QFileDevice::FileModificationTime));
    }

    // The callback sets this flag, which restore reads as its cancel request.
    std::atomic_bool cancel{false};
    QList<ExistingFile> questions;
    RestoreRequest request = this->request();
    request.existing = ExistingFiles::Ask;
    request.ask = [&](const ExistingFile &file) {
        questions << file;
        ExistingDecision decision;
        // questions.size() - 1 is the index of the current question; questions past the end of the
        // list are answered with Skip.
        const int answer = answers.value(questions.size() - 1, int(ExistingFiles::Skip));
        if (answer < 0)
            cancel.store(true);
        else
            decision = {ExistingFiles(answer % 10), answer >= 10};
        // After a cancel, a default-built decision is returned.
        return decision;
    };
    RestoreReport report;
    QCOMPARE(restore.restore(request, &cancel, ArchiveRestore::Progress(), &report, &error),
             ArchiveRestore::Finished);
    QCOMPARE(report.cancelled, cancelled);
    QList<QByteArray> askedNames;
    for (const ExistingFile &question : questions) {
        askedNames << question.name;
        // entrySize is the entry's one byte and size the old file's five bytes.
        QCOMPARE(question.entrySize, 1);
        QCOMPARE(question.size, 5);
        QCOMPARE(question.entryModified, entryTime);
        QCOMPARE(question.modified, entryTime + (question.name == "b.txt" ? -60 : 60));
    }
    QCOMPARE(askedNames, asked);
    const Tree got = collectTree(m_target);
    QCOMPARE(got.keys(), names);
    // Each file's letter: small when the old file was kept.
    QByteArray shown;
    for (const QByteArray &name : QList<QByteArray>({"a.txt", "b.txt", "c.txt"})) {
        const QByteArray content = got.value(name).content;
        // A kept file shows its lower-case letter and new content its capital, so "aBc" means only
        // b.txt was replaced.
        shown += content.endsWith("-old") ? content.left(1) : content;
    }
    QCOMPARE(shown, contents);
    // The renamed copy holds the entry's content.
    if (names.contains("c (1).txt"))
        QCOMPARE(got.value("c (1).txt").content, QByteArray("C"));
}

void TestArchiveRestore::passwords_data()
{
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<int>("result");
    // The right row uses exactly the bytes given to zip below.
    QTest::newRow("right") << QByteArray("s3cret \xc3\xa9") << int(ArchiveRestore::Finished);
    QTest::newRow("wrong") << QByteArray("s3cret") << int(ArchiveRestore::WrongPassword);
    // With no password set at all, the result is also WrongPassword.
    QTest::newRow("none") << QByteArray() << int(ArchiveRestore::WrongPassword);
}

void TestArchiveRestore::passwords()
{
    QFETCH(QByteArray, password);
    QFETCH(int, result);
    const QString source = m_sandbox->path() + QStringLiteral("/source");
    QVERIFY(writeFile(source + QStringLiteral("/a.txt"), "alpha"));
    QVERIFY(writeFile(source + QStringLiteral("/b/c.txt"), QByteArray(10000, 'c')));
    QProcess zip;
    zip.setWorkingDirectory(source);
    // The external zip tool makes the encrypted archive, so the test needs zip on the PATH.
    zip.start(QStringLiteral("zip"),
              {QStringLiteral("-qr"), QStringLiteral("-P"), QString::fromUtf8("s3cret \xc3\xa9"),
               m_archive, QStringLiteral(".")});
    QVERIFY(zip.waitForFinished());
    QCOMPARE(zip.exitCode(), 0);
    ArchiveRestore restore(m_archive);
    QString error;
    QVERIFY(restore.open(&error));
    QVERIFY(restore.isEncrypted());
    // An empty password leaves none set, which is the none row.
    if (!password.isEmpty())
        restore.setPassword(password);
    RestoreRequest request = this->request();
    RestoreReport report;
    QCOMPARE(int(restore.restore(request, nullptr, ArchiveRestore::Progress(), &report, &error)),
             result);
    if (result == ArchiveRestore::Finished) {
        QCOMPARE(report.notRestored.size(), 0);
        QCOMPARE(collectTree(m_target).value("b/c.txt").content, QByteArray(10000, 'c'));
    } else {
        // Told before anything was written: not even the target was made.
        QVERIFY(error.contains(QLatin1String("password")));
        QVERIFY(!QFileInfo::exists(m_target));
    }
}

void TestArchiveRestore::cancelLeavesNoPartialFile()
{
    ZipBytes zip;
    zip.add({"first.txt", "first"});
    zip.add({"big.bin", QByteArray(1024 * 1024, 'b')});
    zip.add({"after.txt", "after"});
    QVERIFY(!writeArchive(zip).isEmpty());
    ArchiveRestore restore(m_archive);
    QString error;
    QVERIFY(restore.open(&error));
    std::atomic_bool cancel{false};
    qint64 writtenWhenCancelled = 0;
    // Cancelled in the middle of the large entry, as a Cancel button would.
    const ArchiveRestore::Progress progress = [&](const ArchiveEntry &entry, qint64 written) {
        // Acts once, on the first progress report for big.bin; later calls find the flag set and
        // do nothing.
        if (entry.name == "big.bin" && !cancel.load()) {
            writtenWhenCancelled = written;
            cancel.store(true);
        }
    };
    RestoreRequest request = this->request();
    RestoreReport report;
    QCOMPARE(restore.restore(request, &cancel, progress, &report, &error),
             ArchiveRestore::Finished);
    QVERIFY(report.cancelled);
    // The cancel came partway through the 1 MiB entry, neither before it started nor after it
    // ended.
    QVERIFY(writtenWhenCancelled > 0 && writtenWhenCancelled < 1024 * 1024);
    // Only first.txt is restored: big.bin leaves neither a partial nor a hidden temporary file,
    // and after.txt is never written.
    QCOMPARE(report.restored, 1);
    QDir target(m_target);
    QCOMPARE(target.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList({QStringLiteral("first.txt")}));
}

// Many deflated entries are inflated by several workers, yet every check
// holds for each and the report lists the failures in the archive's order.
void TestArchiveRestore::manyDeflatedEntries()
{
    ZipBytes zip;
    QList<qint64> sizes;
    for (int i = 0; i < 24; ++i) {
        // Mostly small entries, inflated whole; every sixth one streamed.
        const qint64 size = i % 6 == 5 ? (36LL << 20) + i : 1000LL * (i + 1) * (i + 1);
        // i % 3 spreads the names over dir0 to dir2, so file7 is in dir1 and file17 in dir2.
        ZipBytes::Entry entry{"dir" + QByteArray::number(i % 3) + "/file" + QByteArray::number(i),
                              QByteArray()};
        entry.zeros = size;
        // Two damaged entries: one small, one streamed.
        entry.crcChange = i == 7 || i == 17 ? 1 : 0;
        zip.add(entry);
        sizes << size;
    }
    QVERIFY(!writeArchive(zip).isEmpty());
    const RestoreReport report = restoreAll(ArchiveRestore::Finished);
    // 22 of the 24 entries are restored, and the two failures are listed in archive order
    // whichever worker finished first.
    QCOMPARE(report.restored, 22);
    QCOMPARE(report.notRestored.size(), 2);
    QCOMPARE(report.notRestored.at(0).name, QByteArray("dir1/file7"));
    QCOMPARE(report.notRestored.at(1).name, QByteArray("dir2/file17"));
    for (const RestoreFailure &failure : report.notRestored)
        QVERIFY2(failure.reason.contains(QStringLiteral("CRC")), qPrintable(failure.reason));
    QDir target(m_target);
    for (int i = 0; i < 24; ++i) {
        const QString name = QStringLiteral("dir%1/file%2").arg(i % 3).arg(i);
        const QFileInfo info(target.filePath(name));
        // A damaged entry leaves no file under its final name.
        if (i == 7 || i == 17) {
            QVERIFY2(!info.exists(), qPrintable(name));
            continue;
        }
        // Each restored file has exactly its zero-filled size.
        QCOMPARE(info.size(), sizes.at(i));
    }
    // No temporary file is left anywhere.
    for (int folder = 0; folder < 3; ++folder)
        QCOMPARE(QDir(target.filePath(QStringLiteral("dir%1").arg(folder)))
                     .entryList({QStringLiteral(".vwrestore-*")}, QDir::Files | QDir::Hidden),
                 QStringList());
    QCOMPARE(outside(), Tree());
}

void TestArchiveRestore::selection_data()
{
    QTest::addColumn<QList<QByteArray>>("selection");
    QTest::addColumn<QList<QByteArray>>("restored");
    // Entries named as not restored.
    QTest::addColumn<QList<QByteArray>>("named");
    QTest::newRow("all") << QList<QByteArray>()
                         << QList<QByteArray>({"a.txt", "dir/x.txt", "dir/y/z.txt", "dirt.txt"})
                         << QList<QByteArray>();
    // The backup's manifest is never written as a file; asked for by its
    // own name, it is named as not restored.
    QTest::newRow("the manifest by its name")
        << QList<QByteArray>({".vaultwise/manifest"}) << QList<QByteArray>()
        << QList<QByteArray>({".vaultwise/manifest"});
    QTest::newRow("the manifest's folder")
        << QList<QByteArray>({".vaultwise"}) << QList<QByteArray>() << QList<QByteArray>();
    QTest::newRow("one file") << QList<QByteArray>({"a.txt"}) << QList<QByteArray>({"a.txt"})
                              << QList<QByteArray>();
    // Selecting dir matches paths under dir/ but not dirt.txt, so a selection matches whole path
    // components.
    QTest::newRow("a folder, not its namesakes")
        << QList<QByteArray>({"dir"}) << QList<QByteArray>({"dir/x.txt", "dir/y/z.txt"})
        << QList<QByteArray>();
    QTest::newRow("a folder with its slash")
        << QList<QByteArray>({"dir/y/"}) << QList<QByteArray>({"dir/y/z.txt"})
        << QList<QByteArray>();
    QTest::newRow("two") << QList<QByteArray>({"dirt.txt", "dir/y"})
                         << QList<QByteArray>({"dir/y/z.txt", "dirt.txt"}) << QList<QByteArray>();
    // di is only a prefix of names, so nothing is restored and nothing is named.
    QTest::newRow("nothing matches")
        << QList<QByteArray>({"di"}) << QList<QByteArray>() << QList<QByteArray>();
}

void TestArchiveRestore::selection()
{
    QFETCH(QList<QByteArray>, selection);
    QFETCH(QList<QByteArray>, restored);
    QFETCH(QList<QByteArray>, named);
    ZipBytes zip;
    for (const char *name : {"a.txt", "dir/x.txt", "dir/y/z.txt", "dirt.txt"})
        zip.add({name, name});
    // The manifest sits in the archive like any other entry but is never written as a file.
    zip.add({".vaultwise/manifest", "Vaultwise manifest 1\ntype F\n"});
    QVERIFY(!writeArchive(zip).isEmpty());
    ArchiveRestore restore(m_archive);
    QString error;
    QVERIFY(restore.open(&error));
    RestoreRequest request = this->request();
    request.selection = selection;
    RestoreReport report;
    QCOMPARE(restore.restore(request, nullptr, ArchiveRestore::Progress(), &report, &error),
             ArchiveRestore::Finished);
    QCOMPARE(collectTree(m_target).keys(), restored);
    QList<QByteArray> notRestored;
    for (const RestoreFailure &failure : report.notRestored)
        notRestored << failure.name;
    QCOMPARE(notRestored, named);
}

void TestArchiveRestore::unreadableArchive()
{
    // Text that is not a zip must make open fail, with the archive's path in native form in the
    // error.
    QVERIFY(writeFile(m_archive, "this is no archive at all"));
    ArchiveRestore restore(m_archive);
    QString error;
    QVERIFY(!restore.open(&error));
    QVERIFY(error.contains(QDir::toNativeSeparators(m_archive)));
    // An archive that does not exist must also fail to open.
    ArchiveRestore missing(m_sandbox->path() + QStringLiteral("/none.zip"));
    QVERIFY(!missing.open(&error));
}

void TestArchiveRestore::targetFolder_data()
{
    QTest::addColumn<QString>("target"); // below the sandbox
    QTest::addColumn<bool>("usable");
    QTest::newRow("made when missing") << QStringLiteral("new/deeper") << true;
    // The target is the user's choice: a link on the way to it is followed.
    QTest::newRow("reached through a link") << QStringLiteral("link/new") << true;
    // A regular file at <sandbox>/file blocks making the folders and gives TargetUnusable.
    QTest::newRow("a file in the way") << QStringLiteral("file/new") << false;
}

void TestArchiveRestore::targetFolder()
{
    QFETCH(QString, target);
    QFETCH(bool, usable);
    // The link points to elsewhere relative to the sandbox, so link/new ends up in
    // <sandbox>/elsewhere/new.
    QCOMPARE(::symlink("elsewhere", QFile::encodeName(m_sandbox->path() + "/link").constData()), 0);
    QVERIFY(writeFile(m_sandbox->path() + QStringLiteral("/file"), "a file"));
    ZipBytes zip;
    zip.add({"a.txt", "alpha"});
    QVERIFY(!writeArchive(zip).isEmpty());
    ArchiveRestore restore(m_archive);
    QString error;
    QVERIFY(restore.open(&error));
    RestoreRequest request = this->request();
    request.target = m_sandbox->path() + QLatin1Char('/') + target;
    RestoreReport report;
    const ArchiveRestore::Result result =
        restore.restore(request, nullptr, ArchiveRestore::Progress(), &report, &error);
    QCOMPARE(result, usable ? ArchiveRestore::Finished : ArchiveRestore::TargetUnusable);
    // For an unusable target, a.txt must not exist, which is checked as empty content.
    QCOMPARE(readFile(request.target + QStringLiteral("/a.txt")),
             usable ? QByteArray("alpha") : QByteArray());
    // The error names the target path as the row gives it.
    if (!usable)
        QVERIFY(error.contains(target));
}

void TestArchiveRestore::leftoversOfDeadProcesses_data()
{
    // %h this host, %d the id of a process that has ended, %l of one that runs.
    QTest::addColumn<QByteArray>("folder"); // below the target
    QTest::addColumn<QByteArray>("form");
    QTest::addColumn<bool>("removed");
    // %d-3 names a file of a process that has ended.
    QTest::newRow("a dead process's file")
        << QByteArray() << QByteArray(".vwrestore-%h-%d-3.tmp") << true;
    QTest::newRow("in a subfolder written to")
        << QByteArray("sub") << QByteArray(".vwrestore-%h-%d-0.tmp") << true;
    // Only folders the restore writes into are cleaned, and this archive writes only into the
    // target and sub.
    QTest::newRow("in a folder not written to")
        << QByteArray("untouched") << QByteArray(".vwrestore-%h-%d-3.tmp") << false;
    QTest::newRow("a running process's file")
        << QByteArray() << QByteArray(".vwrestore-%h-%l-3.tmp") << false;
    QTest::newRow("another host's file")
        << QByteArray() << QByteArray(".vwrestore-elsewhere-%d-3.tmp") << false;
    // Without the host part the name does not match the pattern, so the file stays.
    QTest::newRow("a name without its host")
        << QByteArray() << QByteArray(".vwrestore-%d-3.tmp") << false;
    QTest::newRow("another ending")
        << QByteArray() << QByteArray(".vwrestore-%h-%d-3.tmp.keep") << false;
}

// A restore killed hard, before unnamed files or where the file system has
// none, leaves its named temporary files; the next restore into the same
// folders removes those of this host's processes that no longer run.
void TestArchiveRestore::leftoversOfDeadProcesses()
{
    QFETCH(QByteArray, folder);
    QFETCH(QByteArray, form);
    QFETCH(bool, removed);
    // A child that exits at once and is reaped gives a process id that no longer runs.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    QVERIFY(child > 0);
    QCOMPARE(::waitpid(child, nullptr, 0), child);
    QByteArray name = form;
    name.replace("%h", RunLeftovers::hostName().toUtf8())
        .replace("%d", QByteArray::number(child))
        .replace("%l", QByteArray::number(::getppid()));
    const QString place = m_target + QLatin1Char('/') + QString::fromUtf8(folder);
    QVERIFY(QDir().mkpath(place));
    // The planted file lies in the folder the row names, below the target.
    const QString standIn = place + QLatin1Char('/') + QString::fromUtf8(name);
    QVERIFY(writeFile(standIn, "left over"));

    ZipBytes zip;
    zip.add({"a.txt", "alpha"});
    zip.add({"sub/b.txt", "beta"});
    QVERIFY(!writeArchive(zip).isEmpty());
    const RestoreReport report = restoreAll(ArchiveRestore::Finished);
    QCOMPARE(report.restored, 2);
    QCOMPARE(readFile(m_target + QStringLiteral("/a.txt")), QByteArray("alpha"));
    QCOMPARE(readFile(m_target + QStringLiteral("/sub/b.txt")), QByteArray("beta"));
    // The planted file must be gone exactly when the row says removed.
    QCOMPARE(QFileInfo::exists(standIn), !removed);
}

namespace {
// Counts this process's open descriptors by listing /proc/self/fd.
int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                   .size());
}
} // namespace

// A file prepared but not yet named holds descriptors; however many files an
// archive holds, a restore stays within the process's limit. Now and then a
// large entry keeps one worker busy while the others run ahead, so files
// wait to be named.
void TestArchiveRestore::manySmallFilesWithFewDescriptors()
{
    // 100000 files spread over d0 to d99; every 5000th entry, starting at i = 1, is 40 MiB of
    // zeros, which gives 20 large entries.
    constexpr int kFiles = 100000;
    constexpr int kLargeEvery = 5000;
    constexpr qint64 kLarge = 40 << 20;
    const auto name = [](int i) -> QByteArray {
        return "d" + QByteArray::number(i % 100) + "/f" + QByteArray::number(i);
    };
    ZipBytes zip;
    for (int i = 0; i < kFiles; ++i) {
        ZipBytes::Entry entry{name(i), name(i)};
        if (i % kLargeEvery == 1)
            entry.zeros = kLarge;
        zip.add(entry);
    }
    QVERIFY(!writeArchive(zip).isEmpty());
    struct rlimit saved;
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    struct rlimit low = saved;
    // Allows only 24 descriptors beyond those already open, far fewer than the number of files
    // restored.
    low.rlim_cur = rlim_t(openDescriptors() + 24);
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &low), 0);
    const RestoreReport report = restoreAll(ArchiveRestore::Finished);
    // The old limit is restored right after the restore, so the checks that follow can open files.
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    QVERIFY2(report.notRestored.isEmpty(), qPrintable(report.notRestored.value(0).name + ": " +
                                                      report.notRestored.value(0).reason));
    QCOMPARE(report.restored, kFiles);
    for (int i = 0; i < kFiles; ++i) {
        // Large entries are expected to be all zeros; every other file holds its own name.
        const QByteArray expected = i % kLargeEvery == 1 ? QByteArray(kLarge, '\0') : name(i);
        const QByteArray file = name(i);
        QVERIFY2(readFile(m_target + QLatin1Char('/') + QString::fromLatin1(file)) == expected,
                 file.constData());
    }
}

// The umask decides the modes of the files and folders made; it is read
// without being set, so no other thread of the program ever has a umask of 0.
void TestArchiveRestore::umaskIsReadWithoutChangingIt()
{
    ZipBytes zip;
    // Wide modes make the umask visible: 0777 & ~027 is 0750 and 0666 & ~027 is 0640.
    zip.add({"run.sh", "#!/bin/sh\n", 0100777});
    zip.add({"data.txt", "data", 0100666});
    zip.add({"folder/", QByteArray(), 040777});
    zip.add({"folder/deeper/inner.txt", "inner", 0100644});
    QVERIFY(!writeArchive(zip).isEmpty());
    // The test sets 027 itself, and the count is taken after this call, so only the restore's
    // calls are measured.
    const mode_t saved = ::umask(027);
    const int calls = umaskCalls.load();
    const RestoreReport report = restoreAll(ArchiveRestore::Finished);
    const int restoreCalls = umaskCalls.load() - calls;
    // The mask is still 027 after the restore, and putting back the saved mask returns it.
    QCOMPARE(::umask(saved), mode_t(027));
    QCOMPARE(restoreCalls, 0);
    QCOMPARE(report.restored, 3);
    const Tree got = collectTree(m_target);
    QCOMPARE(got.keys(), QList<QByteArray>({"data.txt", "folder/deeper/inner.txt", "run.sh"}));
    QCOMPARE(got.value("run.sh").content, QByteArray("#!/bin/sh\n"));
    QCOMPARE(got.value("run.sh").mode, 0750);
    QCOMPARE(got.value("data.txt").content, QByteArray("data"));
    QCOMPARE(got.value("data.txt").mode, 0640);
    QCOMPARE(got.value("folder/deeper/inner.txt").content, QByteArray("inner"));
    // 0644 & ~027 is also 0640.
    QCOMPARE(got.value("folder/deeper/inner.txt").mode, 0640);
    // Both the folder given in the archive and the deeper one made for the file get 0777 masked to
    // 0750.
    for (const char *folder : {"folder", "folder/deeper"}) {
        struct stat info;
        QCOMPARE(
            ::stat(
                QFile::encodeName(m_target + QLatin1Char('/') + QLatin1String(folder)).constData(),
                &info),
            0);
        QCOMPARE(int(info.st_mode & 07777), 0750);
    }
}

// A small tmpfs that fills up: the file that does not fit is not restored,
// the others are whole, and nothing written keeps any space.
void TestArchiveRestore::fullTmpfs()
{
    const QString mountPoint = m_sandbox->path() + QStringLiteral("/small");
    QVERIFY(QDir().mkpath(mountPoint));
    // Mounting needs privileges; without them the test is skipped rather than failed.
    if (QProcess::execute(QStringLiteral("mount"),
                          {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                           QStringLiteral("size=4m"), QStringLiteral("tmpfs"), mountPoint}) != 0)
        QSKIP("a tmpfs cannot be mounted here (mounting needs root)");
    // The destructor unmounts the file system on every way out of the function, including a failed
    // check.
    struct Unmount
    {
        QString path;
        ~Unmount() { QProcess::execute(QStringLiteral("umount"), {path}); }
    } unmount{mountPoint};
    // The restore goes into the 4 MiB tmpfs, while the archive stays in the sandbox.
    m_target = mountPoint + QStringLiteral("/target");
    ZipBytes zip;
    zip.add({"small.txt", "small"});
    ZipBytes::Entry big{"big.bin", QByteArray()};
    // An 8 MiB entry cannot fit into 4 MiB, so writing it must fail with ENOSPC.
    big.zeros = 8 << 20;
    zip.add(big);
    zip.add({"sub/after.txt", "after"});
    QVERIFY(!writeArchive(zip).isEmpty());
    const RestoreReport report = restoreAll(ArchiveRestore::Finished);
    QCOMPARE(report.restored, 2);
    QCOMPARE(report.notRestored.size(), 1);
    QCOMPARE(report.notRestored.at(0).name, QByteArray("big.bin"));
    QVERIFY2(report.notRestored.at(0).reason.contains(QString::fromLocal8Bit(strerror(ENOSPC))),
             qPrintable(report.notRestored.at(0).reason));
    const Tree got = collectTree(m_target);
    QCOMPARE(got.keys(), QList<QByteArray>({"small.txt", "sub/after.txt"}));
    QCOMPARE(got.value("small.txt").content, QByteArray("small"));
    QCOMPARE(got.value("sub/after.txt").content, QByteArray("after"));
    // Hidden files are listed too, so no temporary file of big.bin may remain.
    QCOMPARE(QDir(m_target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList({QStringLiteral("small.txt"), QStringLiteral("sub")}));
    struct statfs space;
    QCOMPARE(::statfs(QFile::encodeName(mountPoint).constData(), &space), 0);
    // At least (4 << 20) - (256 << 10) bytes, that is 3.75 MiB, must be free again, so the failed
    // file holds no space.
    QVERIFY2(qint64(space.f_bfree) * qint64(space.f_bsize) > (4 << 20) - (256 << 10),
             QByteArray::number(qint64(space.f_bfree) * qint64(space.f_bsize)).constData());
}

// Runs the tests with a core application and no GUI.
QTEST_GUILESS_MAIN(TestArchiveRestore)
#include "tst_archiverestore.moc"
