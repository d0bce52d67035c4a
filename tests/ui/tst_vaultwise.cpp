/*
 * Qt Test cases for the Vaultwise main window, run against a sample folder tree and project file
 * that init() writes under a new root for each test. main() builds one TestHome and one
 * VaultwiseApplication for the whole run; init() also deletes the settings file and reloads the
 * settings, so each test starts as a first start unless it writes settings itself. Questions and
 * pickers go through the ScriptedPrompter m_prompter: answers are queued before the action that
 * asks, the recorded calls are checked after, and cleanup() fails a test that left an answer
 * unused. Rule commands are checked through which of the eight kRuleActions are enabled, and the
 * backup tests follow the status texts VProject emits during a run through the library named by
 * FAKE_ARCHIVER.
 */
#include "app/vaultwiseapplication.h"
#include "dialogdriver.h"
#include "history/backuphistory.h"
#include "history/backuprun.h"
#include "project/vproject.h"
#include "scriptedprompter.h"
#include "settings/vsettings.h"
#include "testsupport.h"
#include "ui/filermodel.h"
#include "ui/vaultwise.h"
#include "ui/vtreeview.h"
#include "uitestsupport.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QToolBar>
#include <QTranslator>
#include <QtTest>
#include <memory>

namespace {
// The eight rule commands in the Edit menu's order: four for excludes, then four for includes;
// menusAndToolBars splits the list at four, and enabledRuleActions keeps this order.
const QStringList kRuleActions = {"actionAddExcludes",    "actionAddExcludeExtentions",
                                  "actionRemoveExcludes", "actionRemoveExcludeExtentions",
                                  "actionAddIncludes",    "actionAddIncludeExtentions",
                                  "actionRemoveIncludes", "actionRemoveIncludeExtentions"};
// The rule commands enabled for each kind of entry, in the Edit menu's order.
const QStringList kExcludedEntry = {"actionRemoveExcludes", "actionRemoveExcludeExtentions",
                                    "actionAddIncludes", "actionAddIncludeExtentions"};
// For an included entry only removals are enabled, of excludes and of includes.
const QStringList kIncludedEntry = {"actionRemoveExcludes", "actionRemoveExcludeExtentions",
                                    "actionRemoveIncludes", "actionRemoveIncludeExtentions"};
// An entry no rule touches can only be excluded, by name or by type.
const QStringList kPlainEntry = {"actionAddExcludes", "actionAddExcludeExtentions"};
} // namespace

// The main window on the sample folder, its commands and their questions.
// Questions are answered by a ScriptedPrompter; closing goes through the
// application object as in the program.
class TestVaultwise : public QObject
{
    Q_OBJECT
public:
    // home is the TestHome path from main(); every file the tests write lies below it.
    explicit TestVaultwise(const QString &home) : m_home(home) {}

private slots:
    void init();
    void cleanup();

    void formActions_data();
    void formActions();
    void actionPicturesAreDistinct();
    void menusAndToolBars();
    void menuTitlesHaveMnemonics_data();
    void menuTitlesHaveMnemonics();
    void backupShortcutTypedQuickly_data();
    void backupShortcutTypedQuickly();
    void windowAtFirstStart();
    void firstStartExplainsFolderNest_data();
    void firstStartExplainsFolderNest();
    void helpOpensThePageOrNamesItsFile_data();
    void helpOpensThePageOrNamesItsFile();

    void saveQuestionFlows_data();
    void saveQuestionFlows();
    void openShowsTheProject();
    void restoreOpensOnTheProjectsArchives();
    void saveAsAddsTheExtension_data();
    void saveAsAddsTheExtension();
    void saveWritesAProjectWithFile();

    void ruleActionsFollowTheCurrentEntry_data();
    void ruleActionsFollowTheCurrentEntry();
    void ruleCommandsEditTheRules_data();
    void ruleCommandsEditTheRules();
    void contextMenuEditsARule();
    void treeKeepsItsStateAcrossARuleChange_data();
    void treeKeepsItsStateAcrossARuleChange();

    void backupAsksForAMissingFolder_data();
    void backupAsksForAMissingFolder();
    void backupAsksBeforeReplacingAnArchive_data();
    void backupAsksBeforeReplacingAnArchive();
    void backupResults_data();
    void backupResults();
    void backupInProgressKeepsTheWindow();

    void closeQuery_data();
    void closeQuery();
    void untouchedNewProjectClosesWithoutQuestion();
    void exitAsksOnce();
    void columnsReturnOnEveryShow();
    void widerWindowWidensEveryColumn();
    void toolBarsReturnAtTheNextStart();

private:
    // The window on `projectFile` (the sample project when empty), shown,
    // with the sample folder listed.
    void openWindow(const QString &projectFile = QString());
    // The window on a project that backs up with the stand-in archiver, whose
    // result code is `archiverCode`, into `backupFolder` (none when empty);
    // archives are named "archive<counter>.zip".
    void openBackupWindow(const QString &backupFolder, int archiverCode,
                          const QByteArray &rules = sampleRules(false));
    // Status texts from the first "Creating working drive space" on, or an empty list when no run
    // began.
    QStringList backupSteps() const;
    // Looked up by object name; a name the window lacks gives a null pointer.
    QAction *action(const QString &name) const;
    // The file tree, found by its object name "fileView".
    VTreeView *view() const { return m_window->findChild<VTreeView *>(QStringLiteral("fileView")); }
    // Null when the tree's model is not a FilerModel.
    FilerModel *model() const { return qobject_cast<FilerModel *>(view()->model()); }
    VProject *project() const { return m_window->project(); }
    // Makes the entry at the path below the sample root the tree's current entry.
    void select(const QString &name);
    // Names of the rule actions that are enabled, in kRuleActions order, so the comparison lists
    // must follow that order too.
    QStringList enabledRuleActions() const;
    // The application's settings file, which init() deletes and several tests expect to be written
    // when the window closes.
    QString settingsFile() const
    {
        return VaultwiseApplication::application()->settings()->fileName();
    }
    // Path of an entry below this test's sample root, for example "docs/a.txt" under root3 in the
    // third test.
    QString samplePath(const QString &name) const { return m_root + QLatin1Char('/') + name; }

    // Root of every path the tests create; set once by the constructor.
    QString m_home;
    // Differs per test through m_run, so a test never meets the folders earlier tests left behind.
    QString m_root;
    // The sample project file beside m_root; closeQuery points it into a place that cannot be
    // written.
    QString m_sampleProject;
    // Shared by every test; init() resets it and cleanup() checks that no queued answer was left
    // unused.
    ScriptedPrompter m_prompter;
    // Replaced by each openWindow() call, destroying the window before it, and reset in cleanup().
    std::unique_ptr<Vaultwise> m_window;
    // Filled only through the connection openBackupWindow makes; init() clears it.
    QStringList m_statusTexts;
    // Incremented before use, so the first test's root is "root1".
    int m_run = 0;
};

void TestVaultwise::init()
{
    // A new root per test, so the backup history and file names of earlier tests cannot match this
    // test's paths.
    m_root = m_home + QStringLiteral("/work/root%1").arg(++m_run);
    QVERIFY(makeSampleTree(m_root));
    m_sampleProject = m_root + QStringLiteral(".vwp");
    // The project every plain openWindow() call opens, with the rules from sampleRules(false).
    QVERIFY(writeProject(m_sampleProject, m_root, sampleRules(false)));
    // The result is not checked since the file may not be there; loading afterward puts the
    // settings back to their first-start values.
    QFile::remove(settingsFile());
    VaultwiseApplication::application()->settings()->load();
    m_prompter.reset();
    m_statusTexts.clear();
}

void TestVaultwise::cleanup()
{
    // The window goes first, so answers it would still consume are used before the count is
    // checked.
    m_window.reset();
    // A queued answer left over means a question the test expected was never asked.
    QCOMPARE(m_prompter.unusedAnswers(), 0);
}

void TestVaultwise::openWindow(const QString &projectFile)
{
    // Only a null string selects the sample project: tests pass QString("") to open a window with
    // no project file, which is empty but not null and goes to Vaultwise as it is.
    m_window =
        std::make_unique<Vaultwise>(projectFile.isNull() ? m_sampleProject : projectFile,
                                    VaultwiseApplication::application()->settings(), &m_prompter);
    // Closing and session end reach the window through the application, as in the program.
    m_window->registerWith(VaultwiseApplication::application());
    m_window->show();
    // Waits until the window is on screen, so sizes and focus are real before the checks.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // The listing fills asynchronously; only the sample root is known to hold seven top entries,
    // so other roots are not waited for here.
    if (project()->rootFolder() == m_root)
        QTRY_COMPARE(model()->rowCount(view()->rootIndex()), 7);
}

void TestVaultwise::openBackupWindow(const QString &backupFolder, int archiverCode,
                                     const QByteArray &rules)
{
    // The stand-in archiver writes no archive that could be read back.
    QVERIFY(
        writeProject(m_sampleProject, m_root,
                     rules + "[Naming]\nPattern=archive<%n>\nCounter=4\n[Archive]\nVerify=false\n",
                     QStringLiteral("Sample"), backupFolder));
    // A backup runs only into a folder that is there.
    if (!backupFolder.isEmpty())
        QVERIFY(QDir().mkpath(backupFolder));
    // Set before the window opens; the value is the code in decimal, so 0x8020 becomes "32800".
    qputenv("FAKE_SEVENZIP_CODE", QByteArray::number(archiverCode));
    openWindow();
    // Set after openWindow(), because the project object exists only once the window is built.
    project()->setArchiverLibrary(QStringLiteral(FAKE_ARCHIVER));
    // Every status text of the project is kept in order for backupSteps() and the result checks.
    connect(project(), &VProject::statusChanged, this,
            [this](const QString &text) { m_statusTexts << text; });
}

// The backup steps the project announced ("Creating working drive space" on).
QStringList TestVaultwise::backupSteps() const
{
    // indexOf finds the first announcement, so counting that text in the returned list counts
    // runs.
    const qsizetype start = m_statusTexts.indexOf(QStringLiteral("Creating working drive space"));
    return start < 0 ? QStringList() : m_statusTexts.mid(start);
}

QAction *TestVaultwise::action(const QString &name) const
{
    return m_window->findChild<QAction *>(name);
}

void TestVaultwise::select(const QString &name)
{
    // QVERIFY2 names the entry when the path is not in the model; it returns only from select(),
    // leaving the current entry as it was.
    const QModelIndex index = model()->index(samplePath(name));
    QVERIFY2(index.isValid(), qPrintable(name));
    view()->setCurrentIndex(index);
}

QStringList TestVaultwise::enabledRuleActions() const
{
    // Reads each action's enabled state at the moment of the call, so callers check after the
    // change they test.
    QStringList enabled;
    for (const QString &name : kRuleActions) {
        if (action(name)->isEnabled())
            enabled << name;
    }
    return enabled;
}

// --- the form ------------------------------------------------------------------

void TestVaultwise::formActions_data()
{
    // Each row checks one action, whose object name is the row's data tag.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<QString>("icon");
    // Per row: object name, text, tool tip, shortcut in portable text, and icon path below the
    // resources folder; an empty shortcut means the action has none, and "Alt+B, Ctrl+Alt+B" is a
    // two-step sequence.
    const char *const rows[][5] = {
        {"actionNew", "New...(&N)", "Create new project", "Ctrl+N", "Project/new.png"},
        {"actionOpen", "Open(&O)", "Open project", "Ctrl+O", "Project/open.png"},
        {"actionSave", "Save(&S)", "Save project file", "Ctrl+S", "Project/save.png"},
        {"actionSaveAs", "Save As(&A)", "Save project as new name", "", "Project/saveas.png"},
        {"actionExit", "Exit(&X)", "Exit Application", "Ctrl+Q", "Project/exit.png"},
        {"actionBackup", "Backup...(&B)", "Backup project files", "Alt+B, Ctrl+Alt+B",
         "Action/backup.png"},
        {"actionModify", "Modify...(&M)", "Modify project settings", "", "Project/edit.png"},
        {"actionAddExcludes", "Add Excludes", "Add exclude file or folder", "Ctrl++",
         "Edit/ex-add.png"},
        {"actionAddExcludeExtentions", "Add Exclude Extentions",
         "Add exclude file or folder with types", "", "Edit/ex-add-ext.png"},
        {"actionRemoveExcludes", "Remove Excludes", "Remove exclude file or folder", "Ctrl+-",
         "Edit/ex-remove.png"},
        {"actionRemoveExcludeExtentions", "Remove ExcludeExtentions",
         "Remove exclude file or folder with type", "", "Edit/ex-remove-ext.png"},
        {"actionAddIncludes", "Add Includes", "Add include file or folder", "Ctrl+Alt++",
         "Edit/inc-add.png"},
        {"actionAddIncludeExtentions", "Add Include Extentions",
         "Add include file or folder with type", "", "Edit/inc-add-ext.png"},
        {"actionRemoveIncludes", "Remove Includes", "Remove include file or folder", "Ctrl+Alt+-",
         "Edit/inc-remove.png"},
        {"actionRemoveIncludeExtentions", "Remove Include Extentions",
         "Remove include file or folder with type", "", "Edit/inc-remove-ext.png"},
        {"actionSettings", "Settings...(&S)", "Application Settings", "", "Tool/config.png"},
        {"actionSaveAsTemplate", "Save As Template", "Save setting as template file", "",
         "Tool/templ-new.png"},
        {"actionTemplate", "Template...(&T)", "Edit template files", "", "Tool/template.png"},
        {"actionHistory", "History...(&H)", "Show the backups of this project", "",
         "Tool/history.png"},
        {"actionRestore", "Restore...(&R)", "Get files back from a backup", "",
         "Project/restore.png"},
        {"actionSchedule", "Sche&dule...", "Back this project up on a schedule, without the window",
         "", "Tool/schedule.png"},
        {"actionHelp", "Help(&H)", "View help", "F1", "Help/help_index.png"},
        {"actionAbout", "About(&A)", "About this application", "", "vaultwise-64px.png"},
    };
    // row[0] becomes the data tag and the icon gets the resource prefix, so "Project/new.png"
    // turns into ":/Vaultwise/Resources/Project/new.png".
    for (const auto &row : rows) {
        QTest::newRow(row[0]) << row[1] << row[2] << row[3]
                              << QStringLiteral(":/Vaultwise/Resources/") + QLatin1String(row[4]);
    }
}

void TestVaultwise::formActions()
{
    QFETCH(QString, icon);
    openWindow();
    // The data tag is the action's object name, so each row finds its own action.
    QAction *a = action(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(a);
    QTEST(a->text(), "text");
    QTEST(a->toolTip(), "toolTip");
    // PortableText gives an empty string for an action without shortcut, matching the empty cells.
    QTEST(a->shortcut().toString(QKeySequence::PortableText), "shortcut");
    QVERIFY2(QFile::exists(icon), qPrintable(icon));
    // Both icons are rendered at 32 pixels and compared as images, so the action must show the
    // very picture of that resource file.
    const QImage expected = QIcon(icon).pixmap(32).toImage();
    QVERIFY(!expected.isNull());
    QCOMPARE(a->icon().pixmap(32).toImage(), expected);
}

void TestVaultwise::actionPicturesAreDistinct()
{
    openWindow();
    QList<QImage> seen;
    // Only objects named "action…" count, leaving out the tool bars' toggle actions and other
    // unnamed ones.
    for (QAction *a : m_window->findChildren<QAction *>()) {
        if (!a->objectName().startsWith(QLatin1String("action")))
            continue;
        const QImage image = a->icon().pixmap(32).toImage();
        // A picture seen before fails the test, naming the action that repeats it.
        QVERIFY2(!seen.contains(image), qPrintable(a->objectName()));
        seen << image;
    }
    // 23 equals the number of rows in formActions_data, so every listed action is found here too.
    QCOMPARE(seen.size(), 23);
    QVERIFY(!QIcon(QStringLiteral(":/Vaultwise/Vaultwise.ico")).isNull());
    QVERIFY(!m_window->windowIcon().isNull());
}

namespace {
// Object names of a menu's or tool bar's entries, "|" for a separator.
QStringList entries(QWidget *widget)
{
    // Describes the entries of a menu bar, menu or tool bar as a list of names that tests compare
    // whole.
    QStringList names;
    for (QAction *a : widget->actions()) {
        if (a->isSeparator()) {
            names << QStringLiteral("|");
        } else if (a->menu()) {
            names << a->menu()->objectName();
        } else if (a->objectName().isEmpty()) { // a widget placed in a tool bar
            auto *bar = qobject_cast<QToolBar *>(widget);
            QWidget *placed = bar ? bar->widgetForAction(a) : nullptr;
            // "?" when the entry is neither a separator, a submenu, a named action nor a widget of
            // a tool bar.
            names << QLatin1String(placed ? placed->metaObject()->className() : "?");
        } else {
            names << a->objectName();
        }
    }
    return names;
}
} // namespace

void TestVaultwise::menusAndToolBars()
{
    openWindow();
    const QStringList excludes = kRuleActions.mid(0, 4);
    const QStringList includes = kRuleActions.mid(4, 4);
    // The Edit menu and the Edit tool bar share this layout: Modify, a separator, the exclude
    // commands, a separator, the include commands.
    const QStringList editEntries =
        QStringList{"actionModify", "|"} + excludes + QStringList{"|"} + includes;
    QCOMPARE(entries(m_window->menuBar()),
             QStringList({"menuProject", "menuAction", "menuEdit", "menuTool", "menuHelp"}));
    // Each menu's title without its "&" and its expected entries.
    const QList<std::pair<QString, QStringList>> menus = {
        {"Project",
         {"actionNew", "actionOpen", "actionSave", "actionSaveAs", "|", "actionRestore", "|",
          "actionExit"}},
        {"Action", {"actionBackup"}},
        {"Edit", editEntries},
        {"Tool",
         {"actionSettings", "|", "actionSaveAsTemplate", "actionTemplate", "|", "actionHistory",
          "actionSchedule"}},
        {"Help", {"actionHelp", "|", "actionAbout"}},
    };
    for (const auto &[title, expected] : menus) {
        // Menus are found as "menu" plus the title, for example "menuTool".
        auto *menu = m_window->findChild<QMenu *>(QStringLiteral("menu") + title);
        QVERIFY(menu);
        // The leading "&" makes the first letter of each title its Alt key.
        QCOMPARE(menu->title(), QStringLiteral("&") + title);
        QCOMPARE(entries(menu), expected);
    }

    // What each tool bar is expected to be: object name, title, entries and whether it shows with
    // no settings file.
    struct Bar
    {
        QString name;
        QString title;
        QStringList entries;
        // Only the Backup and Root folder bars are shown at a first start.
        bool shownAtFirstStart;
    };
    const QList<Bar> bars = {
        {"toolBarBackup", "Backup", {"actionBackup", "actionHistory"}, true},
        {"toolBarProject",
         "Project",
         {"actionNew", "actionOpen", "actionSave", "actionSaveAs"},
         false},
        {"toolBarEdit", "Edit", editEntries, false},
        {"toolBarTool",
         "Tool",
         {"actionSettings", "|", "actionSaveAsTemplate", "actionTemplate", "|", "actionHistory"},
         false},
        {"toolBarElse", "Help&Exit", {"actionHelp", "|", "actionAbout"}, false},
        {"toolBarRoot", "Root folder", {"QLineEdit"}, true},
    };
    QStringList order;
    // findChildren lists the bars in the window's child order, which is checked against the
    // expected order.
    for (const QToolBar *bar : m_window->findChildren<QToolBar *>())
        order << bar->objectName();
    QCOMPARE(order, QStringList({"toolBarBackup", "toolBarProject", "toolBarEdit", "toolBarTool",
                                 "toolBarElse", "toolBarRoot"}));
    for (const Bar &expected : bars) {
        auto *bar = m_window->findChild<QToolBar *>(expected.name);
        QCOMPARE(bar->windowTitle(), expected.title);
        // The entry of the tool bars' menu shows the title as it is.
        QCOMPARE(bar->toggleViewAction()->iconText(), expected.title);
        // Every bar starts in the top area.
        QCOMPARE(m_window->toolBarArea(bar), Qt::TopToolBarArea);
        QCOMPARE(entries(bar), expected.entries);
        QVERIFY2(bar->isVisible() == expected.shownAtFirstStart, qPrintable(expected.name));
    }
}

void TestVaultwise::menuTitlesHaveMnemonics_data()
{
    // An empty translation means no translator, giving the English texts.
    QTest::addColumn<QString>("translation");
    QTest::newRow("English") << QString();
    QTest::newRow("Japanese") << QStringLiteral(VW_BIN_DIR "/vaultwise_ja.pm");
}

// Alt and a letter opens each menu, and no two menus share the letter.
void TestVaultwise::menuTitlesHaveMnemonics()
{
    QFETCH(QString, translation);
    QTranslator translator;
    // The translator is loaded and installed before the window is built, and the test fails when
    // the file cannot be loaded.
    if (!translation.isEmpty()) {
        QVERIFY(translator.load(translation));
        QVERIFY(QCoreApplication::installTranslator(&translator));
    }
    openWindow();
    QCoreApplication::removeTranslator(&translator);
    QList<QKeySequence> keys;
    for (QAction *entry : m_window->menuBar()->actions()) {
        // mnemonic() gives the Alt key of a text's "&" letter, or an empty sequence when it has
        // none.
        const QKeySequence key = QKeySequence::mnemonic(entry->text());
        QVERIFY2(!key.isEmpty(), qPrintable(entry->text()));
        // Two menus with the same letter fail the test, naming the second.
        QVERIFY2(!keys.contains(key), qPrintable(entry->text()));
        keys << key;
        if (!translation.isEmpty()) // the Japanese form: the letter in brackets at the end
            QVERIFY2(
                QRegularExpression(QStringLiteral("\\(&[A-Z]\\)$")).match(entry->text()).hasMatch(),
                qPrintable(entry->text()));
    }
    // One key for each of the five menus.
    QCOMPARE(keys.size(), 5);

    // Alt+P opens the Project menu from the keyboard.
    m_window->activateWindow();
    // keys.first() belongs to the first menu bar entry, the Project menu; its letter is pressed
    // with Alt.
    QTest::keyClick(m_window.get(), keys.first()[0].key(), Qt::AltModifier);
    auto *projectMenu = m_window->findChild<QMenu *>(QStringLiteral("menuProject"));
    // The menu opens through the event loop, so the check retries until it is visible, then the
    // menu is closed for the next test.
    QTRY_VERIFY(projectMenu->isVisible());
    projectMenu->close();
}

void TestVaultwise::windowAtFirstStart()
{
    // Built without openWindow() so it is neither shown nor registered yet, to see the state right
    // after construction.
    m_window = std::make_unique<Vaultwise>(
        m_sampleProject, VaultwiseApplication::application()->settings(), &m_prompter);
    QCOMPARE(m_window->objectName(), QStringLiteral("VaultwiseClass"));
    // The window's size without a settings file.
    QCOMPARE(m_window->size(), QSize(902, 549));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Vaultwise - [Sample]"));
    // The root folder box is the line edit inside the "toolBarRoot" tool bar.
    auto *rootBox =
        m_window->findChild<QToolBar *>(QStringLiteral("toolBarRoot"))->findChild<QLineEdit *>();
    QVERIFY(rootBox);
    QVERIFY(rootBox->isReadOnly());
    QCOMPARE(rootBox->text(), m_root);

    // The status bar's first label, empty at the start and at least wide enough for the text
    // "StatusLabel".
    auto *label = m_window->statusBar()->findChild<QLabel *>();
    QVERIFY(label);
    QVERIFY(label->text().isEmpty());
    QCOMPARE(label->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QVERIFY(label->minimumWidth() >=
            label->fontMetrics().horizontalAdvance(QStringLiteral("StatusLabel")));

    VTreeView *tree = view();
    QCOMPARE(tree->contextMenuPolicy(), Qt::CustomContextMenu);
    QCOMPARE(tree->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(tree->alternatingRowColors() && tree->isSortingEnabled() && tree->isAnimated());
    QVERIFY(tree->rootIsDecorated() && tree->itemsExpandable() && tree->expandsOnDoubleClick());
    QCOMPARE(tree->header()->defaultSectionSize(), 100);
    QCOMPARE(tree->header()->minimumSectionSize(), 40);
    QCOMPARE(tree->header()->sortIndicatorOrder(), Qt::AscendingOrder);
    // No entry is current yet, so no rule command is enabled.
    QCOMPARE(enabledRuleActions(), QStringList());

    // The first column takes half the view's width when there is no settings file.
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Integer division: a view 700 pixels wide gives a first column of 350.
    QCOMPARE(tree->columnWidth(0), tree->width() / 2);

    // Status texts of the project reach the label.
    QTRY_COMPARE(model()->rowCount(tree->rootIndex()), 7);
    select(QStringLiteral("plain.txt"));
    action(QStringLiteral("actionAddExcludes"))->trigger();
    // The rule command's status text reaches the label right after the trigger.
    QCOMPARE(label->text(), QStringLiteral("a rule string [plain.txt] added"));
}

void TestVaultwise::firstStartExplainsFolderNest_data()
{
    // An empty default template means a new project starts without template rules.
    QTest::addColumn<QString>("defaultTemplate"); // rules of a new project
    QTest::addColumn<bool>("fromFile");
    QTest::addColumn<bool>("explained");
    // Only a new project without Folder Nest gets the explanation; a template with FolderNest=true
    // or a saved project gets an empty label.
    QTest::newRow("new project") << QString() << false << true;
    QTest::newRow("new project with Folder Nest") << "nest.tmpl" << false << false;
    QTest::newRow("saved project") << QString() << true << false;
}

// A new project leaves sub-folders out; the status bar says how to take
// them in, in one line.
void TestVaultwise::firstStartExplainsFolderNest()
{
    QFETCH(QString, defaultTemplate);
    QFETCH(bool, fromFile);
    QFETCH(bool, explained);
    VSettings *settings = VaultwiseApplication::application()->settings();
    SettingsData data = settings->data();
    // nest.tmpl is written into the settings' template folder for every row, but only the second
    // row names it as default.
    QVERIFY(writeFile(data.templateFolder + QStringLiteral("/nest.tmpl"),
                      "[Template]\nComment=\n[Rule]\nFolderNest=true\n"));
    // The copy is changed and set back whole, so the window built next reads the new default.
    data.defaultTemplateFile = defaultTemplate;
    settings->setData(data);
    openWindow(fromFile ? m_sampleProject : QString(""));
    const QString text = m_window->statusBar()->findChild<QLabel *>()->text();
    // The label is empty exactly when no explanation is expected.
    QCOMPARE(text.isEmpty(), !explained);
    if (explained) {
        QCOMPARE(text, QStringLiteral("Sub-folders are left out of backups: tick Folder Nest in "
                                      "Edit > Modify... to take them in."));
        QVERIFY(!text.contains(QLatin1Char('\n')));
    }
}

void TestVaultwise::helpOpensThePageOrNamesItsFile_data()
{
    // page is relative to the application folder; the Japanese rows expect a "ja" sub-folder.
    QTest::addColumn<bool>("browser");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("page");
    QTest::newRow("browser") << true << ""
                             << "/help/index.html";
    QTest::newRow("browser, Japanese") << true << "ja"
                                       << "/help/ja/index.html";
    // The offscreen platform has no browser: openUrl fails as it does on a
    // desktop without one.
    QTest::newRow("no browser") << false << ""
                                << "/help/index.html";
    QTest::newRow("no browser, Japanese") << false << "ja"
                                          << "/help/ja/index.html";
}

void TestVaultwise::helpOpensThePageOrNamesItsFile()
{
    QFETCH(bool, browser);
    QFETCH(QString, language);
    QFETCH(QString, page);
    openWindow();
    // The language is set just for the F1 press and cleared right after, so later tests see the
    // default page.
    VaultwiseApplication::setHelpLanguage(language);
    // The catcher exists only in the browser rows; without it the test queues the OK for the
    // warning box.
    std::unique_ptr<HelpCatcher> catcher(browser ? new HelpCatcher : nullptr);
    if (!browser)
        m_prompter.answer(QMessageBox::Ok);
    // F1 is actionHelp's shortcut.
    QTest::keyClick(m_window.get(), Qt::Key_F1);
    VaultwiseApplication::setHelpLanguage(QString());

    const QString file = QCoreApplication::applicationDirPath() + page;
    if (browser) {
        // Exactly one local file URL, and no box.
        QCOMPARE(catcher->urls, QList<QUrl>{QUrl::fromLocalFile(file)});
        QCOMPARE(m_prompter.summary(), QStringList());
        return;
    }
    QCOMPARE(m_prompter.summary(), QStringList{"message: Help"});
    const ScriptedPrompter::Call &box = m_prompter.calls().first();
    QCOMPARE(box.icon, QMessageBox::Warning);
    // The warning's text ends with the help file's path on its own line.
    QVERIFY2(box.text.endsWith(QLatin1Char('\n') + file), qPrintable(box.text));
}

// --- project commands --------------------------------------------------------------

void TestVaultwise::saveQuestionFlows_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("fromFile"); // the window starts on the saved sample project
    QTest::addColumn<bool>("modified"); // a rule was added before the command
    // Answers in the order asked: an int is a message box button, a string a picker's result,
    // "OTHER" the other project and an empty string a cancelled picker.
    QTest::addColumn<QVariantList>("answers");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<bool>("replaced");    // the command went through
    QTest::addColumn<bool>("savedSample"); // the sample project file was rewritten

    const QString question = QStringLiteral("message: Current project is not saved");
    const QString saveAs = QStringLiteral("save: Input project file name");
    const QString open = QStringLiteral("open: Select project file");
    const QVariant yes = int(QMessageBox::Yes);
    const QVariant no = int(QMessageBox::No);
    const QVariant other = QStringLiteral("OTHER");

    QTest::newRow("new, saved project")
        << "actionNew" << true << false << QVariantList() << QStringList() << true << false;
    QTest::newRow("new, untouched new project")
        << "actionNew" << false << false << QVariantList() << QStringList() << true << false;
    QTest::newRow("new, never saved, No") << "actionNew" << false << true << QVariantList{no}
                                          << QStringList{question} << true << false;
    // Only the Yes is queued; the save-as picker gets no answer and the row expects the command to
    // stop with the sample untouched.
    QTest::newRow("new, never saved, Yes, save-as cancelled")
        << "actionNew" << false << true << QVariantList{yes} << QStringList{question, saveAs}
        << false << false;
    // A modified project that has a file is saved to it on Yes without a picker, so the sample
    // file changes.
    QTest::newRow("new, modified, Yes saves to its file")
        << "actionNew" << true << true << QVariantList{yes} << QStringList{question} << true
        << true;
    QTest::newRow("new, modified, No") << "actionNew" << true << true << QVariantList{no}
                                       << QStringList{question} << true << false;
    // A saved, unmodified project opens the picker at once.
    QTest::newRow("open, saved project") << "actionOpen" << true << false << QVariantList{other}
                                         << QStringList{open} << true << false;
    QTest::newRow("open, modified, No") << "actionOpen" << true << true << QVariantList{no, other}
                                        << QStringList{question, open} << true << false;
    QTest::newRow("open, untouched new project")
        << "actionOpen" << false << false << QVariantList{other} << QStringList{open} << true
        << false;
    QTest::newRow("open, never saved, Yes, save-as cancelled")
        << "actionOpen" << false << true << QVariantList{yes} << QStringList{question, saveAs}
        << false << false;
    // Cancelling the file choice leaves the current project in place.
    QTest::newRow("open, file choice cancelled")
        << "actionOpen" << true << false << QVariantList{QString()} << QStringList{open} << false
        << false;
}

void TestVaultwise::saveQuestionFlows()
{
    QFETCH(QString, command);
    QFETCH(bool, fromFile);
    QFETCH(bool, modified);
    QFETCH(QVariantList, answers);
    QFETCH(bool, replaced);
    QFETCH(bool, savedSample);

    // The project the "OTHER" answers open, titled "Other" and over the same root.
    const QString otherProject = m_home + QStringLiteral("/work/other%1.vwp").arg(m_run);
    QVERIFY(writeProject(otherProject, m_root, sampleRules(false), QStringLiteral("Other")));
    openWindow(fromFile ? m_sampleProject : QString(""));
    // Adding an exclude rule is what makes the project modified.
    if (modified) {
        select(QStringLiteral("plain.txt"));
        action(QStringLiteral("actionAddExcludes"))->trigger();
        QVERIFY(project()->isModified());
    }
    // Read before the command so a rewrite of the sample file shows as a difference.
    const QByteArray sampleBefore = readFile(m_sampleProject);
    // Queued in row order, with "OTHER" replaced by the path of the other project.
    for (const QVariant &answer : answers) {
        if (answer.typeId() == QMetaType::Int)
            m_prompter.answer(QMessageBox::StandardButton(answer.toInt()));
        else
            m_prompter.answer(answer.toString() == QLatin1String("OTHER") ? otherProject
                                                                          : answer.toString());
    }
    // Created after the window and the modification, so it counts only the command's Changed
    // signals: one when the project was replaced, none when the command stopped.
    QSignalSpy changed(project(), &VProject::Changed);
    action(command)->trigger();

    QTEST(m_prompter.summary(), "asked");
    // The question's details are checked only when a question came first; open-picker rows start
    // with the picker.
    if (!m_prompter.calls().isEmpty() &&
        m_prompter.calls().first().kind == QLatin1String("message")) {
        const ScriptedPrompter::Call &q = m_prompter.calls().first();
        QCOMPARE(q.icon, QMessageBox::Question);
        QCOMPARE(q.text, QStringLiteral("Current project is modifyed. Do you want to save?"));
        QCOMPARE(q.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(q.defaultButton, QMessageBox::Yes);
    }
    QCOMPARE(changed.count(), replaced ? 1 : 0);
    // An Open that went through shows the other project's title.
    if (replaced && command == QLatin1String("actionOpen")) {
        QCOMPARE(project()->filePath(), otherProject);
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Vaultwise - [Other]"));
    }
    QCOMPARE(readFile(m_sampleProject) != sampleBefore, savedSample);
}

void TestVaultwise::openShowsTheProject()
{
    // A second root holding a single file.
    const QString otherRoot = m_home + QStringLiteral("/work/other-root%1").arg(m_run);
    QVERIFY(writeFile(otherRoot + QStringLiteral("/only.txt"), "x"));
    const QString otherProject = otherRoot + QStringLiteral(".vwp");
    QVERIFY(writeProject(otherProject, otherRoot, "FolderNest=true\n", QStringLiteral("Other")));
    openWindow();
    select(QStringLiteral("plain.txt"));
    // An entry is current before the open, so the check below shows that opening clears it.
    QVERIFY(!enabledRuleActions().isEmpty());

    m_prompter.answer(otherProject);
    action(QStringLiteral("actionOpen"))->trigger();
    // value(0) gives a default call when nothing was asked, so the checks fail instead of reading
    // past the list.
    const ScriptedPrompter::Call &pick = m_prompter.calls().value(0);
    QCOMPARE(pick.kind, QStringLiteral("open"));
    // The picker starts in the settings' default projects folder.
    QCOMPARE(pick.text,
             VaultwiseApplication::application()->settings()->data().defaultProjectsFolder);
    QCOMPARE(pick.filter, QStringLiteral("Vaultwise file (*.vwp);;All files (*)"));

    QCOMPARE(m_window->windowTitle(), QStringLiteral("Vaultwise - [Other]"));
    QCOMPARE(m_window->findChild<QToolBar *>(QStringLiteral("toolBarRoot"))
                 ->findChild<QLineEdit *>()
                 ->text(),
             otherRoot);
    QCOMPARE(model()->filePath(view()->rootIndex()), otherRoot);
    // The listing of the new root fills asynchronously, so the count is retried until it reaches
    // one.
    QTRY_COMPARE(model()->rowCount(view()->rootIndex()), 1);
    QVERIFY(!view()->currentIndex().isValid());
    // With no current entry after the switch, every rule command is off.
    QCOMPARE(enabledRuleActions(), QStringList()); // a refresh leaves no current entry
}

void TestVaultwise::restoreOpensOnTheProjectsArchives()
{
    // Two recorded runs: the newer archive was removed since, the older one
    // is still there; the window lists only the one it can open.
    const QString kept = m_home + QStringLiteral("/work/kept%1.zip").arg(m_run);
    const QString removed = m_home + QStringLiteral("/work/removed%1.zip").arg(m_run);
    // Only the older archive is written; the other is recorded but never created.
    QVERIFY(writeFile(kept, "not really a zip"));
    BackupHistory history(BackupHistory::defaultDatabaseFile());
    for (const QString &archive : {kept, removed}) {
        BackupRun run;
        run.projectFile = m_sampleProject;
        run.projectTitle = QStringLiteral("Sample");
        // The kept run starts 60 seconds before the removed one, so the removed archive is the
        // newer run.
        run.started = QDateTime::currentDateTimeUtc().addSecs(archive == kept ? -60 : 0);
        run.ended = run.started;
        run.outcome = RunOutcome::Success;
        run.archivePath = archive;
        QVERIFY(history.record(run));
    }
    openWindow();
    QStringList listed;
    QString original;
    // The restore window opens modally, so its contents are read in this handler, which then
    // rejects it so trigger() returns.
    whenModal<QDialog>([&](QDialog *window) {
        auto *archives = window->findChild<QComboBox *>(QStringLiteral("cmbArchive"));
        // The loop stops at once when the archive list is missing, leaving listed empty.
        for (int i = 0; archives && i < archives->count(); ++i)
            listed << archives->itemData(i).toString();
        // original keeps the radio text only when the option is checked.
        if (auto *radio = window->findChild<QRadioButton *>(QStringLiteral("radioOriginal")))
            original = radio->isChecked() ? radio->text() : QString();
        window->reject();
    });
    action(QStringLiteral("actionRestore"))->trigger();
    QCOMPARE(listed, QStringList({kept}));
    // The restore-to-original option is chosen and names the project's root in native separators.
    QVERIFY2(original.endsWith(QDir::toNativeSeparators(m_root)), qPrintable(original));
}

void TestVaultwise::saveAsAddsTheExtension_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("stored");
    QTest::newRow("no extension") << "daily"
                                  << "daily.vwp";
    QTest::newRow("other extension") << "daily.bak"
                                     << "daily.bak";
    // The dot belongs to the folder, not the file name, so ".vwp" is still added.
    QTest::newRow("dot in a folder name only") << "v1.0/daily"
                                               << "v1.0/daily.vwp";
}

void TestVaultwise::saveAsAddsTheExtension()
{
    QFETCH(QString, chosen);
    QFETCH(QString, stored);
    const QString folder = m_home + QStringLiteral("/work/saved%1/").arg(m_run);
    // The "v1.0" folder is made so the third row's path can be written.
    QVERIFY(QDir().mkpath(folder + QStringLiteral("v1.0")));
    openWindow();
    m_prompter.answer(folder + chosen);
    action(QStringLiteral("actionSaveAs"))->trigger();
    QCOMPARE(m_prompter.summary(), QStringList{"save: Input project file name"});
    QCOMPARE(m_prompter.calls().first().filter,
             QStringLiteral("Vaultwise file (*.vwp);;All files (*)"));
    // The project now points at the stored name, and the file exists.
    QCOMPARE(project()->filePath(), folder + stored);
    QVERIFY(QFile::exists(folder + stored));
    QVERIFY(!project()->isModified());
}

void TestVaultwise::saveWritesAProjectWithFile()
{
    openWindow();
    select(QStringLiteral("plain.txt"));
    action(QStringLiteral("actionAddExcludes"))->trigger();
    action(QStringLiteral("actionSave"))->trigger();
    // A project with a file is saved without a question or picker.
    QCOMPARE(m_prompter.summary(), QStringList());
    QVERIFY(!project()->isModified());
    QVERIFY(readFile(m_sampleProject).contains("plain.txt"));
}

// --- rule commands -------------------------------------------------------------------

void TestVaultwise::ruleActionsFollowTheCurrentEntry_data()
{
    // The sample rules exclude "*.bak" and "*.doc", include "keep.doc" and exclude the "cache"
    // folder, as the rows of ruleCommandsEditTheRules show.
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QStringList>("enabled");
    QTest::newRow("no current entry") << "" << QStringList();
    QTest::newRow("excluded file") << "skip.bak" << kExcludedEntry;
    QTest::newRow("excluded folder") << "cache" << kExcludedEntry;
    // keep.doc matches "*.doc" but is listed in Includes, so it counts as included.
    QTest::newRow("included file") << "keep.doc" << kIncludedEntry;
    QTest::newRow("plain file") << "plain.txt" << kPlainEntry;
    QTest::newRow("plain folder") << "docs" << kPlainEntry;
    QTest::newRow("read-only file") << "locked.txt" << kPlainEntry;
    QTest::newRow("symbolic link") << "link.txt" << kPlainEntry;
}

void TestVaultwise::ruleActionsFollowTheCurrentEntry()
{
    QFETCH(QString, entry);
    QFETCH(QStringList, enabled);
    openWindow();
    // An entry is made current first, so the "no current entry" row clears one that existed.
    select(QStringLiteral("plain.txt"));
    if (entry.isEmpty())
        view()->setCurrentIndex(QModelIndex());
    else
        select(entry);
    QCOMPARE(enabledRuleActions(), enabled);
}

void TestVaultwise::ruleCommandsEditTheRules_data()
{
    // key names the rule field read after the command; rules is its expected text.
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("rules");
    QTest::addColumn<QStringList>("enabledAfter");
    QTest::newRow("exclude a file") << "plain.txt"
                                    << "actionAddExcludes"
                                    << "Excludes"
                                    << "*.bak,*.doc,plain.txt" << kExcludedEntry;
    QTest::newRow("exclude a type") << "plain.txt"
                                    << "actionAddExcludeExtentions"
                                    << "Excludes"
                                    << "*.bak,*.doc,*.txt" << kExcludedEntry;
    // Folders go to ExcludeFolders, so "docs" joins "cache" there.
    QTest::newRow("exclude a folder") << "docs"
                                      << "actionAddExcludes"
                                      << "ExcludeFolders"
                                      << "cache,docs" << kExcludedEntry;
    // Dropping "*.bak" leaves "*.doc", and skip.bak becomes an entry no rule touches.
    QTest::newRow("stop excluding a type") << "skip.bak"
                                           << "actionRemoveExcludeExtentions"
                                           << "Excludes"
                                           << "*.doc" << kPlainEntry;
    QTest::newRow("include an excluded file") << "skip.bak"
                                              << "actionAddIncludes"
                                              << "Includes"
                                              << "keep.doc,skip.bak" << kIncludedEntry;
    // With keep.doc out of Includes, "*.doc" excludes it again.
    QTest::newRow("stop including a file") << "keep.doc"
                                           << "actionRemoveIncludes"
                                           << "Includes"
                                           << "" << kExcludedEntry;
    QTest::newRow("include an excluded folder") << "cache"
                                                << "actionAddIncludes"
                                                << "IncludeFolders"
                                                << "cache" << kIncludedEntry;
}

void TestVaultwise::ruleCommandsEditTheRules()
{
    QFETCH(QString, entry);
    QFETCH(QString, command);
    QFETCH(QString, key);
    QFETCH(QStringList, enabledAfter);
    openWindow();
    select(entry);
    QVERIFY(action(command)->isEnabled());
    action(command)->trigger();
    QVERIFY(project()->isModified());
    const RuleRecord &rule = project()->record().rule;
    // Maps each key of the data rows to the field it names.
    const QHash<QString, QString> texts = {{"Excludes", rule.Excludes},
                                           {"ExcludeFolders", rule.ExcludeFolders},
                                           {"Includes", rule.Includes},
                                           {"IncludeFolders", rule.IncludeFolders}};
    QTEST(texts.value(key), "rules");
    QCOMPARE(enabledRuleActions(), enabledAfter); // re-evaluated for the same entry
    QCOMPARE(model()->index(samplePath(entry)), view()->currentIndex()); // the tree stays
}

void TestVaultwise::contextMenuEditsARule()
{
    openWindow();
    select(QStringLiteral("plain.txt"));
    const QModelIndex plain = view()->currentIndex();
    const SettingsData &colors = VaultwiseApplication::application()->settings()->data();
    // Before the change the entry uses the normal color.
    QCOMPARE(model()->data(plain, Qt::ForegroundRole).value<QColor>(), colors.normalColor);

    QStringList shown;
    QStringList shownEnabled;
    QPoint menuPosition;
    // Set before the event: the checks after sendEvent expect the menu to have run its own event
    // loop, in which this zero-delay timer fires, reads the open menu, picks Add Excludes and
    // presses Return.
    QTimer::singleShot(0, this, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // Without an open popup the handler does nothing and the checks below fail.
        if (!menu)
            return;
        menuPosition = menu->pos();
        for (QAction *a : menu->actions()) {
            shown << a->objectName();
            if (a->isEnabled())
                shownEnabled << a->objectName();
        }
        menu->setActiveAction(action(QStringLiteral("actionAddExcludes")));
        QTest::keyClick(menu, Qt::Key_Return);
    });
    // The center of the row, used both for the event and for the menu position check.
    const QPoint inRow = view()->visualRect(plain).center();
    // A mouse context menu event with the position in viewport and in global coordinates, sent to
    // the viewport as a right click would be.
    QContextMenuEvent event(QContextMenuEvent::Mouse, inRow,
                            view()->viewport()->mapToGlobal(inRow));
    QApplication::sendEvent(view()->viewport(), &event);

    // The menu lists all eight rule commands in order, with only the plain-entry ones enabled.
    QCOMPARE(shown, kRuleActions);
    QCOMPARE(shownEnabled, kPlainEntry);
    QCOMPARE(menuPosition, view()->viewport()->mapToGlobal(inRow));
    QCOMPARE(project()->record().rule.Excludes, QStringLiteral("*.bak,*.doc,plain.txt"));
    // After the command every column of the row takes the exclude color; column 3 stands for the
    // others.
    QCOMPARE(model()->data(plain, Qt::ForegroundRole).value<QColor>(), colors.excludeColor);
    QCOMPARE(model()->data(plain.siblingAtColumn(3), Qt::ForegroundRole).value<QColor>(),
             colors.excludeColor);
}

void TestVaultwise::treeKeepsItsStateAcrossARuleChange_data()
{
    QTest::addColumn<bool>("newRoot");
    QTest::newRow("same root folder") << false;
    QTest::newRow("another root folder") << true;
}

// The project editor's OK replaces the rules and rebuilds the tree: over the
// same root folder the opened folders and the current entry stay.
void TestVaultwise::treeKeepsItsStateAcrossARuleChange()
{
    QFETCH(bool, newRoot);
    openWindow();
    // A second sample tree, the other root of the second row.
    const QString otherRoot = m_home + QStringLiteral("/work/other%1").arg(m_run);
    QVERIFY(makeSampleTree(otherRoot));
    view()->expand(model()->index(samplePath(QStringLiteral("docs"))));
    view()->expand(model()->index(samplePath(QStringLiteral("cache"))));
    // Expanded folders are listed asynchronously; docs is ready once its one child shows.
    QTRY_COMPARE(model()->rowCount(model()->index(samplePath(QStringLiteral("docs")))), 1);
    select(QStringLiteral("docs/a.txt"));
    // Kept to see that setRecord() replaces the model.
    const FilerModel *before = model();

    ProjectRecord r = project()->record();
    // "*.txt" makes docs/a.txt excluded, which the rule commands then reflect.
    r.rule.Excludes = QStringLiteral("*.txt");
    if (newRoot)
        r.RootFolder = otherRoot;
    project()->setRecord(r);

    QVERIFY(model() != before); // the tree was rebuilt
    QStringList expanded;
    for (const char *name : {"docs", "cache"}) {
        // Looked up in the new model under the root the project now has.
        const QString path =
            (newRoot ? otherRoot : m_root) + QLatin1Char('/') + QLatin1String(name);
        if (view()->isExpanded(model()->index(path)))
            expanded << QLatin1String(name);
    }
    // Over the same root both folders stay open; over a new root none is.
    QCOMPARE(expanded, newRoot ? QStringList() : QStringList({"docs", "cache"}));
    const QString current = model()->filePath(view()->currentIndex());
    QCOMPARE(current, newRoot ? QString() : samplePath(QStringLiteral("docs/a.txt")));
    // The rule commands follow the kept entry, now excluded.
    QCOMPARE(enabledRuleActions(), newRoot ? QStringList() : kExcludedEntry);
}

// --- backup ---------------------------------------------------------------------------

void TestVaultwise::backupAsksForAMissingFolder_data()
{
    QTest::addColumn<bool>("chosen");
    QTest::newRow("folder chosen") << true;
    QTest::newRow("question cancelled") << false;
}

void TestVaultwise::backupAsksForAMissingFolder()
{
    QFETCH(bool, chosen);
    // A folder that exists, for the picker to return.
    const QString folder = m_home + QStringLiteral("/work/backup%1").arg(m_run);
    QVERIFY(QDir().mkpath(folder));
    openBackupWindow(QString(), 0x8020); // the run is cancelled: nothing saves the project
    QVERIFY(!project()->isModified());
    // An empty answer cancels the folder picker.
    m_prompter.answer(chosen ? folder : QString());
    if (chosen)
        m_prompter.answer(QMessageBox::Ok); // the failure box of the cancelled run
    action(QStringLiteral("actionBackup"))->trigger();

    const ScriptedPrompter::Call &pick = m_prompter.calls().value(0);
    QCOMPARE(pick.kind, QStringLiteral("folder"));
    QCOMPARE(pick.title, QStringLiteral("Select backup folder"));
    // The picker starts in the application's backups folder, which lies below the test home and
    // exists.
    const QString backups = VaultwiseApplication::backupsFolder();
    QCOMPARE(pick.text, backups);
    QVERIFY(backups.startsWith(m_home) && QFileInfo(backups).isDir());
    QCOMPARE(project()->backupFolder(), chosen ? folder : QString());
    // A chosen folder is stored in the project and marks it modified; a run begins only then.
    QCOMPARE(project()->isModified(), chosen);
    QCOMPARE(backupSteps().isEmpty(), !chosen);
}

void TestVaultwise::backupAsksBeforeReplacingAnArchive_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("removable");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<bool>("ran");
    const QString question = QStringLiteral("message: File already exists");
    // No keeps the old archive and starts nothing; Yes removes it and runs; a removal that fails
    // shows "Remove error" and runs nothing.
    QTest::newRow("No") << int(QMessageBox::No) << true << QStringList{question} << false;
    QTest::newRow("Yes") << int(QMessageBox::Yes) << true << QStringList{question} << true;
    QTest::newRow("Yes, removal fails")
        << int(QMessageBox::Yes) << false
        << QStringList{question, QStringLiteral("message: Remove error")} << false;
}

void TestVaultwise::backupAsksBeforeReplacingAnArchive()
{
    QFETCH(int, answer);
    QFETCH(bool, removable);
    QFETCH(bool, ran);
    const QString folder = m_home + QStringLiteral("/work/backup%1").arg(m_run);
    // The name that pattern archive<%n> gives with Counter=4, as openBackupWindow writes it.
    const QString archive = folder + QStringLiteral("/archive04.zip");
    // A folder in the archive's place cannot be removed as a file.
    QVERIFY(removable ? writeFile(archive, "old") : QDir().mkpath(archive));
    openBackupWindow(folder, 0);
    m_prompter.answer(QMessageBox::StandardButton(answer));
    // The OK for the warning that follows a failed removal.
    if (!removable)
        m_prompter.answer(QMessageBox::Ok);
    action(QStringLiteral("actionBackup"))->trigger();

    QTEST(m_prompter.summary(), "asked");
    const ScriptedPrompter::Call &q = m_prompter.calls().first();
    QCOMPARE(q.icon, QMessageBox::Question);
    QCOMPARE(q.text, QStringLiteral("Backup file is already exists.\nAre you okay to remove "
                                    "file before backup?"));
    QCOMPARE(q.buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(q.defaultButton, QMessageBox::No);
    // The archive is named, with its size, below the question.
    QVERIFY2(q.informativeText.startsWith(archive + QStringLiteral("\nSize: ")),
             qPrintable(q.informativeText));
    if (removable)
        QVERIFY2(q.informativeText.endsWith(QStringLiteral(" 3 bytes")),
                 qPrintable(q.informativeText));
    if (!removable) {
        QCOMPARE(m_prompter.calls().last().icon, QMessageBox::Warning);
        QCOMPARE(m_prompter.calls().last().text, QStringLiteral("Couldn't remove backup file"));
    }
    QCOMPARE(!backupSteps().isEmpty(), ran);
    // After a run the archive is gone, since nothing writes a new one; without a run the old entry
    // stays.
    QCOMPARE(QFileInfo::exists(archive), !ran); // the stand-in archiver writes nothing
    // Only a run that went through moves the counter from 4 to 5.
    QCOMPARE(project()->record().naming.Counter, ran ? 5 : 4);
}

void TestVaultwise::backupResults_data()
{
    // A row's empty title means no box is expected; resultStatus is a status text the run must
    // emit and recorded the outcome name in the history.
    QTest::addColumn<int>("archiverCode");
    QTest::addColumn<bool>("library");
    QTest::addColumn<QByteArray>("rules");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("resultStatus");
    QTest::addColumn<QString>("recorded");
    const QString failed = QStringLiteral("Failed to backup files.\nPlease check files in this "
                                          "project.\nIs any file locked or opened?");
    const QString dll = QStringLiteral("Invalid DLL call. Please re-install this program");
    QTest::newRow("success") << 0 << true << sampleRules(false) << ""
                             << ""
                             << "Successfully backuped"
                             << "success";
    QTest::newRow("cancelled") << 0x8020 << true << sampleRules(false) << "Backup error" << failed
                               << "Archive canceled"
                               << "cancelled";
    QTest::newRow("archiver error")
        << 0x8001 << true << sampleRules(false) << "Backup error" << failed << "Archiver error"
        << "failed";
    QTest::newRow("no archiver library")
        << 0 << false << sampleRules(false) << "DLL error" << dll << "Archiver create failed"
        << "failed";
    // Rules that exclude every file leave nothing to archive.
    QTest::newRow("nothing to back up")
        << 0 << true << QByteArray("FolderNest=true\nExcludes=*\n") << "Backup error" << failed
        << "No entry file in this project"
        << "failed";
}

void TestVaultwise::backupResults()
{
    QFETCH(int, archiverCode);
    QFETCH(bool, library);
    QFETCH(QByteArray, rules);
    QFETCH(QString, title);
    QFETCH(QString, text);
    const QString folder = m_home + QStringLiteral("/work/backup%1").arg(m_run);
    openBackupWindow(folder, archiverCode, rules);
    // A library path that does not exist, so the archiver cannot be created.
    if (!library)
        project()->setArchiverLibrary(m_home + QStringLiteral("/no-such-library.so"));
    // Every failure shows one box, answered here.
    if (!title.isEmpty())
        m_prompter.answer(QMessageBox::Ok);
    action(QStringLiteral("actionBackup"))->trigger();

    QCOMPARE(m_prompter.summary(),
             title.isEmpty() ? QStringList() : QStringList{QStringLiteral("message: ") + title});
    if (!title.isEmpty()) {
        QCOMPARE(m_prompter.calls().first().icon, QMessageBox::Warning);
        QCOMPARE(m_prompter.calls().first().text, text);
    }
    QFETCH(QString, resultStatus);
    // On failure the message lists every status text, joined by "|".
    QVERIFY2(m_statusTexts.contains(resultStatus), qPrintable(m_statusTexts.join(u'|')));
    // Only a success advances the counter, and saves the project that has a file.
    const bool success = title.isEmpty();
    QCOMPARE(project()->record().naming.Counter, success ? 5 : 4);
    // A success saves the project and a failure changes nothing, so neither leaves it modified.
    QCOMPARE(project()->isModified(), false);
    // The saved file shows the new counter only after a success.
    QCOMPARE(readFile(m_sampleProject).contains("Counter=5"), success);
    // The run is in the history with its outcome.
    QList<BackupRun> runs;
    // The project path differs per test, so runs recorded by earlier tests cannot match.
    QVERIFY(BackupHistory(BackupHistory::defaultDatabaseFile()).runs(m_sampleProject, 1, &runs));
    QCOMPARE(runs.size(), 1);
    QTEST(outcomeName(runs.first().outcome), "recorded");
    QCOMPARE(runs.first().exitCode, success ? 0 : 4);
}

// The two-step shortcut Alt+B, Ctrl+Alt+B, typed without any pause between
// the keys, starts one backup each time: with Alt let go between the steps,
// and with Alt held down throughout as quick typing does.
void TestVaultwise::backupShortcutTypedQuickly_data()
{
    // With Alt held the key events never release Alt between the two steps.
    QTest::addColumn<bool>("altHeld");
    QTest::newRow("Alt let go between the steps") << false;
    QTest::newRow("Alt held throughout") << true;
}

void TestVaultwise::backupShortcutTypedQuickly()
{
    QFETCH(bool, altHeld);
    openBackupWindow(m_home + QStringLiteral("/work/backup%1").arg(m_run), 0);
    // The window is active and the tree focused so the key events reach the window's shortcuts.
    m_window->activateWindow();
    view()->setFocus();
    QWidget *target = view();
    // A delay of 0 sends the keys without any pause between them.
    const auto typeShortcut = [target, altHeld] {
        if (!altHeld) {
            QTest::keyClick(target, Qt::Key_B, Qt::AltModifier, 0);
            QTest::keyClick(target, Qt::Key_B, Qt::ControlModifier | Qt::AltModifier, 0);
            return;
        }
        // Alt goes down first and up last; Ctrl is held only around the second B.
        QTest::keyPress(target, Qt::Key_Alt, Qt::NoModifier, 0);
        QTest::keyPress(target, Qt::Key_B, Qt::AltModifier, 0);
        QTest::keyRelease(target, Qt::Key_B, Qt::AltModifier, 0);
        QTest::keyPress(target, Qt::Key_Control, Qt::AltModifier, 0);
        QTest::keyPress(target, Qt::Key_B, Qt::ControlModifier | Qt::AltModifier, 0);
        QTest::keyRelease(target, Qt::Key_B, Qt::ControlModifier | Qt::AltModifier, 0);
        QTest::keyRelease(target, Qt::Key_Control, Qt::ControlModifier | Qt::AltModifier, 0);
        QTest::keyRelease(target, Qt::Key_Alt, Qt::AltModifier, 0);
    };
    typeShortcut();
    // One announcement means one run, moving the counter from 4 to 5.
    QCOMPARE(backupSteps().count(QStringLiteral("Creating working drive space")), 1);
    QCOMPARE(project()->record().naming.Counter, 5);

    // Typed again at once, it runs again.
    typeShortcut();
    QCOMPARE(project()->record().naming.Counter, 6);
    // Alt+B alone starts nothing.
    QTest::keyClick(target, Qt::Key_B, Qt::AltModifier, 0);
    QTest::keyClick(target, Qt::Key_Escape, Qt::NoModifier, 0);
    QCOMPARE(project()->record().naming.Counter, 6);
}

void TestVaultwise::backupInProgressKeepsTheWindow()
{
    openBackupWindow(m_home + QStringLiteral("/work/backup%1").arg(m_run), 0);
    // Starts true so the test also fails when the "Archiving" status never comes.
    bool closedDuringRun = true;
    // Runs while the archive is being made: a second backup and a close are tried, then the
    // session end is announced.
    connect(project(), &VProject::statusChanged, this, [&](const QString &text) {
        if (text != QLatin1String("Archiving"))
            return;
        action(QStringLiteral("actionBackup"))->trigger(); // refused
        m_window->close();                                 // refused
        closedDuringRun = !m_window->isVisible();
        emit VaultwiseApplication::application()->SysClose(); // the session ends: after the run
        closedDuringRun = closedDuringRun || !m_window->isVisible();
    });
    action(QStringLiteral("actionBackup"))->trigger();

    // The window stayed through the run although close() and SysClose came during it.
    QVERIFY(!closedDuringRun);
    QCOMPARE(backupSteps().count(QStringLiteral("Creating working drive space")), 1);
    QCOMPARE(m_prompter.summary(), QStringList()); // the end of a session asks nothing
    QCOMPARE(project()->record().naming.Counter, 5);
    // After the run the session end has closed the window and written the settings file.
    QVERIFY(!m_window->isVisible());
    QVERIFY(QFile::exists(settingsFile()));
}

// --- closing ------------------------------------------------------------------------

void TestVaultwise::closeQuery_data()
{
    QTest::addColumn<bool>("modified");
    QTest::addColumn<bool>("saveFails");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<bool>("closed");
    // The title of the close question; "Escape" queues no answer, and the row expects the window
    // to stay open.
    const QString question = QStringLiteral("message: Project editted");
    QTest::newRow("saved project")
        << false << false << int(QMessageBox::NoButton) << QStringList() << true;
    QTest::newRow("Cancel") << true << false << int(QMessageBox::Cancel) << QStringList{question}
                            << false;
    QTest::newRow("Escape") << true << false << int(QMessageBox::NoButton) << QStringList{question}
                            << false;
    QTest::newRow("Discard") << true << false << int(QMessageBox::Discard) << QStringList{question}
                             << true;
    QTest::newRow("Save") << true << false << int(QMessageBox::Save) << QStringList{question}
                          << true;
    QTest::newRow("Save fails") << true << true << int(QMessageBox::Save)
                                << QStringList{question, QStringLiteral("message: Failed to save!")}
                                << false;
}

void TestVaultwise::closeQuery()
{
    QFETCH(bool, modified);
    QFETCH(bool, saveFails);
    QFETCH(int, answer);
    QFETCH(bool, closed);
    // Used only by the "Save fails" row, which opens a new project so closing goes through the
    // save-as picker.
    if (saveFails) {
        // A project file below a plain file cannot be written, not even by root.
        const QString blocked = m_home + QStringLiteral("/work/blocked%1").arg(m_run);
        QVERIFY(writeFile(blocked, "a file, not a folder"));
        // The project path lies below a plain file, so writing it fails.
        m_sampleProject = blocked + QStringLiteral("/sample.vwp");
    }
    openWindow(saveFails ? QString("") : m_sampleProject);
    if (modified) {
        select(QStringLiteral("plain.txt"));
        action(QStringLiteral("actionAddExcludes"))->trigger();
    }
    // Rows with a button queue it; unmodified rows queue too but the reset right after empties the
    // prompter again, since no question comes.
    if (answer != int(QMessageBox::NoButton) || !modified)
        m_prompter.answer(QMessageBox::StandardButton(answer));
    if (!modified)
        m_prompter.reset(); // nothing will be asked
    if (saveFails) {
        // The save-as answer points at the unwritable path, followed by the OK for the failure
        // box.
        m_prompter.answer(m_sampleProject); // the save-as name
        m_prompter.answer(QMessageBox::Ok); // the failure box
    }
    const QByteArray projectBefore = readFile(m_sampleProject);

    // Goes through the window's close handling, which asks when the project is modified.
    m_window->close();

    QStringList asked = m_prompter.summary();
    // Only the failing row passes a save-as picker; it is removed so each row's asked list holds
    // just the questions.
    asked.removeAll(QStringLiteral("save: Input project file name"));
    QTEST(asked, "asked");
    if (!asked.isEmpty()) {
        const ScriptedPrompter::Call &q = m_prompter.calls().first();
        QCOMPARE(q.text, QStringLiteral("Project has changed. Do you save this project?"));
        QCOMPARE(q.buttons, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        QCOMPARE(q.defaultButton, QMessageBox::Save);
    }
    if (saveFails) {
        const ScriptedPrompter::Call &box = m_prompter.calls().last();
        QCOMPARE(box.icon, QMessageBox::Information);
        QCOMPARE(box.text, QStringLiteral("Failed to save this project file save"));
    }
    QCOMPARE(m_window->isVisible(), !closed);
    // The settings file is written exactly when the window closes.
    QCOMPARE(QFile::exists(settingsFile()), closed);
    // A file changes only on Save when the save can be written, and only then is the project no
    // longer modified.
    const bool saved = answer == int(QMessageBox::Save) && !saveFails;
    QCOMPARE(readFile(m_sampleProject) != projectBefore, saved);
    QCOMPARE(project()->isModified(), modified && !saved);
}

void TestVaultwise::untouchedNewProjectClosesWithoutQuestion()
{
    // A new project that nothing has changed.
    openWindow(QString(""));
    QVERIFY(project()->isUntouched());
    m_window->close();
    QCOMPARE(m_prompter.summary(), QStringList());
    QVERIFY(!m_window->isVisible());

    // Any change makes it a project worth the question.
    openWindow(QString(""));
    // Setting a backup folder is enough of a change for the question.
    project()->setBackupFolder(m_home);
    QVERIFY(!project()->isUntouched());
    // Cancel keeps the window open.
    m_prompter.answer(QMessageBox::Cancel);
    m_window->close();
    QCOMPARE(m_prompter.summary(), QStringList{"message: Project editted"});
    QVERIFY(m_window->isVisible());
}

void TestVaultwise::exitAsksOnce()
{
    openWindow();
    select(QStringLiteral("plain.txt"));
    action(QStringLiteral("actionAddExcludes"))->trigger();
    // One Discard answers the only question Exit asks.
    m_prompter.answer(QMessageBox::Discard);
    action(QStringLiteral("actionExit"))->trigger();
    QCOMPARE(m_prompter.summary(), QStringList{"message: Project editted"});
    QVERIFY(!m_window->isVisible());
    const QByteArray settings = readFile(settingsFile());
    QVERIFY(settings.contains("[Option]") && settings.contains("[Colors]"));
    // Column widths are stored under keys such as fileView2 in [MainWindow], the form
    // columnsReturnOnEveryShow writes by hand.
    QVERIFY(settings.contains("[MainWindow]") && settings.contains("fileView2"));
}

void TestVaultwise::columnsReturnOnEveryShow()
{
    // Widths for the first three columns, read at the next load.
    QVERIFY(writeFile(settingsFile(), "[MainWindow]\nfileView0=123\nfileView1=77\nfileView2=88\n"));
    VaultwiseApplication::application()->settings()->load();
    openWindow();
    const QList<int> stored = {123, 77, 88};
    for (int column = 0; column < 3; ++column)
        QCOMPARE(view()->columnWidth(column), stored[column]);
    // Changed widths that every show must put back to the stored ones.
    view()->setColumnWidth(0, 300);
    view()->setColumnWidth(2, 60);
    // Minimised, hidden and shown normal: each show restores 123, 77 and 88.
    m_window->showMinimized();
    m_window->hide();
    m_window->showNormal();
    for (int column = 0; column < 3; ++column)
        QCOMPARE(view()->columnWidth(column), stored[column]);
}

// Maximised, the window shares its width among the columns: the Type column
// grows with the others instead of the last column taking all.
void TestVaultwise::widerWindowWidensEveryColumn()
{
    openWindow();
    // Set after the window opens, as the widths at the normal size.
    const QList<int> normal = {300, 80, 100};
    for (int column = 0; column < 3; ++column)
        view()->setColumnWidth(column, normal[column]);
    const int width = view()->width();
    // The window grows by the view's width, so the view doubles; with a 600 pixel view, the 300
    // pixel first column should end near 600.
    m_window->resize(m_window->width() + width, m_window->height());
    // The view is laid out again asynchronously, so the width check retries.
    QTRY_COMPARE(view()->width(), 2 * width);
    for (int column = 0; column < 3; ++column)
        QVERIFY2(qAbs(view()->columnWidth(column) - 2 * normal[column]) <= 1,
                 qPrintable(QString::number(view()->columnWidth(column))));
    // Back to the former size, back to the former widths.
    m_window->resize(m_window->width() - width, m_window->height());
    // Shrinking by the same amount brings back the widths set before.
    QTRY_COMPARE(view()->width(), width);
    for (int column = 0; column < 3; ++column)
        QVERIFY(qAbs(view()->columnWidth(column) - normal[column]) <= 1);
}

void TestVaultwise::toolBarsReturnAtTheNextStart()
{
    openWindow();
    // Edit shown and Backup hidden, the reverse of the first start.
    m_window->findChild<QToolBar *>(QStringLiteral("toolBarEdit"))->show();
    m_window->findChild<QToolBar *>(QStringLiteral("toolBarBackup"))->hide();
    view()->setColumnWidth(1, 66);
    // Exit writes the settings file, which the next window reads, since init() does not run in
    // between.
    action(QStringLiteral("actionExit"))->trigger();
    QVERIFY(QFile::exists(settingsFile()));

    openWindow();
    QVERIFY(m_window->findChild<QToolBar *>(QStringLiteral("toolBarEdit"))->isVisible());
    QVERIFY(!m_window->findChild<QToolBar *>(QStringLiteral("toolBarBackup"))->isVisible());
    // The Project bar stays hidden, as at the first start.
    QVERIFY(!m_window->findChild<QToolBar *>(QStringLiteral("toolBarProject"))->isVisible());
    QCOMPARE(view()->columnWidth(1), 66);
}

int main(int argc, char *argv[])
{
    // Created before the application and living until qExec returns, so its path stays valid for
    // every test.
    TestHome home;
    // One application object for the whole run, needed before any widget is built.
    VaultwiseApplication application(argc, argv);
    // A hand-written main() instead of QTEST_MAIN, because the test object takes the home path in
    // its constructor.
    TestVaultwise test(home.path());
    return QTest::qExec(&test, argc, argv);
}

#include "tst_vaultwise.moc"
