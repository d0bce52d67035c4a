/*
 * Qt Test cases for SaveTemplateForm, the dialog that writes the open project's rules, together
 * with a typed comment, to a template file and can make that file the default template. init()
 * builds a fresh TemplateFixture and a VProject on the fixture's settings. Each test then fills
 * the form's named child widgets through fill() and presses Save or Cancel, or calls accept(). The
 * ScriptedPrompter handed to the form gives out the answers queued with answer(), in order, and
 * records each call so that summary() and calls() show which questions were asked. Assertions read
 * back the written file, the dialog result and the settings' defaultTemplateFile.
 */
#include "project/vproject.h"
#include "scriptedprompter.h"
#include "settings/vsettings.h"
#include "templatefixture.h"
#include "ui/savetemplateform.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

// Each private slot runs as one test, between init() and cleanup(); a slot with the _data suffix
// supplies the rows for the slot of the same name.
class TestSaveTemplateForm : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void form();
    void bareName_data();
    void bareName();
    void emptyNameIsRefused();
    void folderPartAsksFirst_data();
    void folderPartAsksFirst();
    void overwriteRefusedKeepsFileAndDefault();
    void defaultWithFolderPartWarns();
    void unwritableTargetIsReported();
    void fileButton_data();
    void fileButton();

private:
    // findChild returns null when no child has that object name, so renaming a widget in the form
    // makes the test crash at the call that uses the result.
    QLineEdit *edit(const SaveTemplateForm &form, const char *name) const
    {
        return form.findChild<QLineEdit *>(QLatin1String(name));
    }
    // Always types the comment "typed comment", which the tests compare against the file's Comment
    // to tell it apart from the project's own comment.
    void fill(SaveTemplateForm &form, const QString &fileName, bool makeDefault) const;

    // Owns the settings that m_project points at, so it must outlive the project; cleanup() resets
    // them in that order.
    std::unique_ptr<TemplateFixture> m_fixture;
    std::unique_ptr<VProject> m_project;
    // Kept across tests and emptied in init(), so answers queued or calls recorded in one test
    // cannot reach the next.
    ScriptedPrompter m_prompter;
};

void TestSaveTemplateForm::init()
{
    m_fixture = std::make_unique<TemplateFixture>();
    m_prompter.reset();
    // The project has an empty file name and uses the fixture's settings, so the form reads the
    // template folder from the fixture.
    m_project = std::make_unique<VProject>(QString(), m_fixture->settings());
    ProjectRecord r = m_project->record();
    // A comment unlike "typed comment" lets bareName prove that the form writes the typed comment
    // and not the project's. The rules tagged "project" are the rules every saved file must carry.
    r.info.Comment = QStringLiteral("project comment");
    r.rule = rulesTagged(QStringLiteral("project"), true);
    m_project->setRecord(r);
    // A known earlier default lets each test see whether the form changed it; only a successful
    // save with the box checked and a bare name may replace it.
    m_fixture->settings()->data().defaultTemplateFile = QStringLiteral("old.tmpl");
}

void TestSaveTemplateForm::cleanup()
{
    // The project is released first because it was built on a pointer to the fixture's settings.
    m_project.reset();
    m_fixture.reset();
}

void TestSaveTemplateForm::fill(SaveTemplateForm &form, const QString &fileName,
                                bool makeDefault) const
{
    edit(form, "editFileName")->setText(fileName);
    edit(form, "editComment")->setText(QStringLiteral("typed comment"));
    form.findChild<QCheckBox *>(QStringLiteral("cbDefaultTemplate"))->setChecked(makeDefault);
}

void TestSaveTemplateForm::form()
{
    // A new form shows the fixture's template folder read-only with the default box unchecked, and
    // Cancel ends it with Rejected.
    SaveTemplateForm form(m_fixture->settings(), m_project.get(), &m_prompter);
    QCOMPARE(form.windowTitle(), QStringLiteral("Save as template"));
    QCOMPARE(edit(form, "editDefaultFolder")->text(), m_fixture->templateFolder());
    QVERIFY(edit(form, "editDefaultFolder")->isReadOnly());
    QVERIFY(!form.findChild<QCheckBox *>(QStringLiteral("cbDefaultTemplate"))->isChecked());
    form.findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
    QCOMPARE(form.result(), int(QDialog::Rejected));
}

void TestSaveTemplateForm::bareName_data()
{
    // Rows give the typed name, the file name expected in the template folder, whether that file
    // exists first, and the default box. For example "mine" is stored as "mine.tmpl", while
    // "mine.rules" keeps its own extension.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("makeDefault");
    QTest::newRow("no extension") << "mine"
                                  << "mine.tmpl" << false << false;
    QTest::newRow("other extension") << "mine.rules"
                                     << "mine.rules" << false << false;
    QTest::newRow("as default") << "mine"
                                << "mine.tmpl" << false << true;
    QTest::newRow("over an existing file") << "mine.tmpl"
                                           << "mine.tmpl" << true << true;
}

void TestSaveTemplateForm::bareName()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(bool, exists);
    QFETCH(bool, makeDefault);
    // Both the write in the exists case and the later read use this path, so the expected name
    // decides which file is checked.
    const QString path = m_fixture->templatePath(stored);
    if (exists) {
        // Its rules and comment must not leak into the new file; unknown
        // keys stay.
        QVERIFY(writeFile(path, "[TEMPLATE]\nComment=file comment\n[RULE]\nFolderNest=false\n"
                                "Excludes=*.file\nIncludes=file\nSpare=kept\n"));
        // Yes answers the overwrite question, which is asked only when the file already exists.
        m_prompter.answer(QMessageBox::Yes);
    }
    // The count is expected to stay at zero even when the default template changes, so the form
    // must change the setting without emitting OptionChanged.
    QSignalSpy optionChanged(m_fixture->settings(), &VSettings::OptionChanged);
    SaveTemplateForm form(m_fixture->settings(), m_project.get(), &m_prompter);
    fill(form, typed, makeDefault);
    form.findChild<QPushButton *>(QStringLiteral("btnSave"))->click();

    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(m_prompter.summary(), exists ? QStringList{"message: File exists"} : QStringList());
    const RuleTemplate t = m_fixture->readTemplate(stored);
    QCOMPARE(t.Comment, QStringLiteral("typed comment"));
    // The rules come from the project even over a file that held its own [RULE] values, such as
    // FolderNest=false.
    QVERIFY(t.rule == m_project->record().rule);
    if (exists)
        QVERIFY(readFile(path).contains("Spare=kept"));
    QCOMPARE(m_fixture->settings()->data().defaultTemplateFile,
             makeDefault ? stored : QStringLiteral("old.tmpl"));
    // Checked last, after every other effect of the save has happened.
    QCOMPARE(optionChanged.count(), 0);
}

void TestSaveTemplateForm::emptyNameIsRefused()
{
    SaveTemplateForm form(m_fixture->settings(), m_project.get(), &m_prompter);
    // An empty name with the default box checked must fail before anything is written or the
    // default changes.
    fill(form, QString(), true);
    form.accept();
    QCOMPARE(form.result(), int(QDialog::Rejected));
    // Exactly one prompt, a Warning with only an Ok button, and then the dialog stays Rejected.
    QCOMPARE(m_prompter.calls().size(), 1);
    QCOMPARE(m_prompter.calls().first().icon, QMessageBox::Warning);
    QCOMPARE(m_prompter.calls().first().title, QStringLiteral("Invalid file name"));
    QCOMPARE(m_prompter.calls().first().text, QStringLiteral("Invalid file name"));
    QCOMPARE(m_prompter.calls().first().buttons, QMessageBox::Ok);
    QCOMPARE(m_fixture->settings()->data().defaultTemplateFile, QStringLiteral("old.tmpl"));
}

void TestSaveTemplateForm::folderPartAsksFirst_data()
{
    // A name that carries a folder part makes the form ask "Folder specified" first. For an
    // existing file it then asks "File exists", so the queued answers are listed in that order.
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QList<QMessageBox::StandardButton>>("answers");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<bool>("written");
    using B = QList<QMessageBox::StandardButton>;
    QTest::newRow("new file") << false << B{QMessageBox::Yes}
                              << QStringList{"message: Folder specified"} << true;
    QTest::newRow("refused") << false << B{QMessageBox::No}
                             << QStringList{"message: Folder specified"} << false;
    QTest::newRow("existing file")
        << true << B{QMessageBox::Yes, QMessageBox::Yes}
        << QStringList{"message: Folder specified", "message: File exists"} << true;
    QTest::newRow("existing file kept")
        << true << B{QMessageBox::Yes, QMessageBox::No}
        << QStringList{"message: Folder specified", "message: File exists"} << false;
}

void TestSaveTemplateForm::folderPartAsksFirst()
{
    QFETCH(bool, exists);
    QFETCH(QList<QMessageBox::StandardButton>, answers);
    QFETCH(QStringList, asked);
    QFETCH(bool, written);
    // Leaves the template folder through "..", with no extension, so the form adds ".tmpl" and
    // every check below uses path plus ".tmpl".
    const QString path = m_fixture->templateFolder() + QStringLiteral("/../elsewhere");
    if (exists)
        QVERIFY(writeFile(path + QStringLiteral(".tmpl"), "[TEMPLATE]\nComment=before\n"));
    for (QMessageBox::StandardButton answer : answers)
        m_prompter.answer(answer);
    SaveTemplateForm form(m_fixture->settings(), m_project.get(), &m_prompter);
    fill(form, path, false);
    form.accept();

    QCOMPARE(m_prompter.summary(), asked);
    const ScriptedPrompter::Call &first = m_prompter.calls().first();
    QCOMPARE(first.text,
             QStringLiteral("Template file should be in default folder.\nDo you continue save "
                            "this file?"));
    // The folder question defaults to No, so pressing Enter does not save outside the folder.
    QCOMPARE(first.defaultButton, QMessageBox::No);
    if (exists) {
        QCOMPARE(m_prompter.calls().last().text,
                 QStringLiteral("Template file already exists. \nAre you okey to overwrite ?"));
        QCOMPARE(m_prompter.calls().last().defaultButton, QMessageBox::No);
    }
    QCOMPARE(form.result(), int(written ? QDialog::Accepted : QDialog::Rejected));
    const RuleTemplate t = RuleTemplate::read(path + QStringLiteral(".tmpl"));
    const QString expected =
        written ? QStringLiteral("typed comment") : (exists ? QStringLiteral("before") : QString());
    QCOMPARE(t.Comment, expected);
    // The file exists afterwards exactly when it was written or was there before.
    QCOMPARE(QFile::exists(path + QStringLiteral(".tmpl")), written || exists);
}

void TestSaveTemplateForm::overwriteRefusedKeepsFileAndDefault()
{
    // The template "taken.tmpl" is made first with the comment "before" and empty rules.
    QVERIFY(m_fixture->writeTemplate(QStringLiteral("taken.tmpl"), QStringLiteral("before"),
                                     RuleRecord()));
    // Refuses the overwrite of "taken", which the form expands to "taken.tmpl".
    m_prompter.answer(QMessageBox::No);
    SaveTemplateForm form(m_fixture->settings(), m_project.get(), &m_prompter);
    fill(form, QStringLiteral("taken"), true);
    form.accept();
    QCOMPARE(m_prompter.summary(), QStringList{"message: File exists"});
    QCOMPARE(form.result(), int(QDialog::Rejected));
    QCOMPARE(m_fixture->readTemplate(QStringLiteral("taken.tmpl")).Comment,
             QStringLiteral("before"));
    // Refusing the overwrite also leaves the default alone, even with the box checked.
    QCOMPARE(m_fixture->settings()->data().defaultTemplateFile, QStringLiteral("old.tmpl"));
}

void TestSaveTemplateForm::defaultWithFolderPartWarns()
{
    // A sub-folder of the template folder still counts as a folder part, so the folder question
    // comes first.
    const QString path = m_fixture->templateFolder() + QStringLiteral("/sub/x.tmpl");
    QVERIFY(QDir().mkpath(m_fixture->templateFolder() + QStringLiteral("/sub")));
    // Yes answers only the folder question; the later warning needs no queued answer.
    m_prompter.answer(QMessageBox::Yes);
    SaveTemplateForm form(m_fixture->settings(), m_project.get(), &m_prompter);
    fill(form, path, true);
    form.accept();
    QCOMPARE(m_prompter.summary(), (QStringList{"message: Folder specified", "message: Warning"}));
    QCOMPARE(m_prompter.calls().last().text,
             QStringLiteral("Couldn't set default cause it's out of default folder."));
    QCOMPARE(m_prompter.calls().last().icon, QMessageBox::Warning);
    // The file is written and the dialog accepted; only making it the default is refused, with a
    // warning.
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QVERIFY(RuleTemplate::read(path).rule == m_project->record().rule);
    QCOMPARE(m_fixture->settings()->data().defaultTemplateFile, QStringLiteral("old.tmpl"));
}

void TestSaveTemplateForm::unwritableTargetIsReported()
{
    // The "missing" sub-folder is never created, so saving there fails after the folder question
    // is answered.
    const QString path = m_fixture->templateFolder() + QStringLiteral("/missing/x.tmpl");
    m_prompter.answer(QMessageBox::Yes);
    SaveTemplateForm form(m_fixture->settings(), m_project.get(), &m_prompter);
    fill(form, path, false);
    form.accept();
    QCOMPARE(m_prompter.summary(),
             (QStringList{"message: Folder specified", "message: Failed to save!"}));
    // A failed write leaves the dialog open as Rejected and leaves no file behind.
    QCOMPARE(form.result(), int(QDialog::Rejected));
    QVERIFY(!QFile::exists(path));
}

void TestSaveTemplateForm::fileButton_data()
{
    // Rows give the text already in the name field, the path the file dialog returns and the text
    // expected afterwards. Paths inside the template folder become relative, as "@/sub/pick.tmpl"
    // becomes "sub/pick.tmpl"; paths elsewhere stay absolute; an empty answer, as from a cancelled
    // dialog, keeps the shown text.
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("answer"); // "@" stands for the templates folder
    QTest::addColumn<QString>("result");
    QTest::newRow("in the templates folder") << ""
                                             << "@/pick.tmpl"
                                             << "pick.tmpl";
    QTest::newRow("in a sub-folder") << ""
                                     << "@/sub/pick.tmpl"
                                     << "sub/pick.tmpl";
    QTest::newRow("elsewhere keeps its path") << ""
                                              << "/other/pick.tmpl"
                                              << "/other/pick.tmpl";
    QTest::newRow("cancelled") << "kept"
                               << ""
                               << "kept";
    QTest::newRow("same as shown") << "/other/pick.tmpl"
                                   << "/other/pick.tmpl"
                                   << "/other/pick.tmpl";
}

void TestSaveTemplateForm::fileButton()
{
    QFETCH(QString, shown);
    QFETCH(QString, answer);
    QFETCH(QString, result);
    // QString::replace changes answer in place and returns it, so the queued path holds the
    // fixture's real folder.
    m_prompter.answer(answer.replace(QLatin1Char('@'), m_fixture->templateFolder()));
    SaveTemplateForm form(m_fixture->settings(), m_project.get(), &m_prompter);
    edit(form, "editFileName")->setText(shown);
    form.findChild<QPushButton *>(QStringLiteral("btnFileName"))->click();
    QCOMPARE(edit(form, "editFileName")->text(), result);
    // The button opens an "open" file dialog that starts in the template folder and filters for
    // *.tmpl.
    const ScriptedPrompter::Call &call = m_prompter.calls().first();
    QCOMPARE(call.kind, QStringLiteral("open"));
    QCOMPARE(call.title, QStringLiteral("Input Template File Name(*.tmpl)"));
    QCOMPARE(call.text, m_fixture->templateFolder());
    QCOMPARE(call.filter, QStringLiteral("Vaultwise template (*.tmpl)"));
}

QTEST_MAIN(TestSaveTemplateForm)
#include "tst_savetemplateform.moc"
