#include "chainfixture.h"
#include "engine/backupmanifest.h"
#include "filetree.h"
#include "restore/archivechain.h"
#include "restore/chainrestore.h"
#include "testsupport.h"
#include "zipbytes.h"

#include <QDir>
#include <QtTest>
#include <memory>

// Chains of archives written byte by byte, each with a manifest, restored
// as of a run from the archives in their folder alone: the tree as the run
// saw it, and every file that cannot be restored named with its reason.
class TestChainRestore : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void asOfRun_data();
    void asOfRun();
    void archiveItself_data();
    void archiveItself();
    void userFileHoldingAManifest();
    void selectionAndExistingFiles();
    void cancelStopsBeforeTheNextArchive();

private:
    // Writes the archives into the sandbox's folder "backup".
    void write(const QList<ChainArchive> &archives);
    // Restores everything as of the run of `archive` into m_target;
    // `chain` keeps the chain read.
    RestoreReport restoreAsOf(const QString &archive, ArchiveChain *chain,
                              std::unique_ptr<ChainRestore> *restore = nullptr);
    QString path(const QString &fileName) const { return m_folder + QLatin1Char('/') + fileName; }

    QTemporaryDir *m_sandbox = nullptr;
    QString m_folder;
    QString m_target;
};

namespace {
QMap<QByteArray, QByteArray> contents(const QString &folder)
{
    QMap<QByteArray, QByteArray> files;
    const Tree tree = collectTree(folder);
    for (auto it = tree.begin(); it != tree.end(); ++it)
        files.insert(it.key(), it.value().content);
    return files;
}

using Files = QMap<QByteArray, QByteArray>;
// What a restore named as not restored, with a piece of its reason.
using Named = QMap<QByteArray, QString>;
} // namespace

void TestChainRestore::init()
{
    m_sandbox = new QTemporaryDir;
    QVERIFY(m_sandbox->isValid());
    m_folder = m_sandbox->path() + QStringLiteral("/backup");
    m_target = m_sandbox->path() + QStringLiteral("/target");
    QVERIFY(QDir().mkpath(m_folder));
}

void TestChainRestore::cleanup()
{
    delete m_sandbox;
    m_sandbox = nullptr;
}

void TestChainRestore::write(const QList<ChainArchive> &archives)
{
    QVERIFY(writeChain(m_folder, archives));
}

RestoreReport TestChainRestore::restoreAsOf(const QString &archive, ArchiveChain *chain,
                                            std::unique_ptr<ChainRestore> *restore)
{
    RestoreReport report;
    QString error;
    if (chain->build(archive, &error) != ArchiveChain::Built) {
        qWarning("%s", qPrintable(error));
        return report;
    }
    auto chainRestore = std::make_unique<ChainRestore>(*chain);
    RestoreRequest request;
    request.target = m_target;
    if (chainRestore->restore(request, nullptr, ArchiveRestore::Progress(), &report, &error) !=
        ArchiveRestore::Finished)
        qWarning("%s", qPrintable(error));
    if (restore)
        *restore = std::move(chainRestore);
    return report;
}

void TestChainRestore::asOfRun_data()
{
    QTest::addColumn<QList<ChainArchive>>("archives");
    // The run restored: the last archive of the list.
    QTest::addColumn<Files>("restored");
    QTest::addColumn<Named>("named");
    const ChainArchive full = chainArchive("F.zip", "f1", "", {"+ a", "+ b", "+ sub/c"});
    const ChainArchive second =
        chainArchive("I2.zip", "i2", "f1", {"+ a", "= b", "= sub/c", "+ new"});
    const ChainArchive third =
        chainArchive("I3.zip", "i3", "i2", {"= a", "- b", "= sub/c", "+ new", "+ d"});
    QTest::newRow("full") << QList<ChainArchive>{full}
                          << Files{{"a", "a of f1"}, {"b", "b of f1"}, {"sub/c", "sub/c of f1"}}
                          << Named();
    QTest::newRow("each file from the archive with its newest version")
        << QList<ChainArchive>{full, second, third}
        << Files{{"a", "a of i2"}, {"sub/c", "sub/c of f1"}, {"new", "new of i3"}, {"d", "d of i3"}}
        << Named();
    // The differential's files come from the full one or itself.
    QTest::newRow("differential") << QList<ChainArchive>{full,
                                                         chainArchive("D2.zip", "d2", "f1",
                                                                      {"= a", "+ b", "- sub/c"})}
                                  << Files{{"a", "a of f1"}, {"b", "b of d2"}} << Named();
    QTest::newRow("middle archive missing")
        << QList<ChainArchive>{full, third} << Files{{"new", "new of i3"}, {"d", "d of i3"}}
        << Named{{"a", "I3.zip builds on run i2, and no archive of run i2 was found"},
                 {"sub/c", "no archive of run i2 was found"}};
    ChainArchive badMiddle = second;
    badMiddle.manifestText = "Vaultwise manifest 1\nid i2\nnot a line\n";
    QTest::newRow("middle manifest does not parse")
        << QList<ChainArchive>{full, badMiddle, third}
        << Files{{"new", "new of i3"}, {"d", "d of i3"}}
        << Named{{"a", "I2.zip cannot be read: line 3 is malformed"},
                 {"sub/c", "no archive of run i2"}};
    QTest::newRow("chain loops")
        << QList<ChainArchive>{chainArchive("X.zip", "x", "y", {"+ a", "= b"}),
                               chainArchive("Y.zip", "y", "x", {"= a", "= b"})}
        << Files{{"a", "a of x"}} << Named{{"b", "the chain loops"}};
    ChainArchive lacking = full;
    lacking.files.removeLast();
    QTest::newRow("stored file not in the archive")
        << QList<ChainArchive>{lacking, second}
        << Files{{"a", "a of i2"}, {"b", "b of f1"}, {"new", "new of i2"}}
        << Named{{"sub/c", "F.zip should hold it, but does not"}};
    QTest::newRow("held file not listed by the base")
        << QList<ChainArchive>{full, chainArchive("I2.zip", "i2", "f1", {"= a", "= gone"})}
        << Files{{"a", "a of f1"}}
        << Named{{"gone", "F.zip should hold it or pass it on, but its manifest does not list it"}};
    // Another chain's archives and other files in the folder are no links.
    QTest::newRow("other archives in the folder")
        << QList<ChainArchive>{chainArchive("Other.zip", "o1", "", {"+ a"}),
                               chainArchive("Other2.zip", "o2", "o1", {"+ b"}), full, second}
        << Files{{"a", "a of i2"}, {"b", "b of f1"}, {"sub/c", "sub/c of f1"}, {"new", "new of i2"}}
        << Named();
}

void TestChainRestore::asOfRun()
{
    QFETCH(QList<ChainArchive>, archives);
    QFETCH(Files, restored);
    QFETCH(Named, named);
    write(archives);
    QVERIFY(writeFile(path(QStringLiteral("notes.zip")), "no archive at all"));
    ArchiveChain chain;
    std::unique_ptr<ChainRestore> restore;
    const RestoreReport report = restoreAsOf(path(archives.last().fileName), &chain, &restore);
    QVERIFY(restore);
    QCOMPARE(contents(m_target), restored);
    QCOMPARE(report.restored, int(restored.size()));
    Named got;
    for (const RestoreFailure &failure : report.notRestored)
        got.insert(failure.name, failure.reason);
    QCOMPARE(got.keys(), named.keys());
    for (auto it = named.begin(); it != named.end(); ++it)
        QVERIFY2(got.value(it.key()).contains(it.value()), qPrintable(got.value(it.key())));
    // What the window shows: every file of the tree, restorable or not.
    QCOMPARE(restore->entries().size(), restored.size() + named.size());
    QCOMPARE(restore->unavailable().size(), named.size());
}

void TestChainRestore::archiveItself_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("text");
    ZipBytes none;
    none.add({"a", "alpha"});
    ZipBytes bad;
    bad.add({".vaultwise/manifest", "Vaultwise manifest 1\nid x\ntype Q\n"});
    ZipBytes newer;
    newer.add({".vaultwise/manifest", "Vaultwise manifest 2\nid x\n"});
    QTest::newRow("not an archive") << QByteArray("text") << int(ArchiveChain::ArchiveUnreadable)
                                    << QStringLiteral("cannot be read");
    QTest::newRow("no manifest") << none.bytes() << int(ArchiveChain::NoManifest)
                                 << QStringLiteral("holds no backup manifest");
    QTest::newRow("manifest does not parse")
        << bad.bytes() << int(ArchiveChain::BadManifest) << QStringLiteral("line 3 is malformed");
    QTest::newRow("newer manifest version") << newer.bytes() << int(ArchiveChain::BadManifest)
                                            << QStringLiteral("version this program does not read");
}

// Anything wrong with the archive asked for ends the restore before it
// starts, naming the archive.
void TestChainRestore::archiveItself()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, result);
    QFETCH(QString, text);
    QVERIFY(writeFile(path(QStringLiteral("A.zip")), bytes));
    ArchiveChain chain;
    QString error;
    QCOMPARE(int(chain.build(path(QStringLiteral("A.zip")), &error)), result);
    QVERIFY2(error.contains(text), qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("A.zip")), qPrintable(error));
    QCOMPARE(int(chain.build(path(QStringLiteral("none.zip")), &error)),
             int(ArchiveChain::ArchiveUnreadable));
    QVERIFY2(error.contains(QStringLiteral("none.zip is missing")), qPrintable(error));
}

// A user's file at the manifest's name, holding an old manifest's text, is
// a file of the tree: the run's own manifest is the one the backup added
// last.
void TestChainRestore::userFileHoldingAManifest()
{
    const ChainArchive full = chainArchive("F.zip", "f1", "", {"+ a", "+ .vaultwise/manifest"});
    ChainArchive second = chainArchive("I2.zip", "i2", "f1", {"+ a", "= .vaultwise/manifest"});
    ZipBytes zip;
    // The user's file holds a manifest naming another run, with the base
    // that would make a loop.
    const QByteArray old = manifestText(chainArchive("-", "i2", "i2", {"+ a"}));
    zip.add({"a", "a of f1"});
    zip.add({".vaultwise/manifest", old});
    zip.add({".vaultwise/manifest-2", manifestText(full)});
    QVERIFY(writeFile(path(QStringLiteral("F.zip")), zip.bytes()));
    ZipBytes next;
    next.add({"a", "a of i2"});
    next.add({".vaultwise/manifest-2", manifestText(second)});
    QVERIFY(writeFile(path(QStringLiteral("I2.zip")), next.bytes()));

    ArchiveRestore plain(path(QStringLiteral("F.zip")));
    QString error;
    QVERIFY(plain.open(&error));
    QCOMPARE(plain.manifestIndex(), qsizetype(2));
    ArchiveChain chain;
    RestoreReport report = restoreAsOf(path(QStringLiteral("I2.zip")), &chain);
    QCOMPARE(chain.links().size(), 2);
    QCOMPARE(chain.brokenBecause(), QString());
    QCOMPARE(contents(m_target), (Files{{"a", "a of i2"}, {".vaultwise/manifest", old}}));
    QVERIFY(report.notRestored.isEmpty());
    // The archive restored alone gives the user's file too, never its own
    // manifest.
    const QString alone = m_sandbox->path() + QStringLiteral("/alone");
    RestoreRequest request;
    request.target = alone;
    QCOMPARE(plain.restore(request, nullptr, ArchiveRestore::Progress(), &report, &error),
             ArchiveRestore::Finished);
    QCOMPARE(contents(alone), (Files{{"a", "a of f1"}, {".vaultwise/manifest", old}}));
}

// Folders and names of the run's tree select files from several archives;
// "skip all" given once holds for every archive.
void TestChainRestore::selectionAndExistingFiles()
{
    write({chainArchive("F.zip", "f1", "", {"+ a", "+ dir/x", "+ dir/y", "+ dirt"}),
           chainArchive("I2.zip", "i2", "f1", {"= a", "+ dir/x", "= dir/y", "= dirt"}),
           chainArchive("I3.zip", "i3", "i2", {"= a", "= dir/x", "= dir/y", "+ dirt"})});
    ArchiveChain chain;
    QString error;
    QCOMPARE(chain.build(path(QStringLiteral("I3.zip")), &error), ArchiveChain::Built);
    ChainRestore restore(chain);
    RestoreRequest request;
    request.target = m_target;
    request.selection = {"dir"};
    RestoreReport report;
    QCOMPARE(restore.restore(request, nullptr, ArchiveRestore::Progress(), &report, &error),
             ArchiveRestore::Finished);
    QCOMPARE(contents(m_target), (Files{{"dir/x", "dir/x of i2"}, {"dir/y", "dir/y of f1"}}));
    // Everything again: the two files there are asked about once, with
    // "no to all", and the others restored.
    QVERIFY(writeFile(m_target + QStringLiteral("/dir/x"), "mine"));
    int asked = 0;
    request.selection.clear();
    request.existing = ExistingFiles::Ask;
    request.ask = [&asked](const ExistingFile &) {
        ++asked;
        return ExistingDecision{ExistingFiles::Skip, true};
    };
    QCOMPARE(restore.restore(request, nullptr, ArchiveRestore::Progress(), &report, &error),
             ArchiveRestore::Finished);
    QCOMPARE(asked, 1);
    QCOMPARE(contents(m_target), (Files{{"a", "a of f1"},
                                        {"dir/x", "mine"},
                                        {"dir/y", "dir/y of f1"},
                                        {"dirt", "dirt of i3"}}));
    QCOMPARE(report.restored, 2);
}

// A cancel during the oldest archive's files ends the restore: no later
// archive is read, and no file is left half written.
void TestChainRestore::cancelStopsBeforeTheNextArchive()
{
    write({chainArchive("F.zip", "f1", "", {"+ a", "+ b"}),
           chainArchive("I2.zip", "i2", "f1", {"= a", "= b", "+ c"})});
    ArchiveChain chain;
    QString error;
    QCOMPARE(chain.build(path(QStringLiteral("I2.zip")), &error), ArchiveChain::Built);
    ChainRestore restore(chain);
    RestoreRequest request;
    request.target = m_target;
    std::atomic_bool cancel{false};
    RestoreReport report;
    QCOMPARE(restore.restore(
                 request, &cancel, [&cancel](const ArchiveEntry &, qint64) { cancel.store(true); },
                 &report, &error),
             ArchiveRestore::Finished);
    QVERIFY(report.cancelled);
    QVERIFY(report.restored < 2);
    QVERIFY(!QFileInfo::exists(m_target + QStringLiteral("/c")));
    const Tree left = collectTree(m_target);
    for (auto it = left.begin(); it != left.end(); ++it)
        QCOMPARE(it.value().content, QByteArray(it.key() + " of f1"));
}

QTEST_GUILESS_MAIN(TestChainRestore)
#include "tst_chainrestore.moc"
