/*
 * Qt Test suite for RestoreWindow. Before each test, init builds a fresh temporary sandbox holding
 * a root folder with the three files of kFiles. Each test then makes an archive, either with the
 * external zip tool or with ZipBytes, opens the window on it through openWindow, and works the
 * window's widgets, which it finds by object name. The restore helper selects rows found by
 * EntryNameRole and waits for restoreEnded. Answers for the ScriptedPrompter must be queued before
 * the action that prompts; the calls it records are checked afterwards. cleanup drops the sandbox
 * so no files carry over between tests or data rows.
 */
#include "chainfixture.h"
#include "dialogdriver.h"
#include "filetree.h"
#include "scriptedprompter.h"
#include "testsupport.h"
#include "ui/archivetreemodel.h"
#include "ui/restorewindow.h"
#include "zipbytes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTreeView>
#include <QtTest>
#include <sys/stat.h>

// The restore window driven offscreen: archives written by zip (another
// tool's, plain and encrypted) and by the test, restored into the project's
// root folder or another one, with its questions answered by the scripted
// prompter.
class TestRestoreWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void showsEntriesAsATree();
    void filterKeepsMatchesAndTheirFolders_data();
    void filterKeepsMatchesAndTheirFolders();
    void restoresSelectionOrAll_data();
    void restoresSelectionOrAll();
    void encryptedArchive_data();
    void encryptedArchive();
    void askAboutExistingFiles_data();
    void askAboutExistingFiles();
    void opensAnArchiveThePickerGives();
    void cancelLeavesNoPartialFile();
    void help();
    void restoresTheTreeAsOfARun();
    void treeAsOfAnEncryptedRun();

private:
    // Zips the root folder's files (by their names below it) into `archive`.
    bool zipRoot(const QString &archive, const QString &password = QString());
    // Shows a window built from a RestoreSource pointing at the sandbox; the caller owns it
    // through the returned pointer.
    std::unique_ptr<RestoreWindow> openWindow(const QStringList &archives,
                                              const QByteArray &projectPassword = {},
                                              bool asOfRun = false);
    // The row of an entry name in the window's tree (the view's model).
    QModelIndex rowOf(RestoreWindow &window, const QByteArray &name) const;
    // Selects the named rows and presses `button`; waits for the restore.
    bool restore(RestoreWindow &window, const QList<QByteArray> &names, const char *button);
    // Finds a widget by object name; returns null when none matches, and callers dereference the
    // result directly.
    template <typename T> T *child(RestoreWindow &window, const char *name) const
    {
        return window.findChild<T *>(QLatin1String(name));
    }

    // Recreated by init for every test and data row, and destroyed by cleanup, which removes
    // everything under it.
    std::unique_ptr<QTemporaryDir> m_sandbox;
    QString m_root;
    // Destination used when a restore goes somewhere other than the root; tests type it into
    // editFolder rather than creating it themselves.
    QString m_other;
    QString m_archive;
    // Answers queued with answer() are consumed in order; reset() in init clears both the answers
    // and the recorded calls.
    ScriptedPrompter m_prompter;
};

namespace {
// Entry names as the archive stores them: relative to the root, with '/' between folders.
const QByteArray kTop = "top.txt";
const QByteArray kA = "docs/a.txt";
// kB is 5000 bytes so that the size column can be checked against the exact number 5000.
const QByteArray kB = "docs/sub/b.txt";
const QMap<QByteArray, QByteArray> kFiles{
    {kTop, "top of the tree\n"}, {kA, "alpha\n"}, {kB, QByteArray(5000, 'b')}};

// Turns byte names into strings so lists of entry names can be compared as QStringList.
QStringList names(const QList<QByteArray> &bytes)
{
    QStringList list;
    for (const QByteArray &name : bytes)
        list << QString::fromUtf8(name);
    return list;
}
} // namespace

// A fixed umask makes the permission bits of files created by the tests predictable, so they do
// not depend on the user's environment when mode bits are compared after a restore.
void TestRestoreWindow::initTestCase()
{
    ::umask(022);
}

void TestRestoreWindow::init()
{
    m_sandbox = std::make_unique<QTemporaryDir>();
    QVERIFY(m_sandbox->isValid());
    m_root = m_sandbox->path() + QStringLiteral("/root");
    m_other = m_sandbox->path() + QStringLiteral("/other");
    // The archive sits beside the root, not inside it, so zipping the root's "." never picks up
    // the archive itself.
    m_archive = m_sandbox->path() + QStringLiteral("/backup.zip");
    QVERIFY(QDir().mkpath(m_root));
    // Writes the three fixture files under the root, creating the docs and docs/sub folders as
    // needed.
    for (auto it = kFiles.cbegin(); it != kFiles.cend(); ++it)
        QVERIFY(makeFile(m_root, it.key(), it.value()));
    m_prompter.reset();
}

void TestRestoreWindow::cleanup()
{
    m_sandbox.reset();
}

// Running zip inside the root with "." stores names relative to it, such as "docs/a.txt", and -r
// also adds the folder entries "docs/" and "docs/sub/". -P encrypts with the given password. A run
// that does not finish within 60 seconds, crashes or exits non-zero returns false.
bool TestRestoreWindow::zipRoot(const QString &archive, const QString &password)
{
    QProcess zip;
    zip.setWorkingDirectory(m_root);
    QStringList arguments{QStringLiteral("-q"), QStringLiteral("-r")};
    if (!password.isEmpty())
        arguments << QStringLiteral("-P") << password;
    arguments << archive << QStringLiteral(".");
    zip.start(QStringLiteral("zip"), arguments);
    return zip.waitForFinished(60000) && zip.exitStatus() == QProcess::NormalExit &&
           zip.exitCode() == 0;
}

// backupFolder is the sandbox itself, which is where the archive picker starts;
// opensAnArchiveThePickerGives checks this through the open call's text.
std::unique_ptr<RestoreWindow> TestRestoreWindow::openWindow(const QStringList &archives,
                                                             const QByteArray &projectPassword,
                                                             bool asOfRun)
{
    RestoreSource source;
    source.asOfRun = asOfRun;
    source.rootFolder = m_root;
    source.archives = archives;
    source.password = projectPassword;
    source.backupFolder = m_sandbox->path();
    auto window = std::make_unique<RestoreWindow>(source, &m_prompter);
    window->show();
    return window;
}

// Searches the model the view actually shows, so an entry hidden by the filter gives an invalid
// index. The search starts at the first top-level row, recurses, matches the full entry name
// exactly and stops at one hit; value(0) yields an invalid index when nothing matched.
QModelIndex TestRestoreWindow::rowOf(RestoreWindow &window, const QByteArray &name) const
{
    QAbstractItemModel *model = child<QTreeView>(window, "viewEntries")->model();
    const QModelIndexList found = model->match(model->index(0, 0), ArchiveTreeModel::EntryNameRole,
                                               name, 1, Qt::MatchExactly | Qt::MatchRecursive);
    return found.value(0);
}

// The selection is cleared first so rows picked by an earlier call do not add to this one. A name
// with no visible row, or a disabled button, returns false before anything is clicked. The spy is
// created before the click so a restoreEnded emitted while the restore runs is not missed. Waiting
// gives up after 60 seconds.
bool TestRestoreWindow::restore(RestoreWindow &window, const QList<QByteArray> &selection,
                                const char *button)
{
    auto *view = child<QTreeView>(window, "viewEntries");
    view->clearSelection();
    for (const QByteArray &name : selection) {
        const QModelIndex index = rowOf(window, name);
        if (!index.isValid())
            return false;
        view->selectionModel()->select(index,
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QSignalSpy ended(&window, &RestoreWindow::restoreEnded);
    auto *press = child<QPushButton>(window, button);
    if (!press->isEnabled())
        return false;
    press->click();
    // A restore that never starts (an encrypted archive left closed) ends at
    // once without the signal.
    return window.isRestoring() ? ended.wait(60000) : true;
}

// Reads the top two levels through the view's model, which shows them sorted, while b is looked up
// in the window's own ArchiveTreeModel.
void TestRestoreWindow::showsEntriesAsATree()
{
    QVERIFY(zipRoot(m_archive));
    auto window = openWindow({m_archive});
    QCOMPARE(window->archive(), m_archive);
    ArchiveTreeModel *model = window->model();
    // Top level as the view shows it: folders first, then files, each by
    // name.
    QAbstractItemModel *shown = child<QTreeView>(*window, "viewEntries")->model();
    QStringList top;
    for (int row = 0; row < shown->rowCount(); ++row)
        top << shown->index(row, 0).data().toString();
    QCOMPARE(top, QStringList({QStringLiteral("docs"), QStringLiteral("top.txt")}));
    const QModelIndex docs = shown->index(0, 0);
    QStringList inDocs;
    for (int row = 0; row < shown->rowCount(docs); ++row)
        inDocs << shown->index(row, 0, docs).data().toString();
    QCOMPARE(inDocs, QStringList({QStringLiteral("sub"), QStringLiteral("a.txt")}));
    const QModelIndex b = model
                              ->match(model->index(0, 0), ArchiveTreeModel::EntryNameRole, kB, 1,
                                      Qt::MatchExactly | Qt::MatchRecursive)
                              .value(0);
    QVERIFY(b.isValid());
    QCOMPARE(b.data().toString(), QStringLiteral("b.txt"));
    QCOMPARE(b.parent().data().toString(), QStringLiteral("sub"));
    QCOMPARE(b.parent().parent().data().toString(), QStringLiteral("docs"));
    // The size column keeps the raw byte count under Qt::UserRole, 5000 here, and displays it
    // formatted by the locale.
    QCOMPARE(b.siblingAtColumn(ArchiveTreeModel::SizeColumn).data(Qt::UserRole).toLongLong(), 5000);
    QCOMPARE(b.siblingAtColumn(ArchiveTreeModel::SizeColumn).data().toString(),
             QLocale().formattedDataSize(5000));
    // The modified column shows kFileTime, the time the fixture files were given, in the locale's
    // short format.
    QCOMPARE(b.siblingAtColumn(ArchiveTreeModel::ModifiedColumn).data().toString(),
             QLocale().toString(QDateTime::fromSecsSinceEpoch(kFileTime), QLocale::ShortFormat));
}

// Folder entries end in '/'. "B.TX" matches "b.txt" despite the different case and keeps both
// folders above it. Typing "none such" hides even "docs/". An empty filter types nothing, so every
// file stays visible.
void TestRestoreWindow::filterKeepsMatchesAndTheirFolders_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QList<QByteArray>>("shown");
    QTest::addColumn<QList<QByteArray>>("hidden");
    QTest::newRow("a file deep down")
        << QStringLiteral("B.TX") << QList<QByteArray>({"docs/", "docs/sub/", kB})
        << QList<QByteArray>({kTop, kA});
    QTest::newRow("a folder shows with its matching files only")
        << QStringLiteral("sub") << QList<QByteArray>({"docs/", "docs/sub/"})
        << QList<QByteArray>({kTop, kA});
    QTest::newRow("nothing") << QStringLiteral("none such") << QList<QByteArray>()
                             << QList<QByteArray>({kTop, kA, kB, "docs/"});
    QTest::newRow("cleared") << QString() << QList<QByteArray>({kTop, kA, kB})
                             << QList<QByteArray>();
}

// keyClicks types the filter one key at a time into editFilter, as a user would; each failing
// check reports the entry's name.
void TestRestoreWindow::filterKeepsMatchesAndTheirFolders()
{
    QFETCH(QString, filter);
    QFETCH(QList<QByteArray>, shown);
    QFETCH(QList<QByteArray>, hidden);
    QVERIFY(zipRoot(m_archive));
    auto window = openWindow({m_archive});
    QTest::keyClicks(child<QLineEdit>(*window, "editFilter"), filter);
    for (const QByteArray &name : shown)
        QVERIFY2(rowOf(*window, name).isValid(), name.constData());
    for (const QByteArray &name : hidden)
        QVERIFY2(!rowOf(*window, name).isValid(), name.constData());
}

// An empty selection means pressing Restore All; selecting a folder restores the files below it.
// The restored lists are kept in sorted order, because they are compared in order with the keys of
// the collected tree.
void TestRestoreWindow::restoresSelectionOrAll_data()
{
    QTest::addColumn<QList<QByteArray>>("selection");
    QTest::addColumn<bool>("toOriginal");
    QTest::addColumn<QList<QByteArray>>("restored");
    QTest::newRow("one file to another folder")
        << QList<QByteArray>({kA}) << false << QList<QByteArray>({kA});
    QTest::newRow("a folder to another folder")
        << QList<QByteArray>({"docs/sub/"}) << false << QList<QByteArray>({kB});
    QTest::newRow("two to the original place")
        << QList<QByteArray>({kTop, "docs/sub/"}) << true << QList<QByteArray>({kB, kTop});
    QTest::newRow("all to another folder")
        << QList<QByteArray>() << false << QList<QByteArray>({kA, kB, kTop});
    QTest::newRow("all to the original place")
        << QList<QByteArray>() << true << QList<QByteArray>({kA, kB, kTop});
}

// The tree is collected before the root is removed, so its bytes, times and modes can serve as the
// expected result. Removing the root for restores to the original place means no existing file can
// raise a question, which is why the prompter must record no calls.
void TestRestoreWindow::restoresSelectionOrAll()
{
    QFETCH(QList<QByteArray>, selection);
    QFETCH(bool, toOriginal);
    QFETCH(QList<QByteArray>, restored);
    QVERIFY(zipRoot(m_archive));
    const Tree before = collectTree(m_root);
    if (toOriginal)
        QVERIFY(QDir(m_root).removeRecursively());
    auto window = openWindow({m_archive});
    // Typing a folder is expected to switch the destination choice to radioFolder by itself;
    // otherwise radioOriginal stays checked.
    if (!toOriginal) {
        QTest::keyClicks(child<QLineEdit>(*window, "editFolder"), m_other);
        QVERIFY(child<QRadioButton>(*window, "radioFolder")->isChecked());
    } else {
        QVERIFY(child<QRadioButton>(*window, "radioOriginal")->isChecked());
    }
    QVERIFY(
        restore(*window, selection, selection.isEmpty() ? "btnRestoreAll" : "btnRestoreSelected"));
    QCOMPARE(window->lastReport().restored, restored.size());
    QVERIFY(window->lastReport().notRestored.isEmpty());
    const Tree got = collectTree(toOriginal ? m_root : m_other);
    QCOMPARE(names(got.keys()), names(restored));
    // Bytes, times and permission bits as they were backed up.
    for (const QByteArray &name : restored)
        QCOMPARE(got.value(name), before.value(name));
    // A finished restore leaves the progress bar at its maximum.
    QCOMPARE(child<QProgressBar>(*window, "progressRestore")->value(),
             child<QProgressBar>(*window, "progressRestore")->maximum());
    QVERIFY(m_prompter.calls().isEmpty());
}

// Each row lists the project password, the passwords typed in turn, the prompts expected as "kind:
// title", and whether the files came back. The archive's password is "r1ght é", and the first
// row's project password is the same text as UTF-8 bytes, so it opens the archive with no
// question. A wrong password costs a password prompt plus a warning message before the next ask.
void TestRestoreWindow::encryptedArchive_data()
{
    QTest::addColumn<QByteArray>("projectPassword");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QStringList>("asked"); // the prompter's summary
    QTest::addColumn<bool>("restored");
    const QString password = QStringLiteral("password: Password");
    const QString wrong = QStringLiteral("message: Password");
    QTest::newRow("the project's password opens it")
        << QByteArray("r1ght \xc3\xa9") << QStringList() << QStringList() << true;
    QTest::newRow("a wrong one typed, then the right one")
        << QByteArray("the project's, not the archive's")
        << QStringList({QStringLiteral("wrong"), QStringLiteral("r1ght é")})
        << QStringList({password, wrong, password}) << true;
    QTest::newRow("no project password, the right one typed")
        << QByteArray() << QStringList({QStringLiteral("r1ght é")}) << QStringList({password})
        << true;
    QTest::newRow("a wrong one typed, then given up")
        << QByteArray() << QStringList({QStringLiteral("wrong")})
        << QStringList({password, wrong, password}) << false;
}

// After the first typed password, each further one is preceded by an OK for the warning box. For
// example, typed "wrong" then "r1ght é" queues "wrong", Ok, "r1ght é" for the asks password,
// message, password.
void TestRestoreWindow::encryptedArchive()
{
    QFETCH(QByteArray, projectPassword);
    QFETCH(QStringList, typed);
    QFETCH(QStringList, asked);
    QFETCH(bool, restored);
    QVERIFY(zipRoot(m_archive, QStringLiteral("r1ght é")));
    const Tree before = collectTree(m_root);
    auto window = openWindow({m_archive}, projectPassword);
    QTest::keyClicks(child<QLineEdit>(*window, "editFolder"), m_other);
    // Each password typed; a wrong one is told in a box, closed with OK.
    for (qsizetype i = 0; i < typed.size(); ++i) {
        if (i > 0)
            m_prompter.answer(QMessageBox::Ok);
        m_prompter.answer(typed.at(i));
    }
    // When more prompts are expected than the 2n-1 covered by the loop, a warning follows the last
    // typed password. For one typed password and three prompts (3 > 1), an extra OK closes it, and
    // the final password ask finds no answer queued.
    if (!typed.isEmpty() && asked.size() > 2 * typed.size() - 1)
        m_prompter.answer(QMessageBox::Ok);
    // When no restore starts, restore still returns true, so this check passes in the row that
    // gives up.
    QVERIFY(restore(*window, {}, "btnRestoreAll"));
    QCOMPARE(m_prompter.summary(), asked);
    QCOMPARE(m_prompter.unusedAnswers(), 0);
    for (const ScriptedPrompter::Call &call : m_prompter.calls()) {
        // A wrong password is told as such, naming the archive.
        if (call.kind == QLatin1String("message")) {
            QCOMPARE(call.icon, QMessageBox::Warning);
            QVERIFY2(call.text.contains(QStringLiteral("backup.zip")), qPrintable(call.text));
        }
    }
    // Nothing is written before the password is right.
    const Tree got = collectTree(m_other);
    if (restored) {
        QCOMPARE(got, before);
    } else {
        QVERIFY(got.isEmpty());
        QVERIFY(!QFileInfo::exists(m_other) ||
                QDir(m_other).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    }
}

// Answers are stored as plain ints in a QList<int>. In the replaced string, character i refers to
// entry i in the order kA, kB, kTop. For example, "011" with No then YesToAll means two questions,
// with only the first file kept.
void TestRestoreWindow::askAboutExistingFiles_data()
{
    QTest::addColumn<QList<int>>("answers"); // QMessageBox::StandardButton values
    QTest::addColumn<int>("questions");
    // For docs/a.txt, docs/sub/b.txt and top.txt, in the archive's order:
    // 1 where the file from the backup replaced the changed one.
    QTest::addColumn<QByteArray>("replaced");
    QTest::addColumn<bool>("cancelled");
    QTest::newRow("no to the first, yes to all after")
        << QList<int>({QMessageBox::No, QMessageBox::YesToAll}) << 2 << QByteArray("011") << false;
    QTest::newRow("no to all") << QList<int>({QMessageBox::NoToAll}) << 1 << QByteArray("000")
                               << false;
    QTest::newRow("yes to all") << QList<int>({QMessageBox::YesToAll}) << 1 << QByteArray("111")
                                << false;
    QTest::newRow("one at a time")
        << QList<int>({QMessageBox::Yes, QMessageBox::No, QMessageBox::Yes}) << 3
        << QByteArray("101") << false;
    QTest::newRow("yes, then no to all")
        << QList<int>({QMessageBox::Yes, QMessageBox::NoToAll}) << 2 << QByteArray("100") << false;
    QTest::newRow("cancel") << QList<int>({QMessageBox::Cancel}) << 1 << QByteArray("000") << true;
}

// ZipBytes writes the entries in the order given, which fixes the order of the questions checked
// below.
void TestRestoreWindow::askAboutExistingFiles()
{
    QFETCH(QList<int>, answers);
    QFETCH(int, questions);
    QFETCH(QByteArray, replaced);
    QFETCH(bool, cancelled);
    const QList<QByteArray> order{kA, kB, kTop};
    ZipBytes zip;
    for (const QByteArray &name : order)
        zip.add({name, kFiles.value(name)});
    QVERIFY(writeFile(m_archive, zip.bytes()));
    // The files changed since the backup; the window restores over them.
    for (const QByteArray &name : order)
        QVERIFY(writeFile(m_root + QLatin1Char('/') + QString::fromUtf8(name), "changed"));
    auto window = openWindow({m_archive});
    QCOMPARE(child<QComboBox>(*window, "cmbExisting")->currentIndex(), 0); // ask
    for (const int answer : answers)
        m_prompter.answer(QMessageBox::StandardButton(answer));
    QVERIFY(restore(*window, {}, "btnRestoreAll"));
    QCOMPARE(m_prompter.calls().size(), questions);
    QCOMPARE(m_prompter.unusedAnswers(), 0);
    for (int i = 0; i < questions; ++i) {
        const ScriptedPrompter::Call &call = m_prompter.calls().at(i);
        QCOMPARE(call.kind, QStringLiteral("message"));
        QCOMPARE(call.buttons, QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No |
                                   QMessageBox::NoToAll | QMessageBox::Cancel);
        QCOMPARE(call.defaultButton, QMessageBox::No);
        // Each question's text starts with the entry's name followed by a space.
        QVERIFY2(call.text.startsWith(QString::fromUtf8(order.at(i)) + QLatin1Char(' ')),
                 qPrintable(call.text));
        // Both files are described: the one in the folder and the entry.
        QVERIFY2(call.informativeText.contains(QLocale().formattedDataSize(7)),
                 qPrintable(call.informativeText));
    }
    QCOMPARE(window->lastReport().cancelled, cancelled);
    const Tree got = collectTree(m_root);
    QCOMPARE(got.size(), order.size());
    for (int i = 0; i < order.size(); ++i) {
        const QByteArray expected = replaced.at(i) == '1' ? kFiles.value(order.at(i)) : "changed";
        QCOMPARE(got.value(order.at(i)).content, expected);
    }
    // Only the files actually replaced count as restored; for example, "101" gives 2.
    QCOMPARE(window->lastReport().restored, replaced.count('1'));
}

// The 70000 'x' bytes stand in front of the archive, and zip -A adjusts the offsets recorded in
// the archive so it still opens with that prefix.
void TestRestoreWindow::opensAnArchiveThePickerGives()
{
    // A self-extracting archive: a program with the archive appended.
    const QString sfx = m_sandbox->path() + QStringLiteral("/backup.exe");
    QVERIFY(zipRoot(m_archive));
    QVERIFY(writeFile(sfx, QByteArray(70000, 'x') + readFile(m_archive)));
    QProcess adjust;
    adjust.start(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-A"), sfx});
    QVERIFY(adjust.waitForFinished(60000) && adjust.exitCode() == 0);
    // With no archive given, the window starts empty and Restore All stays disabled until one is
    // opened.
    auto window = openWindow({});
    QVERIFY(window->archive().isEmpty());
    QVERIFY(!child<QPushButton>(*window, "btnRestoreAll")->isEnabled());
    // The path queued here answers the picker that btnOpenArchive opens; the picker's recorded
    // text is the folder it starts in.
    m_prompter.answer(sfx);
    child<QPushButton>(*window, "btnOpenArchive")->click();
    QCOMPARE(m_prompter.summary(), QStringList({QStringLiteral("open: Open archive")}));
    QCOMPARE(m_prompter.calls().at(0).text, m_sandbox->path());
    QCOMPARE(window->archive(), sfx);
    // Clears the recorded open call so later prompts are counted from here.
    m_prompter.reset();
    QVERIFY(rowOf(*window, kB).isValid());
    QTest::keyClicks(child<QLineEdit>(*window, "editFolder"), m_other);
    QVERIFY(restore(*window, {kB}, "btnRestoreSelected"));
    QCOMPARE(collectTree(m_other).value(kB).content, kFiles.value(kB));
}

void TestRestoreWindow::cancelLeavesNoPartialFile()
{
    // A gibibyte of zeros takes long enough to write that Cancel, pressed as
    // the progress bar first moves, lands in the middle of it.
    ZipBytes zip;
    // The order matters: first.txt is written in full before the large entry, and after.txt is
    // never reached once Cancel lands in the middle.
    zip.add({"first.txt", "first"});
    ZipBytes::Entry large{"large.bin", QByteArray()};
    // 1 << 30 is 1073741824 zero bytes.
    large.zeros = 1LL << 30;
    zip.add(large);
    zip.add({"after.txt", "after"});
    QVERIFY(writeFile(m_archive, zip.bytes()));
    auto window = openWindow({m_archive});
    QTest::keyClicks(child<QLineEdit>(*window, "editFolder"), m_other);
    auto *bar = child<QProgressBar>(*window, "progressRestore");
    auto *cancel = child<QPushButton>(*window, "btnCancel");
    // Cancel is enabled only while a restore runs.
    QVERIFY(!cancel->isEnabled());
    int valueWhenCancelled = -1;
    // Clicks Cancel once, the first time the bar moves above zero while Cancel is enabled, and
    // records that value so the test can show the click came mid-way, strictly between 0 and the
    // maximum.
    connect(bar, &QProgressBar::valueChanged, this, [&](int value) {
        if (value > 0 && valueWhenCancelled < 0 && cancel->isEnabled()) {
            valueWhenCancelled = value;
            cancel->click();
        }
    });
    QVERIFY(restore(*window, {}, "btnRestoreAll"));
    QVERIFY(valueWhenCancelled > 0 && valueWhenCancelled < bar->maximum());
    QVERIFY(window->lastReport().cancelled);
    // After the cancel, the buttons return to their idle state, so a new restore can be started.
    QVERIFY(!cancel->isEnabled());
    QVERIFY(child<QPushButton>(*window, "btnRestoreAll")->isEnabled());
    // first.txt is whole; of the large entry nothing is left, not even
    // under a temporary name.
    QCOMPARE(QDir(m_other).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList({QStringLiteral("first.txt")}));
}

// HelpCatcher collects the URLs the window asks to open. Help is asked for twice, by the button
// and by F1, and each request should point at restore.html.
void TestRestoreWindow::help()
{
    HelpCatcher catcher;
    auto window = openWindow({});
    child<QPushButton>(*window, "btnHelp")->click();
    // F1 reaches the window only once it is active, so the test waits for that before sending the
    // key.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_F1);
    QCOMPARE(catcher.urls.size(), 2);
    for (const QUrl &url : catcher.urls)
        QVERIFY(url.path().endsWith(QLatin1String("/restore.html")));
}

// An archive of an incremental backup opened as the history's Restore...
// opens it: the tree as of its run, from every archive of the chain, the
// file whose archive is gone listed; restored from the right archives.
void TestRestoreWindow::restoresTheTreeAsOfARun()
{
    // Each chainArchive gives a file name, a run id, the id of the run before it, and manifest
    // lines. In I3, a.txt is marked "-" and top.txt and b.txt are marked "=", so the run shows
    // top.txt and b.txt but not a.txt, and b.txt comes back with F.zip's content.
    const QString folder = m_sandbox->path() + QStringLiteral("/chain");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(writeChain(
        folder, {chainArchive("F.zip", "f1", "", {"+ top.txt", "+ docs/a.txt", "+ docs/sub/b.txt"}),
                 chainArchive("I2.zip", "i2", "f1",
                              {"= top.txt", "+ docs/a.txt", "= docs/sub/b.txt", "+ new.txt"}),
                 chainArchive("I3.zip", "i3", "i2",
                              {"= top.txt", "- docs/a.txt", "= docs/sub/b.txt", "+ new.txt"})}));
    auto window = openWindow({folder + QStringLiteral("/I3.zip")}, {}, true);
    auto *asOfRun = child<QCheckBox>(*window, "checkAsOfRun");
    QVERIFY(asOfRun->isEnabled());
    QVERIFY(asOfRun->isChecked());
    QVERIFY(window->showsRun());
    QVERIFY(rowOf(*window, "top.txt").isValid());
    QVERIFY(rowOf(*window, "docs/sub/b.txt").isValid());
    QVERIFY(!rowOf(*window, "docs/a.txt").isValid());
    child<QRadioButton>(*window, "radioFolder")->setChecked(true);
    child<QLineEdit>(*window, "editFolder")->setText(m_other);
    // Selecting "docs/" brings back only b.txt, since a.txt is not part of this run.
    QVERIFY(restore(*window, {"docs/", "new.txt"}, "btnRestoreSelected"));
    QCOMPARE(collectTree(m_other).keys(), QList<QByteArray>({"docs/sub/b.txt", "new.txt"}));
    QCOMPARE(readFile(m_other + QStringLiteral("/docs/sub/b.txt")), "docs/sub/b.txt of f1");
    QCOMPARE(readFile(m_other + QStringLiteral("/new.txt")), "new.txt of i3");
    QVERIFY(window->lastReport().notRestored.isEmpty());

    // The archive alone: its own entries only.
    asOfRun->setChecked(false);
    QVERIFY(!window->showsRun());
    QVERIFY(!rowOf(*window, "top.txt").isValid());
    QVERIFY(rowOf(*window, "new.txt").isValid());

    // With the full archive gone, its files are listed and the rest restored.
    QVERIFY(QFile::remove(folder + QStringLiteral("/F.zip")));
    asOfRun->setChecked(true);
    QVERIFY(window->showsRun());
    const auto *notRestored = child<QPlainTextEdit>(*window, "editNotRestored");
    QVERIFY(notRestored->isVisibleTo(window.get()));
    QVERIFY2(notRestored->toPlainText().contains(QStringLiteral("top.txt: ")),
             qPrintable(notRestored->toPlainText()));
    QVERIFY(child<QLabel>(*window, "lblStatus")
                ->text()
                .contains(QStringLiteral("2 of them cannot be restored")));
    const QString all = m_sandbox->path() + QStringLiteral("/all");
    child<QLineEdit>(*window, "editFolder")->setText(all);
    QVERIFY(restore(*window, {}, "btnRestoreAll"));
    QCOMPARE(collectTree(all).keys(), QList<QByteArray>({"new.txt"}));
    QList<QByteArray> named;
    for (const RestoreFailure &failure : window->lastReport().notRestored)
        named << failure.name;
    QCOMPARE(named, QList<QByteArray>({"top.txt", "docs/sub/b.txt"}));

    // An archive of another tool: no run to show.
    QVERIFY(zipRoot(m_archive));
    // An archive without a chain manifest leaves the as-of-run box disabled, even when asOfRun is
    // requested.
    auto plain = openWindow({m_archive}, {}, true);
    QVERIFY(!child<QCheckBox>(*plain, "checkAsOfRun")->isEnabled());
    QVERIFY(!plain->showsRun());
}

// A chain zipped by zip with a password: the project's password fails, the
// one typed opens every archive of the chain.
void TestRestoreWindow::treeAsOfAnEncryptedRun()
{
    // The chain is built by hand so zip can encrypt each archive with "s3cret". Each archive's
    // files go into their own folder named after the archive plus ".d", and the manifest under
    // .vaultwise is added after them.
    const QString folder = m_sandbox->path() + QStringLiteral("/chain");
    const QList<ChainArchive> chain = {chainArchive("F.zip", "f1", "", {"+ a.txt", "+ b.txt"}),
                                       chainArchive("I2.zip", "i2", "f1", {"+ a.txt", "= b.txt"})};
    for (const ChainArchive &archive : chain) {
        // The archive's files and its manifest, zipped in that order.
        const QString files = m_sandbox->path() + QLatin1Char('/') + archive.fileName + ".d";
        QStringList names;
        QVERIFY(QDir().mkpath(files));
        for (const auto &file : archive.files) {
            QVERIFY(makeFile(files, file.first, file.second));
            names << QString::fromUtf8(file.first);
        }
        QVERIFY(makeFile(files, ".vaultwise/manifest", manifestText(archive)));
        names << QStringLiteral(".vaultwise/manifest");
        QVERIFY(QDir().mkpath(folder));
        QProcess zip;
        zip.setWorkingDirectory(files);
        zip.start(QStringLiteral("zip"),
                  QStringList{QStringLiteral("-q"), QStringLiteral("-P"), QStringLiteral("s3cret"),
                              folder + QLatin1Char('/') + archive.fileName}
                      << names);
        QVERIFY(zip.waitForFinished(60000) && zip.exitCode() == 0);
    }
    // Only one password answer is queued: the project password "not it" fails, and the single
    // prompt that follows must open both archives, as the one-entry summary confirms.
    m_prompter.answer(QStringLiteral("s3cret"));
    auto window = openWindow({folder + QStringLiteral("/I2.zip")}, "not it", true);
    QVERIFY(window->showsRun());
    QCOMPARE(m_prompter.summary(), QStringList({QStringLiteral("password: Password")}));
    child<QLineEdit>(*window, "editFolder")->setText(m_other);
    child<QRadioButton>(*window, "radioFolder")->setChecked(true);
    QVERIFY(restore(*window, {}, "btnRestoreAll"));
    // a.txt is added again in I2, so it comes from I2, while b.txt, marked "=", comes from F.zip.
    QCOMPARE(readFile(m_other + QStringLiteral("/a.txt")), "a.txt of i2");
    QCOMPARE(readFile(m_other + QStringLiteral("/b.txt")), "b.txt of f1");
    QCOMPARE(window->lastReport().restored, 2);
}

// QTEST_MAIN supplies main. The moc include after it is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(TestRestoreWindow)
#include "tst_restorewindow.moc"
