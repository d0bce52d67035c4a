/*
 * Builds hostile file trees under m_root, writes a project file pointing the program at that root
 * and at m_backup, runs the real program once, then reads the archive back with outside tools and
 * compares every file with the expected Tree. Each test gets a fresh TestHome from init, and
 * cleanup makes its folders writable again before deleting it. The project's counter starts at 5,
 * so the first kept archive is archive(5), and counter() reads 6 once a run has kept it. A run
 * that cannot read everything must still keep the archive, exit with 5 and name each path it left
 * out.
 */
#include "filetree.h"
#include "settings/inistore.h"
#include "testsupport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QtTest>
#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs a helper tool and reports success only if it finished within 120 s, exited normally and
// returned 0; stdout and stderr are merged so that `output` carries the tool's own error text for
// QVERIFY2.
bool run(const QString &program, const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // On a timeout, waitForFinished returns false and the exit status and code are never looked
    // at.
    const bool done = process.waitForFinished(120000) &&
                      process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    // The output is read even on failure, because that is when the caller prints it.
    if (output)
        *output = process.readAll();
    return done;
}

} // namespace

// Trees a user may really have (any bytes in names, very long paths, links
// without end, unreadable folders, files that change while they are read),
// backed up by the real program with -b and read back with unzip, 7zz and
// bsdtar: every kept file comes back exactly, or the run names it and exits 5.
class TestHostileTrees : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void namesComeBackExactly_data();
    void namesComeBackExactly();
    void selfExtractorTakesLongNamesAndRefusesLinks();
    void unreadableEntriesMakeTheArchiveIncomplete();
    void linkGraphsEnd();
    void fileShrinkingWhileRead();

private:
    void writeProject(bool includeSystems = false, bool selfExtract = false);
    ProgramRun backup();
    int counter() const;
    QString archive(int number, const char *extension = "zip") const;

    // Owned by the test: created in init and deleted in cleanup, so no files, settings or counter
    // carry over between tests.
    TestHome *m_home = nullptr;
    QString m_root;
    QString m_backup;
};

void TestHostileTrees::init()
{
    m_home = new TestHome;
    m_root = m_home->path() + QStringLiteral("/R");
    m_backup = m_home->path() + QStringLiteral("/backup");
    QVERIFY(QDir().mkpath(m_root));
    QVERIFY(QDir().mkpath(m_backup));
    QVERIFY(writeFile(m_home->dataFolder() + QStringLiteral("/Vaultwise.ini"),
                      "[Option]\nLanguage=1\nLoadPrevProject=false\n"));
}

void TestHostileTrees::cleanup()
{
    // Folders the test made unreadable must be removable again.
    QProcess::execute(QStringLiteral("chmod"),
                      {QStringLiteral("-R"), QStringLiteral("u+rwx"), m_home->path()});
    delete m_home;
    m_home = nullptr;
}

void TestHostileTrees::writeProject(bool includeSystems, bool selfExtract)
{
    // Pattern B<%n> with Counter=5 names the first archive B05; includeSystems and selfExtract
    // only switch their two keys between true and false.
    QVERIFY(writeFile(m_home->dataFolder() + QStringLiteral("/Projects/p.vwp"),
                      "[Project]\nTitle=Hostile\n[Root]\nRootFolder=" + QFile::encodeName(m_root) +
                          "\n[Write]\nBackupFolder=" + QFile::encodeName(m_backup) +
                          "\n[Naming]\nPattern=B<%n>\nCounter=5\n[Rule]\nFolderNest=true\n"
                          "IncludeSystems=" +
                          (includeSystems ? "true" : "false") +
                          "\n[Archive]\nSelfExtract=" + (selfExtract ? "true" : "false") + "\n"));
}

ProgramRun TestHostileTrees::backup()
{
    return runProgramWithoutDisplay({QStringLiteral("-bp")});
}

int TestHostileTrees::counter() const
{
    // Reads the counter back from the project file, or -1 if the key is missing; a kept run moves
    // it from 5 to 6.
    return IniStore(m_home->dataFolder() + QStringLiteral("/Projects/p.vwp"))
        .intValue(QStringLiteral("Naming"), QStringLiteral("Counter"), -1);
}

QString TestHostileTrees::archive(int number, const char *extension) const
{
    // The number is padded to two digits with '0', so archive(5) gives m_backup + "/B05.zip" and
    // archive(5, "exe") gives "/B05.exe".
    return m_backup + QStringLiteral("/B%1.%2")
                          .arg(number, 2, 10, QLatin1Char('0'))
                          .arg(QLatin1String(extension));
}

void TestHostileTrees::namesComeBackExactly_data()
{
    QTest::addColumn<QList<QByteArray>>("names");
    QTest::addColumn<QStringList>("tools");
    // Each folder name is 246 'd' + ".dir" = 250 bytes, plus one digit = 251, still under the
    // usual 255-byte name limit. With the '/', each level is 252 bytes, so 18 levels plus
    // "end.txt" come to 4536 + 7 = 4543 bytes.
    const QByteArray folder250 = QByteArray(246, 'd') + ".dir";
    QByteArray longPath;
    for (int i = 0; i < 18; ++i)
        longPath += folder250 + QByteArray::number(i % 10) + '/';
    longPath += "end.txt";
    QTest::newRow("backslash beside a real folder")
        << QList<QByteArray>({"x/y.txt", "x\\y.txt", "\\lead", "a\\b\\c/d\\e.txt"})
        << QStringList({"unzip", "7zz"});
    QTest::newRow("control characters")
        << QList<QByteArray>({"new\nline.txt", "carriage\r.txt", "tab\there", "bell\a/x.txt"})
        << QStringList({"unzip", "7zz"});
    QTest::newRow("bytes that are not UTF-8")
        << QList<QByteArray>({"r\xe9sum\xe9.txt", "Fotos_\xe9t\xe9/strand.jpg",
                              "Fotos_\xe9t\xe9/\xff\xfe.bin", "half\xe3\x81.txt"})
        << QStringList({"unzip", "bsdtar"});
    QTest::newRow("dashes, quotes, percent signs, blanks, long names")
        << QList<QByteArray>({"-rf.txt", "--", "\"quoted\".txt", "100%25 %0A.txt", " both ends ",
                              QByteArray(251, 'n') + ".txt", "日本/ファイル.txt",
                              "caf\xc3\xa9 \xf0\x9f\x98\x80.txt"})
        << QStringList({"unzip", "7zz", "bsdtar"});
    QTest::newRow("path beyond 4096 bytes")
        << QList<QByteArray>({longPath, "short.txt"}) << QStringList({"bsdtar"});
}

void TestHostileTrees::namesComeBackExactly()
{
    QFETCH(QList<QByteArray>, names);
    QFETCH(QStringList, tools);
    Tree expected;
    for (const QByteArray &name : names) {
        // The content is built from the percent-encoded name, so it stays ASCII, differs for every
        // name and can be printed in a failure message.
        const QByteArray content = "content of " + name.toPercentEncoding();
        QVERIFY2(makeFile(m_root, name, content), name.toPercentEncoding().constData());
        expected.insert(name, Extracted{content, kFileMode, kFileTime});
    }
    writeProject();
    const ProgramRun run = backup();
    QVERIFY2(run.exitCode == 0, run.errors.constData());
    // The counter moving to 6 shows that the run kept archive 5.
    QCOMPARE(counter(), 6);
    for (const QString &tool : tools) {
        const QString out = m_home->path() + QStringLiteral("/out-") + tool;
        QVERIFY(QDir().mkpath(out));
        QStringList arguments;
        // Info-ZIP's -^ lets unzip keep control characters in names instead of replacing them.
        if (tool == QLatin1String("unzip"))
            arguments = {QStringLiteral("-q"), QStringLiteral("-^"), archive(5),
                         QStringLiteral("-d"), out};
        else if (tool == QLatin1String("7zz"))
            arguments = {QStringLiteral("x"), QStringLiteral("-y"), QStringLiteral("-o") + out,
                         archive(5)};
        else
            arguments = {QStringLiteral("-xf"), archive(5), QStringLiteral("-C"), out};
        QByteArray output;
        QVERIFY2(::run(tool, arguments, &output), output.constData());
        // collectTree reads the extracted folder back as a name-to-file map, the same kind as
        // `expected`.
        Tree got = collectTree(out);
        // Only unzip is asked to restore permission bits exactly.
        if (tool != QLatin1String("unzip")) {
            // Other tools' modes are overwritten with the expected one, so the comparison still
            // checks names, contents and times but not permission bits.
            for (Extracted &file : got)
                file.mode = kFileMode;
        }
        const QByteArray message =
            tool.toUtf8() + " gave:\n" + describe(got) + "expected:\n" + describe(expected);
        QVERIFY2(got == expected, message.constData());
    }
}

void TestHostileTrees::selfExtractorTakesLongNamesAndRefusesLinks()
{
    QByteArray longPath;
    // Twenty levels of 240 letters plus '/' are 4820 bytes; with "deep.txt" the path is 4828
    // bytes.
    for (int i = 0; i < 20; ++i)
        longPath += QByteArray(240, char('a' + i)) + '/';
    longPath += "deep.txt";
    const QList<QByteArray> names = {longPath, "x\\y.txt", "r\xe9sum\xe9.txt", "plain.txt"};
    Tree expected;
    for (const QByteArray &name : names) {
        QVERIFY(makeFile(m_root, name, "sfx " + name.right(8)));
        // The extractor is run under umask 022, which clears the group and other write bits, so
        // the expected mode drops them; the content is "sfx " followed by the name's last 8 bytes.
        expected.insert(name, Extracted{"sfx " + name.right(8), kFileMode & ~022, kFileTime});
    }
    writeProject(false, true);
    const ProgramRun run = backup();
    QVERIFY2(run.exitCode == 0, run.errors.constData());
    const QString out = m_home->path() + QStringLiteral("/sfx-out");
    QByteArray output;
    // The paths go to sh as $0 and $1 rather than into the command text, so the shell never parses
    // them; exec runs the self-extractor with -d and the output folder.
    QVERIFY2(::run(QStringLiteral("sh"),
                   {QStringLiteral("-c"), QStringLiteral("umask 022 && exec \"$0\" -d \"$1\""),
                    archive(5, "exe"), out},
                   &output),
             output.constData());
    const Tree got = collectTree(out);
    QVERIFY2(got == expected, describe(got).constData());

    // An archive from elsewhere with a link entry: the link is refused and
    // named, the file beside it extracted.
    const QString linkZip = m_home->path() + QStringLiteral("/link.zip");
    // zip -y stores the link itself, not the file it points to, so the archive gets a real link
    // entry.
    QVERIFY(QFile::link(QStringLiteral("/etc/passwd"), m_root + QStringLiteral("/pw")));
    QVERIFY(::run(QStringLiteral("sh"),
                  {QStringLiteral("-c"),
                   QStringLiteral("cd \"$0\" && zip -q -y \"$1\" pw plain.txt"), m_root, linkZip}));
    const QString linkSfx = m_home->path() + QStringLiteral("/link.exe");
    // The 7zlinux.sfx stub is joined with the zip to make the executable, and zip -A adjusts the
    // zip's offsets for the bytes put in front of it.
    QVERIFY(
        ::run(QStringLiteral("sh"),
              {QStringLiteral("-c"),
               QStringLiteral("cat \"$0\" \"$1\" > \"$2\" && chmod +x \"$2\" && zip -q -A \"$2\""),
               QStringLiteral(VW_BIN_DIR "/7zlinux.sfx"), linkZip, linkSfx}));
    const QString linkOut = m_home->path() + QStringLiteral("/link-out");
    QProcess process;
    process.start(linkSfx, {QStringLiteral("-d"), linkOut});
    QVERIFY(process.waitForFinished());
    // Exit code 1 with the link named in stderr; the plain file beside it must still be extracted.
    QCOMPARE(process.exitCode(), 1);
    QVERIFY(process.readAllStandardError().contains("symbolic link (not extracted): pw"));
    QVERIFY(QFileInfo(linkOut + QStringLiteral("/plain.txt")).isFile());
    QVERIFY(!QFileInfo::exists(linkOut + QStringLiteral("/pw")));
}

void TestHostileTrees::unreadableEntriesMakeTheArchiveIncomplete()
{
    QVERIFY(makeFile(m_root, "ok.txt", "ok"));
    QVERIFY(makeFile(m_root, "locked/secret.txt", "s"));
    QVERIFY(makeFile(m_root, "sub/noread.txt", "n"));
    QVERIFY(makeFile(m_root, "sub/fine.txt", "f"));
    writeProject(true);
    // The run is an ordinary user's: root reads everything.
    QVERIFY(giveToUser(QStringLiteral("nobody"), m_home->path()));
    // With mode 0, user nobody cannot enter locked/, so secret.txt is never seen and the error
    // names the folder, not the file.
    QCOMPARE(::chmod(QFile::encodeName(m_root + QStringLiteral("/locked")).constData(), 0), 0);
    QCOMPARE(::chmod(QFile::encodeName(m_root + QStringLiteral("/sub/noread.txt")).constData(), 0),
             0);
    const ProgramRun unprivileged =
        runProgramAsUser(QStringLiteral("nobody"), {QStringLiteral("-bp")});
    const QByteArray &errors = unprivileged.errors;
    // Exit 5 marks an incomplete run; fine.txt must not appear in the errors because it sits
    // beside the unreadable file and is read normally.
    QCOMPARE(unprivileged.exitCode, 5);
    QVERIFY2(errors.contains("locked/: Permission denied"), errors.constData());
    QVERIFY2(errors.contains("sub/noread.txt: Permission denied"), errors.constData());
    QVERIFY2(!errors.contains("fine.txt"), errors.constData());
    // The archive with everything else is kept, and the counter moved on.
    QCOMPARE(counter(), 6);
    QByteArray listing;
    QVERIFY(::run(QStringLiteral("unzip"), {QStringLiteral("-Z1"), archive(5)}, &listing));
    // The listing must be exactly the two readable files, with no entry for locked/ or noread.txt.
    QCOMPARE(listing, QByteArray("ok.txt\nsub/fine.txt\n"));
    // The history names each file that is not in the archive.
    const ProgramRun history = runProgramWithoutDisplay(
        {QStringLiteral("--history"), QStringLiteral("--json"), QStringLiteral("p")});
    QVERIFY2(history.exitCode == 0, history.errors.constData());
    // The history for project p is printed as one JSON line and parsed as an object.
    const QJsonObject run = QJsonDocument::fromJson(history.output.trimmed()).object();
    QCOMPARE(run.value(QStringLiteral("outcome")).toString(), QStringLiteral("incomplete"));
    QCOMPARE(run.value(QStringLiteral("exitCode")).toInt(), 5);
    QStringList leftOut;
    for (const QJsonValue &entry : run.value(QStringLiteral("leftOut")).toArray())
        leftOut << entry.toObject().value(QStringLiteral("path")).toString();
    // Sorted, because the test does not fix the order of the leftOut entries.
    leftOut.sort();
    QCOMPARE(leftOut, QStringList({"locked/", "sub/noread.txt"}));
}

void TestHostileTrees::linkGraphsEnd()
{
    // Thirty folders, each with two links to the next: 2^30 paths, 30 folders.
    const int count = 30;
    // Folders d0 to d29, each holding an f.txt whose content is the folder's index.
    for (int i = 0; i < count; ++i)
        QVERIFY(makeFile(m_root, "d" + QByteArray::number(i) + "/f.txt", QByteArray::number(i)));
    // Only d0 to d28 get links, so d29 ends the chain; every one of d1 to d29 can be reached by
    // 2^i paths from d0.
    for (int i = 0; i + 1 < count; ++i) {
        const QString folder = m_root + QStringLiteral("/d%1").arg(i);
        const QString next = QStringLiteral("../d%1").arg(i + 1);
        QVERIFY(QFile::link(next, folder + QStringLiteral("/a")));
        QVERIFY(QFile::link(next, folder + QStringLiteral("/b")));
    }
    // A link out of the root, one to its parent, one to / and one to its own folder add exits and
    // cycles to the walk.
    QVERIFY(QFile::link(QStringLiteral("/proc/self"), m_root + QStringLiteral("/me")));
    QVERIFY(QFile::link(QStringLiteral(".."), m_root + QStringLiteral("/up")));
    QVERIFY(QFile::link(QStringLiteral("/"), m_root + QStringLiteral("/top")));
    QVERIFY(QFile::link(QStringLiteral("."), m_root + QStringLiteral("/d0/here")));
    writeProject(true);
    // The harness's time limit is the bound: a walk without end fails here.
    const ProgramRun run = backup();
    QVERIFY2(run.exitCode == 0, run.errors.constData());
    const QString out = m_home->path() + QStringLiteral("/out");
    QVERIFY(QDir().mkpath(out));
    QVERIFY(::run(QStringLiteral("unzip"),
                  {QStringLiteral("-q"), archive(5), QStringLiteral("-d"), out}));
    const Tree got = collectTree(out);
    // Each folder's file once, wherever the walk met the folder first.
    QMap<QByteArray, int> seen;
    // Any entry not ending in /f.txt means the walk stored something through a link that leaves
    // the tree or loops; files are counted by content, so renamed paths to the same folder still
    // collide.
    for (auto it = got.constBegin(); it != got.constEnd(); ++it) {
        QVERIFY2(it.key().endsWith("/f.txt"), it.key().constData());
        ++seen[it->content];
    }
    // Thirty distinct contents, each seen once: every folder stored once, however many paths lead
    // to it.
    QCOMPARE(seen.size(), count);
    for (const int times : std::as_const(seen))
        QCOMPARE(times, 1);
}

void TestHostileTrees::fileShrinkingWhileRead()
{
    // Large enough that the run is still reading when it is stopped.
    const qint64 size = 256ll * 1024 * 1024;
    const QString big = m_root + QStringLiteral("/big.bin");
    QVERIFY(writeIncompressibleFile(big, size));
    QVERIFY(makeFile(m_root, "small.txt", "small"));
    writeProject();
    QProcess process;
    // The program is started here directly because the test needs its process id to stop it; the
    // display variables are removed so that it runs without one.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(VW_BIN_DIR "/vaultwise"), {QStringLiteral("-bp")});
    QVERIFY(process.waitForStarted());
    // Once archive data is being written, the plan is made: stop the run,
    // cut the file to 1 MB as another program would, and let it go on.
    const bool stopped =
        waitForFileWithData(m_backup, process) && ::kill(pid_t(process.processId()), SIGSTOP) == 0;
    QVERIFY2(stopped, "the run ended before the file could be cut");
    // The file is cut to 1 MiB while the run is stopped, and the run is then resumed.
    QVERIFY(QFile::resize(big, 1024 * 1024));
    ::kill(pid_t(process.processId()), SIGCONT);
    QVERIFY(process.waitForFinished(120000));
    const QByteArray errors = process.readAllStandardError();
    // The run is incomplete (5) and names big.bin, and the counter still shows the archive was
    // kept.
    QCOMPARE(process.exitCode(), 5);
    QVERIFY2(errors.contains("big.bin: changed while it was read"), errors.constData());
    QCOMPARE(counter(), 6);
    // What was read is in the archive with a CRC that matches it.
    QByteArray output;
    // unzip -t checks every entry's CRC against its stored bytes, so the short data that was read
    // was recorded consistently.
    QVERIFY2(::run(QStringLiteral("unzip"), {QStringLiteral("-tq"), archive(5)}, &output),
             output.constData());
    // The same buffer is reused; it now holds only small.txt's bytes, printed by unzip -p.
    QVERIFY(::run(QStringLiteral("unzip"),
                  {QStringLiteral("-p"), archive(5), QStringLiteral("small.txt")}, &output));
    QCOMPARE(output, QByteArray("small"));
}

// A test main without a GUI application object; the .moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestHostileTrees)
#include "tst_hostiletrees.moc"
