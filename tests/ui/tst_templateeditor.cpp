/*
 * Qt Test cases for the TemplateEditor dialog, each run against a new TemplateFixture whose
 * template folder and settings the editor is built on. Every question or file picker the editor
 * opens goes to the ScriptedPrompter m_prompter: a test queues its answers before the step that
 * asks, then checks the recorded calls and their "kind: title" summary. The helpers look widgets
 * up by object name, so the tests depend on the editor keeping names such as "cmbFileName" and
 * "btnOK". shown() reads the form back into a RuleTemplate so it can be compared with what
 * readTemplate() finds on disk.
 */
#include "dialogdriver.h"
#include "scriptedprompter.h"
#include "settings/vsettings.h"
#include "templatefixture.h"
#include "ui/stringlisteditor.h"
#include "ui/templateeditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// QTest runs each private slot as a test; a slot ending in _data fills the rows for the slot of
// the same name, and QFETCH reads the current row.
class TestTemplateEditor : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void opensOnDefaultTemplate_data();
    void opensOnDefaultTemplate();
    void missingFolderLeavesFormEmpty();
    void switchingAsksToSave_data();
    void switchingAsksToSave();
    void editsWithoutAFileAreNotAskedFor();
    void ruleListUnchangedIsNoChange();
    void saveKeepsUnknownKeys();
    void saveAs_data();
    void saveAs();
    void saveAsOutsideFolderIsRefused();
    void deleteAsksAndMovesOn();
    void deleteLastLeavesEmptyForm();
    void deleteFailureKeepsEntry();
    void defaultChosenOnOkOnly_data();
    void defaultChosenOnOkOnly();
    void okAsksToSave();
    void help();

private:
    // Returns the file list's shown text; tests compare it with currentFileName() to see that the
    // list and the editor agree.
    QString fileText(const TemplateEditor &editor) const
    {
        return editor.findChild<QComboBox *>(QStringLiteral("cmbFileName"))->currentText();
    }
    QLineEdit *edit(const TemplateEditor &editor, const char *name) const
    {
        return editor.findChild<QLineEdit *>(QLatin1String(name));
    }
    QPushButton *button(const TemplateEditor &editor, const char *name) const
    {
        return editor.findChild<QPushButton *>(QLatin1String(name));
    }
    QCheckBox *check(const TemplateEditor &editor, const char *name) const
    {
        return editor.findChild<QCheckBox *>(QLatin1String(name));
    }
    // Every entry of the file list, in combo order.
    QStringList items(const TemplateEditor &editor) const;
    // The form's current content as a RuleTemplate, read from the widgets.
    RuleTemplate shown(const TemplateEditor &editor) const;
    // Writes a.tmpl, b.tmpl and c.tmpl into the template folder.
    void writeThree();

    // Held by pointer so init() can build a new fixture for each test and cleanup() can drop it
    // before the next one.
    std::unique_ptr<TemplateFixture> m_fixture;
    // Shared by all tests; init() resets it so no queued answer or recorded call carries over.
    ScriptedPrompter m_prompter;
};

void TestTemplateEditor::init()
{
    // A new fixture per test, so files written by one test are not seen by the next.
    m_fixture = std::make_unique<TemplateFixture>();
    m_prompter.reset();
}

void TestTemplateEditor::cleanup()
{
    // Destroyed after every test, including the last, which no following init() would replace.
    m_fixture.reset();
}

QStringList TestTemplateEditor::items(const TemplateEditor &editor) const
{
    const auto *box = editor.findChild<QComboBox *>(QStringLiteral("cmbFileName"));
    QStringList names;
    // Reads by index from 0 to count()-1, so a combo with no items gives an empty list, which
    // missingFolderLeavesFormEmpty and deleteLastLeavesEmptyForm rely on.
    for (int i = 0; i < box->count(); ++i)
        names << box->itemText(i);
    return names;
}

RuleTemplate TestTemplateEditor::shown(const TemplateEditor &editor) const
{
    // Starts from a default RuleTemplate and fills only the fields the form has widgets for; any
    // other field keeps its default value.
    RuleTemplate t;
    t.Comment = edit(editor, "editComment")->text();
    t.rule.FolderNest = check(editor, "cbFolderNest")->isChecked();
    t.rule.IncludeSystems = check(editor, "cbIncludeSystems")->isChecked();
    t.rule.Excludes = edit(editor, "editExcludes")->text();
    t.rule.ExcludeFolders = edit(editor, "editExcludeFolders")->text();
    t.rule.Includes = edit(editor, "editIncludes")->text();
    t.rule.IncludeFolders = edit(editor, "editIncludeFolders")->text();
    return t;
}

void TestTemplateEditor::writeThree()
{
    // Each tag gives a file "<tag>.tmpl" with the comment "<tag> note"; rulesTagged gets true only
    // for "b", so b.tmpl differs from the other two in that argument.
    for (const char *tag : {"a", "b", "c"}) {
        const QString t = QLatin1String(tag);
        // A failing QVERIFY returns only from writeThree; the test is still marked failed, but the
        // caller's next lines still run.
        QVERIFY(m_fixture->writeTemplate(t + QStringLiteral(".tmpl"), t + QStringLiteral(" note"),
                                         rulesTagged(t, t == QLatin1String("b"))));
    }
}

// Which file the editor opens on and whether "cbDefaultTemplate" is ticked, for a default that
// names a listed file, a file that is not there, and no default at all.
void TestTemplateEditor::opensOnDefaultTemplate_data()
{
    QTest::addColumn<QString>("defaultName");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("checked");
    QTest::newRow("default exists") << "b.tmpl"
                                    << "b.tmpl" << true;
    // A default naming no listed file falls back to the first entry, a.tmpl, with the box
    // unticked.
    QTest::newRow("default missing") << "gone.tmpl"
                                     << "a.tmpl" << false;
    QTest::newRow("no default") << ""
                                << "a.tmpl" << false;
}

void TestTemplateEditor::opensOnDefaultTemplate()
{
    QFETCH(QString, defaultName);
    QFETCH(QString, current);
    QFETCH(bool, checked);
    writeThree();
    // Set before the editor is built, since the test expects the choice to be made while it opens.
    m_fixture->settings()->data().defaultTemplateFile = defaultName;
    TemplateEditor editor(m_fixture->settings(), &m_prompter);
    QCOMPARE(editor.windowTitle(), QStringLiteral("Template Editor"));
    // OK is the default button, so Enter in the dialog presses it.
    QVERIFY(button(editor, "btnOK")->isDefault());
    // All three files are listed, in the order a, b, c.
    QCOMPARE(items(editor), (QStringList{"a.tmpl", "b.tmpl", "c.tmpl"}));
    QCOMPARE(fileText(editor), current);
    QCOMPARE(editor.currentFileName(), current);
    // The form shows the content of the opened file as it is on disk.
    QVERIFY(shown(editor) == m_fixture->readTemplate(current));
    QCOMPARE(check(editor, "cbDefaultTemplate")->isChecked(), checked);
    QVERIFY(!editor.isChanged()); // filling never marks the form changed
    // Opening asks no question.
    QVERIFY(m_prompter.calls().isEmpty());
}

void TestTemplateEditor::missingFolderLeavesFormEmpty()
{
    // Without the template folder the editor must still open, with no entries and a form at
    // defaults.
    QVERIFY(QDir(m_fixture->templateFolder()).removeRecursively());
    TemplateEditor editor(m_fixture->settings(), &m_prompter);
    QVERIFY(items(editor).isEmpty());
    QVERIFY(shown(editor) == RuleTemplate());
}

void TestTemplateEditor::switchingAsksToSave_data()
{
    // Yes should write the edits to a.tmpl before leaving it; No should leave a.tmpl as it was.
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("saved");
    QTest::newRow("yes") << QMessageBox::Yes << true;
    QTest::newRow("no") << QMessageBox::No << false;
}

void TestTemplateEditor::switchingAsksToSave()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, saved);
    writeThree();
    // Read before the editor opens, to compare a.tmpl with afterward.
    const RuleTemplate before = m_fixture->readTemplate(QStringLiteral("a.tmpl"));
    TemplateEditor editor(m_fixture->settings(), &m_prompter);
    // Two edits, a text and a check box, that both must reach the file on Yes.
    edit(editor, "editComment")->setText(QStringLiteral("edited"));
    check(editor, "cbIncludeSystems")->setChecked(true);
    QVERIFY(editor.isChanged());

    // Queued before the switch, because the question is asked while setCurrentIndex() runs.
    m_prompter.answer(answer);
    // Index 2 is c.tmpl in the a, b, c list.
    editor.findChild<QComboBox *>(QStringLiteral("cmbFileName"))->setCurrentIndex(2);

    // One question only, with No as its default button.
    QCOMPARE(m_prompter.calls().size(), 1);
    const ScriptedPrompter::Call &call = m_prompter.calls().first();
    QCOMPARE(call.icon, QMessageBox::Question);
    QCOMPARE(call.title, QStringLiteral("Current changed"));
    QCOMPARE(call.text, QStringLiteral("This template was changed. \nDo you save this template ?"));
    QCOMPARE(call.buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(call.defaultButton, QMessageBox::No);

    // On No the expected file is the unchanged copy; on Yes it carries both edits.
    RuleTemplate expected = before;
    if (saved) {
        expected.Comment = QStringLiteral("edited");
        expected.rule.IncludeSystems = true;
    }
    QVERIFY(m_fixture->readTemplate(QStringLiteral("a.tmpl")) == expected);
    // The next file is loaded either way.
    QCOMPARE(editor.currentFileName(), QStringLiteral("c.tmpl"));
    QVERIFY(shown(editor) == m_fixture->readTemplate(QStringLiteral("c.tmpl")));
    // The newly loaded file starts unchanged whatever the answer was.
    QVERIFY(!editor.isChanged());
}

void TestTemplateEditor::editsWithoutAFileAreNotAskedFor()
{
    // No template file exists, so the typed text has no file to go to: accept() must neither ask
    // nor write anything, hidden files included.
    TemplateEditor editor(m_fixture->settings(), &m_prompter); // empty folder
    edit(editor, "editComment")->setText(QStringLiteral("typed"));
    editor.accept();
    QVERIFY(m_prompter.calls().isEmpty());
    QVERIFY(QDir(m_fixture->templateFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

void TestTemplateEditor::ruleListUnchangedIsNoChange()
{
    writeThree();
    TemplateEditor editor(m_fixture->settings(), &m_prompter);
    // whenModal is set up before the click, because the list editor opens modally and click()
    // returns only after it is closed.
    whenModal<StringListEditor>([](StringListEditor *list) {
        QCOMPARE(list->windowTitle(), QStringLiteral("Edit Include Folders"));
        list->accept();
    });
    button(editor, "btnIncludeFolders")->click();
    // Accepting the list untouched must not mark the form changed.
    QVERIFY(!editor.isChanged());

    whenModal<StringListEditor>([](StringListEditor *list) {
        // Adding an entry changes the joined rule text, so the form counts as changed; the
        // expected text ends in a comma after a.tmpl's two entries.
        list->findChild<QPushButton *>(QStringLiteral("btnAdd"))->click();
        list->accept();
    });
    button(editor, "btnExcludes")->click();
    QCOMPARE(edit(editor, "editExcludes")->text(), QStringLiteral("*.a,~a*,"));
    QVERIFY(editor.isChanged());
}

void TestTemplateEditor::saveKeepsUnknownKeys()
{
    // x.tmpl is the only file, so the editor opens on it.
    const QString path = m_fixture->templatePath(QStringLiteral("x.tmpl"));
    // Written by hand with keys the form does not show: Author, Extra and the whole [Other]
    // section.
    QVERIFY(writeFile(path, "[TEMPLATE]\nComment=old\nAuthor=me\n[RULE]\nExcludes=*.o\n"
                            "Extra=1\n[Other]\nKey=value\n"));
    TemplateEditor editor(m_fixture->settings(), &m_prompter);
    edit(editor, "editComment")->setText(QStringLiteral("new"));
    // Answer for the save question that accept() asks because the comment changed.
    m_prompter.answer(QMessageBox::Yes);
    editor.accept();
    QCOMPARE(m_prompter.summary(), QStringList{"message: Current changed"});
    const QByteArray text = readFile(path);
    // The unknown keys survive the save, while the shown Comment is replaced and Excludes keeps
    // its value.
    QVERIFY(text.contains("Author=me"));
    QVERIFY(text.contains("Extra=1"));
    QVERIFY(text.contains("[Other]"));
    QCOMPARE(m_fixture->readTemplate(QStringLiteral("x.tmpl")).Comment, QStringLiteral("new"));
    QCOMPARE(m_fixture->readTemplate(QStringLiteral("x.tmpl")).rule.Excludes,
             QStringLiteral("*.o"));
}

void TestTemplateEditor::saveAs_data()
{
    // answer is appended to the template folder path; stored is the file name expected in that
    // folder afterward.
    QTest::addColumn<QString>("answer"); // below the templates folder
    QTest::addColumn<QString>("stored");
    // A name without extension gets ".tmpl", so "/fresh" is stored as fresh.tmpl.
    QTest::newRow("no extension") << "/fresh"
                                  << "fresh.tmpl";
    // An extension that is there is kept as it is.
    QTest::newRow("other extension") << "/fresh.txt"
                                     << "fresh.txt";
    // A path into sub-folders is stored by its file name in the template folder itself.
    QTest::newRow("sub-folder") << "/sub/deep/fresh.tmpl"
                                << "fresh.tmpl";
    // Saving over c.tmpl replaces it without a further question.
    QTest::newRow("over an existing file") << "/c.tmpl"
                                           << "c.tmpl";
}

void TestTemplateEditor::saveAs()
{
    QFETCH(QString, answer);
    QFETCH(QString, stored);
    writeThree();
    TemplateEditor editor(m_fixture->settings(), &m_prompter);
    edit(editor, "editComment")->setText(QStringLiteral("copied"));
    edit(editor, "editIncludes")->setText(QStringLiteral("one,two"));
    // Captured before Save As so the copy can be checked against the form as it was.
    const RuleTemplate expected = shown(editor);

    m_prompter.answer(m_fixture->templateFolder() + answer);
    button(editor, "btnSaveAs")->click();

    // The picker opens in the template folder, with the template filter first.
    const ScriptedPrompter::Call &call = m_prompter.calls().first();
    QCOMPARE(call.kind, QStringLiteral("save"));
    QCOMPARE(call.title, QStringLiteral("Select or input new filename"));
    QCOMPARE(call.text, m_fixture->templateFolder());
    QCOMPARE(call.filter, QStringLiteral("Template Files (*.tmpl);;All Files (*)"));
    QCOMPARE(m_prompter.calls().size(), 1); // no save question for the copy

    QVERIFY(m_fixture->readTemplate(stored) == expected);
    // The sub-folders named in the third row are not created.
    QVERIFY(!QFile::exists(m_fixture->templateFolder() + QStringLiteral("/sub")));
    // The edits went into the copy, not into the file shown before.
    QVERIFY(m_fixture->readTemplate(QStringLiteral("a.tmpl")).Comment != QStringLiteral("copied"));
    // The copy is listed and becomes the shown file, unchanged.
    QVERIFY(items(editor).contains(stored));
    QCOMPARE(fileText(editor), stored);
    QCOMPARE(editor.currentFileName(), stored);
    QVERIFY(shown(editor) == expected);
    QVERIFY(!editor.isChanged());
}

void TestTemplateEditor::saveAsOutsideFolderIsRefused()
{
    writeThree();
    TemplateEditor editor(m_fixture->settings(), &m_prompter);
    // The parent of the template folder, so the chosen file lies outside it.
    const QString outside =
        QFileInfo(m_fixture->templateFolder()).absolutePath() + QStringLiteral("/elsewhere.tmpl");
    m_prompter.answer(outside);
    button(editor, "btnSaveAs")->click();
    // The picker is answered, then an Information box refuses the place; no file is written and
    // the list keeps its three entries.
    QCOMPARE(m_prompter.summary(),
             (QStringList{"save: Select or input new filename", "message: Invalid Position"}));
    QCOMPARE(m_prompter.calls().last().text,
             QStringLiteral("Couldn't save template file to another folder"));
    QCOMPARE(m_prompter.calls().last().icon, QMessageBox::Information);
    QVERIFY(!QFile::exists(outside));
    QCOMPARE(items(editor).size(), 3);

    m_prompter.reset(); // a cancelled picker does nothing
    // No answer is queued for this picker.
    button(editor, "btnSaveAs")->click();
    QCOMPARE(m_prompter.summary(), QStringList{"save: Select or input new filename"});
    QCOMPARE(items(editor).size(), 3);
}

void TestTemplateEditor::deleteAsksAndMovesOn()
{
    writeThree();
    // With b.tmpl as default the editor opens on b.tmpl, which the deletes below target.
    m_fixture->settings()->data().defaultTemplateFile = QStringLiteral("b.tmpl");
    TemplateEditor editor(m_fixture->settings(), &m_prompter);
    // An unsaved edit, which deleting must not ask to save.
    edit(editor, "editComment")->setText(QStringLiteral("unsaved"));

    // No keeps the file and its entry.
    m_prompter.answer(QMessageBox::No);
    button(editor, "btnDelete")->click();
    QVERIFY(QFile::exists(m_fixture->templatePath(QStringLiteral("b.tmpl"))));
    QCOMPARE(items(editor).size(), 3);

    // Yes removes b.tmpl, with no save question before or after.
    m_prompter.answer(QMessageBox::Yes);
    button(editor, "btnDelete")->click();
    const ScriptedPrompter::Call &call = m_prompter.calls().last();
    QCOMPARE(call.title, QStringLiteral("delete current file"));
    QCOMPARE(call.text, QStringLiteral("Are you sure to delete this template file?"));
    QCOMPARE(call.defaultButton, QMessageBox::No);
    QCOMPARE(m_prompter.summary(), // no save question
             (QStringList{"message: delete current file", "message: delete current file"}));
    QVERIFY(!QFile::exists(m_fixture->templatePath(QStringLiteral("b.tmpl"))));
    QCOMPARE(items(editor), (QStringList{"a.tmpl", "c.tmpl"}));
    // The editor moves to another listed file and shows its content, unchanged.
    QCOMPARE(editor.currentFileName(), fileText(editor));
    QVERIFY(shown(editor) == m_fixture->readTemplate(editor.currentFileName()));
    QVERIFY(!editor.isChanged());
}

void TestTemplateEditor::deleteLastLeavesEmptyForm()
{
    QVERIFY(m_fixture->writeTemplate(QStringLiteral("only.tmpl"), QStringLiteral("note"),
                                     rulesTagged(QStringLiteral("o"), true)));
    TemplateEditor editor(m_fixture->settings(), &m_prompter);
    // Deleting the only file leaves no entry, a form at defaults and no current file name.
    m_prompter.answer(QMessageBox::Yes);
    button(editor, "btnDelete")->click();
    QVERIFY(items(editor).isEmpty());
    QVERIFY(shown(editor) == RuleTemplate());
    QCOMPARE(editor.currentFileName(), QString());
    QVERIFY(!QFile::exists(m_fixture->templatePath(QStringLiteral("only.tmpl"))));
}

void TestTemplateEditor::deleteFailureKeepsEntry()
{
    writeThree();
    // The editor was opened on a.tmpl while the file still existed.
    TemplateEditor editor(m_fixture->settings(), &m_prompter);
    // Someone else removed the file in the meantime.
    QVERIFY(QFile::remove(m_fixture->templatePath(QStringLiteral("a.tmpl"))));
    // Confirmed, but the removal fails: an "Invalid remove file" box follows, and the entry and
    // the current file stay.
    m_prompter.answer(QMessageBox::Yes);
    button(editor, "btnDelete")->click();
    QCOMPARE(m_prompter.summary(),
             (QStringList{"message: delete current file", "message: Invalid remove file"}));
    QCOMPARE(m_prompter.calls().last().text, QStringLiteral("Couldn't remove the template file."));
    QCOMPARE(items(editor).size(), 3);
    QCOMPARE(editor.currentFileName(), QStringLiteral("a.tmpl"));
}

void TestTemplateEditor::defaultChosenOnOkOnly_data()
{
    QTest::addColumn<int>("select");  // file to show, -1 for none
    QTest::addColumn<int>("checked"); // 1 check, 0 uncheck, -1 leave
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("result");
    // Ticking the box while c.tmpl is shown and pressing OK makes c.tmpl the default; Cancel drops
    // the choice and b.tmpl stays.
    QTest::newRow("checked on another, OK") << 2 << 1 << true << "c.tmpl";
    QTest::newRow("checked on another, Cancel") << 2 << 1 << false << "b.tmpl";
    // Unticking on b.tmpl and pressing OK still leaves b.tmpl in the settings.
    QTest::newRow("unchecked, OK") << 1 << 0 << true << "b.tmpl";
    // a.tmpl shown, box untouched: OK keeps b.tmpl.
    QTest::newRow("nothing done, OK") << 0 << -1 << true << "b.tmpl";
}

void TestTemplateEditor::defaultChosenOnOkOnly()
{
    QFETCH(int, select);
    QFETCH(int, checked);
    QFETCH(bool, accept);
    QFETCH(QString, result);
    writeThree();
    m_fixture->settings()->data().defaultTemplateFile = QStringLiteral("b.tmpl");
    // Counts OptionChanged signals of the settings; no row may emit any.
    QSignalSpy optionChanged(m_fixture->settings(), &VSettings::OptionChanged);
    TemplateEditor editor(m_fixture->settings(), &m_prompter);
    editor.findChild<QComboBox *>(QStringLiteral("cmbFileName"))->setCurrentIndex(select);
    if (checked >= 0)
        check(editor, "cbDefaultTemplate")->setChecked(checked == 1);
    // Nothing reaches the settings before OK or Cancel.
    QCOMPARE(m_fixture->settings()->data().defaultTemplateFile, QStringLiteral("b.tmpl"));
    if (accept)
        button(editor, "btnOK")->click();
    else
        button(editor, "btnCancel")->click();
    QCOMPARE(m_fixture->settings()->data().defaultTemplateFile, result);
    QCOMPARE(optionChanged.count(), 0);
}

void TestTemplateEditor::okAsksToSave()
{
    writeThree();
    TemplateEditor editor(m_fixture->settings(), &m_prompter);
    edit(editor, "editExcludes")->setText(QStringLiteral("*.new"));
    // Yes to the save question asked by OK; the dialog still ends as Accepted and a.tmpl keeps the
    // new Excludes.
    m_prompter.answer(QMessageBox::Yes);
    button(editor, "btnOK")->click();
    QCOMPARE(editor.result(), int(QDialog::Accepted));
    QCOMPARE(m_fixture->readTemplate(QStringLiteral("a.tmpl")).rule.Excludes,
             QStringLiteral("*.new"));

    // Cancel neither asks nor saves.
    TemplateEditor again(m_fixture->settings(), &m_prompter);
    // The prompter is not reset, so its summary below still holds the first editor's question and
    // shows that Cancel added none.
    edit(again, "editExcludes")->setText(QStringLiteral("*.dropped"));
    button(again, "btnCancel")->click();
    QCOMPARE(m_prompter.summary(), QStringList{"message: Current changed"});
    QCOMPARE(m_fixture->readTemplate(QStringLiteral("a.tmpl")).rule.Excludes,
             QStringLiteral("*.new"));
}

void TestTemplateEditor::help()
{
    // The catcher's urls are expected to hold what the help button opens: one URL whose path ends
    // in templateeditor.html, with no fragment.
    HelpCatcher catcher;
    TemplateEditor editor(m_fixture->settings(), &m_prompter);
    button(editor, "btnHelp")->click();
    QCOMPARE(catcher.urls.size(), 1);
    QVERIFY(catcher.urls.first().path().endsWith(QLatin1String("/templateeditor.html")));
    QVERIFY(!catcher.urls.first().hasFragment());
}

QTEST_MAIN(TestTemplateEditor)
#include "tst_templateeditor.moc"
