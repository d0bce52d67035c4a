/*
 * Tests how VFiler joins a VProject's rule statuses to a FilerModel shown in a VTreeView over the
 * sample folder. init makes a fresh numbered folder and a view with no model. Each test then calls
 * open, which writes a project file rooted at that folder, builds the project and the filer, and
 * waits until the top level lists 8 entries with includeSystems or 7 without, plus any entries the
 * test added. cleanup runs the model check once if a filer exists, then drops the filer, view and
 * project in that order and reloads the settings, so colour edits made by one test never reach the
 * next.
 */
#include "app/vaultwiseapplication.h"
#include "project/rulematcher.h"
#include "project/vproject.h"
#include "settings/vsettings.h"
#include "testsupport.h"
#include "ui/filermodel.h"
#include "ui/vfiler.h"
#include "ui/vtreeview.h"
#include "uitestsupport.h"

#include <QAbstractItemModelTester>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

// VTreeView, FilerModel and VFiler over the sample folder.
//
// At the end of every test QAbstractItemModelTester checks the model as one
// complete pass. It is not left attached: it would run again on every change,
// fetching the folders above the root folder ("/" and down) as it goes, and
// the model would go on listing those, reading every file there for its icon.
class TestFilerView : public QObject
{
    Q_OBJECT
public:
    // m_home is the TestHome folder made in main; every per-test folder and project file lies
    // under it.
    explicit TestFilerView(const QString &home) : m_home(home) {}

private slots:
    void init();
    void cleanup();
    void modelStaysConsistentWhileFoldersChange();
    void rootContentsFormTheTopLevel_data();
    void rootContentsFormTheTopLevel();
    void everyColumnTakesTheStatusColor_data();
    void everyColumnTakesTheStatusColor();
    void settingsColorShowsWithoutRefresh();
    void ruleEditRecolorsWithoutRebuild();
    void rootPropertyOnlyStoresText();
    void deletingTheFilerLeavesTheViewEmpty();
    void missingRootShowsNothing_data();
    void missingRootShowsNothing();
    void currentChangedOncePerMove();
    void currentEntryIsScrolledIntoView();

private:
    // Shows the sample folder; `extraEntries` were added to it by the test.
    void open(bool includeSystems, int extraEntries = 0);
    void checkModel() const;
    // Names are relative to m_root and may hold a '/', as in "cache/a.txt".
    QModelIndex indexOf(const QString &name) const { return model()->index(path(name)); }
    QString path(const QString &name) const { return m_root + QLatin1Char('/') + name; }
    FilerModel *model() const { return m_filer->model(); }
    SettingsData &colors() const { return VaultwiseApplication::application()->settings()->data(); }

    QString m_home;
    QString m_root;
    std::unique_ptr<VProject> m_project;
    std::unique_ptr<VTreeView> m_view;
    // VFiler is given raw pointers to the view and the project, so it must go before them; cleanup
    // resets it first, and member order gives the same order on destruction.
    std::unique_ptr<VFiler> m_filer;
    // Counts init calls, so the third test works in "<home>/work/root3".
    int m_run = 0;
};

void TestFilerView::init()
{
    // A fresh folder per test: the file system model caches what it saw.
    m_root = m_home + QStringLiteral("/work/root%1").arg(++m_run);
    QVERIFY(makeSampleTree(m_root));
    m_view = std::make_unique<VTreeView>();
    m_view->resize(600, 400);
}

void TestFilerView::cleanup()
{
    if (m_filer)
        checkModel(); // last: no event may reach the model after the pass
    // The filer goes before the view and the project it points to.
    m_filer.reset();
    m_view.reset();
    m_project.reset();
    VaultwiseApplication::application()->settings()->load(); // the default colours again
}

void TestFilerView::open(bool includeSystems, int extraEntries)
{
    // The project file lies beside the folder, for example work/root3.vwp next to work/root3.
    const QString file = m_root + QStringLiteral(".vwp");
    QVERIFY(writeProject(file, m_root, sampleRules(includeSystems)));
    m_project = std::make_unique<VProject>(file, VaultwiseApplication::application()->settings());
    // Confirms that the project read back, as its root, the folder written into the file.
    QCOMPARE(m_project->rootFolder(), m_root);
    m_filer = std::make_unique<VFiler>(nullptr, m_view.get(), m_project.get(), m_root);
    // Polls, because the entries arrive after the filer is built; with includeSystems and one
    // extra entry it waits for 9 rows.
    QTRY_COMPARE(model()->rowCount(m_view->rootIndex()), (includeSystems ? 8 : 7) + extraEntries);
}

void TestFilerView::checkModel() const
{
    // The tester exists only within this function: constructing it performs the whole pass, and it
    // is gone before any later change.
    QAbstractItemModelTester tester(model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void TestFilerView::modelStaysConsistentWhileFoldersChange()
{
    open(true);
    m_view->show();
    m_view->expandAll();
    // expandAll makes the model fetch docs; wait until its one sample file is listed before the
    // folders change.
    QTRY_COMPARE(model()->rowCount(indexOf(QStringLiteral("docs"))), 1);
    QVERIFY(writeFile(path(QStringLiteral("docs/new.txt")), "new"));
    QVERIFY(QFile::remove(path(QStringLiteral("plain.txt"))));
    QTRY_COMPARE(model()->rowCount(indexOf(QStringLiteral("docs"))), 2);
    QTRY_COMPARE(model()->rowCount(m_view->rootIndex()), 7);
    // A rule change comes last, so the pass in cleanup sees the model after a rule change as well
    // as after file changes.
    QVERIFY(m_project->addExclude(path(QStringLiteral("docs")),
                                  QFileInfo(path(QStringLiteral("docs")))));
}

void TestFilerView::rootContentsFormTheTopLevel_data()
{
    QTest::addColumn<bool>("includeSystems");
    QTest::addColumn<QStringList>("names");
    const QStringList common = {"cache",      "docs",      "keep.doc", "link.txt",
                                "locked.txt", "plain.txt", "skip.bak"};
    QTest::newRow("without systems") << false << common;
    QTest::newRow("with systems") << true << (QStringList(common) << ".hidden.txt");
}

void TestFilerView::rootContentsFormTheTopLevel()
{
    QFETCH(bool, includeSystems);
    QFETCH(QStringList, names);
    open(includeSystems);
    // The view's root index is the root folder itself, so its rows are the folder's contents.
    QCOMPARE(model()->filePath(m_view->rootIndex()), m_root);
    QStringList listed;
    for (int row = 0; row < model()->rowCount(m_view->rootIndex()); ++row)
        listed << model()->index(row, 0, m_view->rootIndex()).data().toString();
    listed.sort();
    names.sort();
    QCOMPARE(listed, names); // never "." or "..", and hidden entries only with systems
}

void TestFilerView::everyColumnTakesTheStatusColor_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("status");
    QTest::newRow("plain file") << "plain.txt" << int(RuleStatus::Normal);
    QTest::newRow("excluded file") << "skip.bak" << int(RuleStatus::Exclude);
    QTest::newRow("included file") << "keep.doc" << int(RuleStatus::Include);
    QTest::newRow("read-only file") << "locked.txt" << int(RuleStatus::ReadOnly);
    QTest::newRow("symbolic link") << "link.txt" << int(RuleStatus::System);
    QTest::newRow("hidden file") << ".hidden.txt" << int(RuleStatus::Hidden);
    QTest::newRow("excluded folder") << "cache" << int(RuleStatus::Exclude);
    QTest::newRow("file in excluded folder") << "cache/a.txt" << int(RuleStatus::Exclude);
}

void TestFilerView::everyColumnTakesTheStatusColor()
{
    QFETCH(QString, name);
    QFETCH(int, status);
    // Six different colours, so that every status is told apart.
    SettingsData &c = colors();
    // Each RuleStatus value is used directly as an index into this array; the colours differ only
    // in red, from 1 to 6.
    const QColor byStatus[] = {QColor(1, 0, 0), QColor(2, 0, 0), QColor(3, 0, 0),
                               QColor(4, 0, 0), QColor(5, 0, 0), QColor(6, 0, 0)};
    c.normalColor = byStatus[RuleStatus::Normal];
    c.excludeColor = byStatus[RuleStatus::Exclude];
    c.includeColor = byStatus[RuleStatus::Include];
    c.systemColor = byStatus[RuleStatus::System];
    c.hiddenColor = byStatus[RuleStatus::Hidden];
    c.readOnlyColor = byStatus[RuleStatus::ReadOnly];
    open(true);
    // Expanding everything lets nested names such as "cache/a.txt" get an index; the wait covers
    // the folder still being listed.
    m_view->expandAll();
    QTRY_VERIFY(indexOf(name).isValid());
    const QModelIndex first = indexOf(name);
    // The four QFileSystemModel columns: name, size, type and date modified.
    QCOMPARE(model()->columnCount(first.parent()), 4);
    for (int column = 0; column < 4; ++column) {
        const QModelIndex cell = first.siblingAtColumn(column);
        QCOMPARE(model()->data(cell, Qt::ForegroundRole).value<QColor>(), byStatus[status]);
        // Only the text colour is the project's: the text is the model's own.
        QCOMPARE(model()->data(cell, Qt::DisplayRole),
                 model()->QFileSystemModel::data(cell, Qt::DisplayRole));
    }
}

void TestFilerView::settingsColorShowsWithoutRefresh()
{
    open(false);
    const QModelIndex excluded = indexOf(QStringLiteral("skip.bak"));
    // Without any edit the excluded file shows the default colour loaded from the settings.
    QCOMPARE(model()->data(excluded, Qt::ForegroundRole).value<QColor>(),
             QColor(QStringLiteral("#C0C0C0")));
    // The field is set directly, with no notification; the very next data() call must return it,
    // so the colour is looked up on each request.
    colors().excludeColor = QColor(QStringLiteral("#ff00ff"));
    QCOMPARE(model()->data(excluded, Qt::ForegroundRole).value<QColor>(),
             QColor(QStringLiteral("#ff00ff")));
}

void TestFilerView::ruleEditRecolorsWithoutRebuild()
{
    open(false);
    m_view->show();
    m_view->expand(indexOf(QStringLiteral("docs")));
    // A persistent index, so it can show afterwards that the same row survived the rule change.
    const QPersistentModelIndex plain = indexOf(QStringLiteral("plain.txt"));
    m_view->setCurrentIndex(plain);
    QCOMPARE(model()->data(plain, Qt::ForegroundRole).value<QColor>(), colors().normalColor);
    QVERIFY(m_project->addExclude(plain.data(QFileSystemModel::FilePathRole).toString(),
                                  model()->fileInfo(plain)));
    QCOMPARE(model()->data(plain, Qt::ForegroundRole).value<QColor>(), colors().excludeColor);
    // The same model: expansion and the current entry stay.
    QVERIFY(plain.isValid());
    QCOMPARE(m_view->currentIndex(), QModelIndex(plain));
    QVERIFY(m_view->isExpanded(indexOf(QStringLiteral("docs"))));
}

void TestFilerView::rootPropertyOnlyStoresText()
{
    open(false);
    // The "Root" property reads back the folder the filer was built with.
    QCOMPARE(m_filer->property("Root").toString(), m_root);
    QVERIFY(m_filer->setProperty("Root", QStringLiteral("/elsewhere")));
    QCOMPARE(m_filer->root(), QStringLiteral("/elsewhere"));
    // The model still lists the folder given at construction.
    QCOMPARE(model()->filePath(m_view->rootIndex()), m_root);
}

void TestFilerView::deletingTheFilerLeavesTheViewEmpty()
{
    open(false);
    // QPointer turns null when the model is destroyed, which shows that the filer takes its model
    // with it.
    QPointer<FilerModel> old = model();
    m_filer.reset();
    QVERIFY(old.isNull());
    QCOMPARE(m_view->model(), nullptr);
    // A new controller takes the same view again.
    open(false);
    QCOMPARE(m_view->model(), model());
    // The new model starts with no current entry.
    QVERIFY(!m_view->currentIndex().isValid());
}

void TestFilerView::missingRootShowsNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing folder") << "missing";
    QTest::newRow("a file") << "file";
}

void TestFilerView::missingRootShowsNothing()
{
    QFETCH(QString, kind);
    // Two roots that are not folders: an existing file, or a path beside the root that does not
    // exist.
    const QString root = kind == QLatin1String("file") ? path(QStringLiteral("plain.txt"))
                                                       : m_root + QStringLiteral("-gone");
    // A project with no file name, so no rules are read.
    m_project =
        std::make_unique<VProject>(QString(), VaultwiseApplication::application()->settings());
    m_filer = std::make_unique<VFiler>(nullptr, m_view.get(), m_project.get(), root);
    m_view->show();
    // Let the model gather whatever it would list.
    QTest::qWait(300);
    QCOMPARE(model()->rowCount(m_view->rootIndex()), 0);
}

void TestFilerView::currentChangedOncePerMove()
{
    open(false);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    // CurrentChanged carries the new current index as its first argument.
    QSignalSpy spy(m_view.get(), &VTreeView::CurrentChanged);
    const QModelIndex third = model()->index(2, 0, m_view->rootIndex());
    m_view->setCurrentIndex(third);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<QModelIndex>(), third);
    // The Down key moves the current entry from row 2 to row 3.
    QTest::keyClick(m_view.get(), Qt::Key_Down);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).value<QModelIndex>(), model()->index(3, 0, m_view->rootIndex()));
    // Setting the entry that is already current must not emit again.
    m_view->setCurrentIndex(m_view->currentIndex()); // no change, no signal
    QCOMPARE(spy.count(), 2);
}

void TestFilerView::currentEntryIsScrolledIntoView()
{
    // Puts 200 files, f000.txt to f199.txt, in a new folder "many"; that folder is the one extra
    // top-level entry open is told about.
    for (int i = 0; i < 200; ++i)
        QVERIFY(
            writeFile(path(QStringLiteral("many/f%1.txt").arg(i, 3, 10, QLatin1Char('0'))), "x"));
    open(false, 1);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    const QModelIndex many = indexOf(QStringLiteral("many"));
    m_view->expand(many);
    QTRY_COMPARE(model()->rowCount(many), 200);
    m_view->setCurrentIndex(model()->index(0, 0, many));
    // Sixty rows down is expected to take the current entry past the first screen, so the view has
    // to scroll.
    for (int i = 0; i < 60; ++i)
        QTest::keyClick(m_view.get(), Qt::Key_Down);
    const QRect current = m_view->visualRect(m_view->currentIndex());
    QVERIFY(m_view->verticalScrollBar()->value() > 0);
    QVERIFY2(m_view->viewport()->rect().contains(current), "the current entry is off screen");
}

int main(int argc, char *argv[])
{
    // TestHome is made before the application and outlives every test that uses its path.
    TestHome home;
    VaultwiseApplication application(argc, argv);
    TestFilerView test(home.path());
    return QTest::qExec(&test, argc, argv);
}

#include "tst_filerview.moc"
