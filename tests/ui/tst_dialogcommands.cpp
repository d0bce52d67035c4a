/*
 * Drives each dialog command of the main window and checks what it does with the dialog's result.
 * Each test gets a fresh private home with two templates, "a.tmpl" and "b.tmpl", a new project
 * window and a reset scripted prompter. A whenModal handler is set up before the command is
 * triggered: the command blocks in the dialog's own loop, and the handler acts on the dialog from
 * inside that loop. The tests then look at the project record, the settings, status signals,
 * template files and the backup history. Histories are written into the private data folder.
 */
#include "dialogdriver.h"
#include "history/backuphistory.h"
#include "project/vproject.h"
#include "scriptedprompter.h"
#include "settings/vsettings.h"
#include "templatefixture.h"
#include "testsupport.h"
#include "ui/aboutform.h"
#include "ui/historymodel.h"
#include "ui/historywindow.h"
#include "ui/projecteditor.h"
#include "ui/savetemplateform.h"
#include "ui/vaultwise.h"

#include <QAction>
#include <QComboBox>
#include <QGraphicsPixmapItem>
#include <QGraphicsView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

// The main window's five dialog commands: each opens its dialog, modal, with
// the window as parent, and takes the dialog's result as described for it.
class TestDialogCommands : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void commandOpensItsDialog_data();
    void commandOpensItsDialog();
    void modifyOkReplacesTheRecord();
    void modifyCancelKeepsTheProject();
    void commentSurvivesEditorAndFile();
    void saveAsTemplateReportsOnlyWhenSaved_data();
    void saveAsTemplateReportsOnlyWhenSaved();
    void aboutShowsTheProgramPicture();
    void historyShowsTheOpenProjectsRuns();
    void modifyPreviewsRetentionOnTheProjectsArchives();

private:
    QAction *action(const char *name) const
    {
        return m_window->findChild<QAction *>(QLatin1String(name));
    }

    // Recreated for every test function, so no test sees another's files or settings.
    std::unique_ptr<TemplateFixture> m_fixture;
    // The window asks this prompter instead of showing real boxes; it is reset in init.
    ScriptedPrompter m_prompter;
    std::unique_ptr<Vaultwise> m_window;
};

void TestDialogCommands::init()
{
    m_fixture = std::make_unique<TemplateFixture>();
    m_prompter.reset();
    // Two templates whose rules differ in every field, so the rules a project takes can be matched
    // to one of them.
    QVERIFY(m_fixture->writeTemplate(QStringLiteral("a.tmpl"), QStringLiteral("a note"),
                                     rulesTagged(QStringLiteral("a"), true)));
    QVERIFY(m_fixture->writeTemplate(QStringLiteral("b.tmpl"), QStringLiteral("b note"),
                                     rulesTagged(QStringLiteral("b"), false)));
    // An empty path opens a new project; the window gets the fixture's settings and the scripted
    // prompter.
    m_window = std::make_unique<Vaultwise>(QString(), m_fixture->settings(), &m_prompter);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestDialogCommands::cleanup()
{
    // The window goes first because it uses the fixture's settings object, which the fixture
    // deletes.
    m_window.reset();
    m_fixture.reset();
}

void TestDialogCommands::commandOpensItsDialog_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("dialog");
    QTest::newRow("modify") << "actionModify"
                            << "ProjectEditor";
    QTest::newRow("template") << "actionTemplate"
                              << "TemplateEditor";
    QTest::newRow("save as template") << "actionSaveAsTemplate"
                                      << "SaveTemplateForm";
    QTest::newRow("settings") << "actionSettings"
                              << "SettingForm";
    QTest::newRow("about") << "actionAbout"
                           << "AboutForm";
    QTest::newRow("history") << "actionHistory"
                             << "HistoryWindow";
}

void TestDialogCommands::commandOpensItsDialog()
{
    QFETCH(QString, action);
    QFETCH(QString, dialog);
    const ProjectRecord before = m_window->project()->record();
    const SettingsData settings = m_fixture->settings()->data();
    QString opened;
    QWidget *parent = nullptr;
    bool modal = false;
    bool icon = false;
    // Records the dialog's class, parent, modality and icon, then rejects it, so every command is
    // closed unconfirmed.
    whenModal<QDialog>([&](QDialog *d) {
        opened = QLatin1String(d->metaObject()->className());
        parent = d->parentWidget();
        modal = d->isModal();
        // The program icon, from the pictures the window registered.
        icon = !d->windowIcon().availableSizes().isEmpty();
        d->reject();
    });
    // Returns only after the dialog has closed, so the values captured above are ready for the
    // checks below.
    m_window->findChild<QAction *>(action)->trigger();
    QCOMPARE(opened, dialog);
    QCOMPARE(parent, m_window.get());
    QVERIFY(modal);
    QVERIFY(icon);
    // Closed unconfirmed, no dialog changes anything, and none is left.
    QVERIFY(m_window->project()->record() == before);
    QVERIFY(m_fixture->settings()->data() == settings);
    // The closed dialog must be deleted as well, or it would stay a child of the window.
    QVERIFY(m_window->findChildren<QDialog *>().isEmpty());
}

void TestDialogCommands::modifyOkReplacesTheRecord()
{
    QSignalSpy changed(m_window->project(), &VProject::Changed);
    whenModal<ProjectEditor>([](ProjectEditor *editor) {
        editor->findChild<QLineEdit *>(QStringLiteral("editTitle"))->setText(QStringLiteral("New"));
        // Index 1 of the template list is "b.tmpl", as the check on BaseTemplate below shows.
        editor->findChild<QComboBox *>(QStringLiteral("cmbBaseTemplate"))->setCurrentIndex(1);
        editor->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
    });
    action("actionModify")->trigger();
    const ProjectRecord &r = m_window->project()->record();
    QCOMPARE(r.info.Title, QStringLiteral("New"));
    QCOMPARE(r.info.BaseTemplate, QStringLiteral("b.tmpl"));
    // The new project's own comment stays; the template brings its rules.
    QCOMPARE(r.info.Comment, QStringLiteral("My document"));
    // The rules must equal those written for "b.tmpl" in init.
    QVERIFY(r.rule == rulesTagged(QStringLiteral("b"), false));
    // The exclude list is the rule's Excludes text "*.b,~b*" split at the comma.
    QCOMPARE(r.excludeList, (QStringList{"*.b", "~b*"}));
    QVERIFY(m_window->project()->isModified());
    // One replacement of the record gives exactly one Changed signal.
    QCOMPARE(changed.count(), 1);
}

void TestDialogCommands::modifyCancelKeepsTheProject()
{
    const ProjectRecord before = m_window->project()->record();
    QSignalSpy changed(m_window->project(), &VProject::Changed);
    QSignalSpy status(m_window->project(), &VProject::statusChanged);
    whenModal<ProjectEditor>([](ProjectEditor *editor) {
        // Changes are made in the editor before Cancel, so the test shows they are dropped and no
        // signal is sent.
        editor->findChild<QComboBox *>(QStringLiteral("cmbBaseTemplate"))->setCurrentIndex(0);
        editor->findChild<QLineEdit *>(QStringLiteral("editTitle"))->setText(QStringLiteral("x"));
        editor->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
    });
    action("actionModify")->trigger();
    QVERIFY(m_window->project()->record() == before);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(status.count(), 0);
}

// A comment typed in the editor reaches the file, shows again when the
// editor reopens, and is still in the file after a second trip.
void TestDialogCommands::commentSurvivesEditorAndFile()
{
    const QString file =
        m_fixture->settings()->data().defaultProjectsFolder + QStringLiteral("/commented.vwp");
    whenModal<ProjectEditor>([](ProjectEditor *editor) {
        editor->findChild<QLineEdit *>(QStringLiteral("editComment"))
            ->setText(QStringLiteral("weekly photos"));
        editor->findChild<QComboBox *>(QStringLiteral("cmbBaseTemplate"))->setCurrentIndex(1);
        // accept() is called directly instead of clicking OK; the test still expects the comment
        // to be taken.
        editor->accept();
    });
    action("actionModify")->trigger();
    // Saving and loading again shows that the comment goes through the file, not only through
    // memory.
    QVERIFY(m_window->project()->saveAs(file));
    QVERIFY(m_window->project()->load(file));
    QCOMPARE(m_window->project()->record().info.Comment, QStringLiteral("weekly photos"));

    QString shown;
    whenModal<ProjectEditor>([&shown](ProjectEditor *editor) {
        shown = editor->findChild<QLineEdit *>(QStringLiteral("editComment"))->text();
        // The second round picks index 0 and must still leave the comment in place after save and
        // reload.
        editor->findChild<QComboBox *>(QStringLiteral("cmbBaseTemplate"))->setCurrentIndex(0);
        editor->accept();
    });
    action("actionModify")->trigger();
    QCOMPARE(shown, QStringLiteral("weekly photos"));
    QVERIFY(m_window->project()->save());
    QVERIFY(m_window->project()->load(file));
    QCOMPARE(m_window->project()->record().info.Comment, QStringLiteral("weekly photos"));
}

void TestDialogCommands::saveAsTemplateReportsOnlyWhenSaved_data()
{
    QTest::addColumn<bool>("save");
    QTest::newRow("saved") << true;
    QTest::newRow("cancelled") << false;
}

void TestDialogCommands::saveAsTemplateReportsOnlyWhenSaved()
{
    QFETCH(bool, save);
    QSignalSpy status(m_window.get(), &Vaultwise::statusChanged);
    whenModal<SaveTemplateForm>([save](SaveTemplateForm *form) {
        form->findChild<QLineEdit *>(QStringLiteral("editFileName"))
            ->setText(QStringLiteral("from-project"));
        form->findChild<QPushButton *>(save ? QStringLiteral("btnSave")
                                            : QStringLiteral("btnCancel"))
            ->click();
    });
    // Starts opposite to the expected result, so the comparison below proves the slot really set
    // it.
    bool accepted = !save;
    // The slot is called by name through the meta-object system so its bool result can be read.
    QVERIFY(QMetaObject::invokeMethod(m_window.get(), "AtSaveAsTemplate",
                                      Q_RETURN_ARG(bool, accepted)));
    QCOMPARE(accepted, save);
    QCOMPARE(QFile::exists(m_fixture->templatePath(QStringLiteral("from-project.tmpl"))), save);
    QCOMPARE(status.count(), save ? 1 : 0);
    if (save) {
        // The first argument of the single status signal is the message text.
        QCOMPARE(status.first().first().toString(), QStringLiteral("Project saved as template"));
        // The saved template must carry the open project's rules.
        QVERIFY(m_fixture->readTemplate(QStringLiteral("from-project.tmpl")).rule ==
                m_window->project()->record().rule);
    }
}

void TestDialogCommands::aboutShowsTheProgramPicture()
{
    QSize picture;
    whenModal<AboutForm>([&picture](AboutForm *about) {
        const QGraphicsScene *scene = about->findChild<QGraphicsView *>()->scene();
        // value(0) gives null for an empty scene, which leaves picture invalid so the comparison
        // fails.
        const auto *item = qgraphicsitem_cast<QGraphicsPixmapItem *>(scene->items().value(0));
        if (item)
            picture = item->pixmap().size();
        about->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
    });
    action("actionAbout")->trigger();
    QCOMPARE(picture, QSize(64, 64));
}

// The history window lists the runs of the project the window has open,
// from the history in the data folder.
void TestDialogCommands::historyShowsTheOpenProjectsRuns()
{
    // The parent of the templates folder; both project files and the archives below are placed
    // there.
    const QString folder = QFileInfo(m_fixture->templateFolder()).absolutePath();
    QVERIFY(m_window->project()->saveAs(folder + QStringLiteral("/Daily.vwp")));
    // The default history database lies under the private home set up by the fixture.
    BackupHistory history(BackupHistory::defaultDatabaseFile());
    BackupRun run;
    run.started = QDateTime::currentDateTimeUtc();
    run.ended = run.started;
    // One run for the open project and one for another file; each run's cause holds its project's
    // name, so the list can show which runs appear.
    for (const char *name : {"Daily.vwp", "Other.vwp"}) {
        run.projectFile = folder + QLatin1Char('/') + QLatin1String(name);
        run.cause = QLatin1String(name);
        QVERIFY(history.record(run));
    }
    QStringList shown;
    whenModal<HistoryWindow>([&](HistoryWindow *window) {
        for (const BackupRun &each : window->model()->runs())
            shown << each.cause;
        window->reject();
    });
    action("actionHistory")->trigger();
    // Only the run of the open project file may appear.
    QCOMPARE(shown, QStringList{"Daily.vwp"});
}

// The editor's Retention page works on the history's runs of the open
// project: another project's archive is never listed.
void TestDialogCommands::modifyPreviewsRetentionOnTheProjectsArchives()
{
    const QString folder = QFileInfo(m_fixture->templateFolder()).absolutePath();
    QVERIFY(m_window->project()->saveAs(folder + QStringLiteral("/Daily.vwp")));
    BackupHistory history(BackupHistory::defaultDatabaseFile());
    // Runs of the two projects are mixed, so a list that ignored the project would include
    // other1.zip or other2.zip.
    const QList<std::pair<const char *, const char *>> archives = {{"Other.vwp", "other1.zip"},
                                                                   {"Daily.vwp", "daily1.zip"},
                                                                   {"Other.vwp", "other2.zip"},
                                                                   {"Daily.vwp", "daily2.zip"}};
    for (const auto &[project, archive] : archives) {
        BackupRun run;
        run.projectFile = folder + QLatin1Char('/') + QLatin1String(project);
        run.archivePath = folder + QLatin1Char('/') + QLatin1String(archive);
        // Each archive holds its own name, so archiveBytes is that name's length, for example 10
        // for "daily1.zip".
        QVERIFY(writeFile(run.archivePath, archive));
        run.archiveBytes = qstrlen(archive);
        // The start time is the archive's modification time, in UTC.
        run.started = QFileInfo(run.archivePath).lastModified().toUTC();
        run.ended = run.started;
        run.outcome = RunOutcome::Success;
        run.verified = true;
        QVERIFY(history.record(run));
    }
    QStringList listed;
    whenModal<ProjectEditor>([&listed](ProjectEditor *editor) {
        // Keeping the last 1 of the two Daily archives leaves one to remove; the check below
        // expects that one to be daily1.zip.
        editor->findChild<QSpinBox *>(QStringLiteral("spinKeepLast"))->setValue(1);
        auto *list = editor->findChild<QListWidget *>(QStringLiteral("listRemovable"));
        for (int i = 0; i < list->count(); ++i)
            listed << list->item(i)->text();
        editor->reject();
    });
    action("actionModify")->trigger();
    // Exactly one entry, with none from the other project.
    QCOMPARE(listed.size(), 1);
    QVERIFY2(listed.first().contains(folder + QStringLiteral("/daily1.zip")),
             qPrintable(listed.first()));
}

QTEST_MAIN(TestDialogCommands)
#include "tst_dialogcommands.moc"
