/*
 * Drives ProjectEditor as a user would: widgets are found by object name, values are set or
 * clicked, and then accept or the OK button writes the record that record() returns. A fresh
 * TemplateFixture for each test supplies the settings and a templates folder the tests write into.
 * m_prompter answers the folder and file pickers with queued answers and records every call. Data
 * functions feed rows into the tests with QFETCH. The retention tests hand the editor a run
 * history through setRuns, with archive files that archiveRun writes to a temporary folder.
 */
#include "dialogdriver.h"
#include "scriptedprompter.h"
#include "settings/vsettings.h"
#include "templatefixture.h"
#include "ui/projecteditor.h"
#include "ui/stringlisteditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

class TestProjectEditor : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void opensOnProjectTabWithRecordValues();
    void sfxPlatformChoice_data();
    void sfxPlatformChoice();
    void showsProjectRulesAfterTemplateLoads();
    void unknownBaseTemplateSelectsNothing();
    void missingTemplatesFolderGivesEmptyList();
    void choosingTemplateReplacesRulesAndCancelKeepsRecord();
    void templateCommentOnlyFillsAnEmptyComment_data();
    void templateCommentOnlyFillsAnEmptyComment();
    void acceptWritesEveryField();
    void counterText_data();
    void counterText();
    void encryptionEnablesPassword();
    void autoPassword_data();
    void autoPassword();
    void encryptionMethodChoice_data();
    void encryptionMethodChoice();
    void shortPasswordWarning_data();
    void shortPasswordWarning();
    void pickers_data();
    void pickers();
    void ruleListButtons_data();
    void ruleListButtons();
    void help();
    void fieldsHaveMnemonics_data();
    void fieldsHaveMnemonics();
    void retentionAndNotificationFields_data();
    void retentionAndNotificationFields();
    void removalPreview_data();
    void removalPreview();
    void removalPreviewWithoutHistory();
    void removalPreviewSaysWhatChainsKeep();
    void backupTypeFields_data();
    void backupTypeFields();

private:
    // Every field the editor shows gets a non-default value, so a widget that shows a default is
    // caught. The rules are tagged "proj" so they can be told apart from template rules tagged
    // "a", "base" or "other". BaseTemplate names "base.tmpl", which only some tests write.
    ProjectRecord sampleRecord() const;
    // An archive file in `folder` and the run that wrote it `daysAgo` days
    // ago, verified or not.
    BackupRun archiveRun(const QString &folder, const QString &name, int daysAgo,
                         bool verified) const;
    // Looks a widget up by object name and ends the whole run with qFatal if it is missing, rather
    // than failing later on a null pointer. The object names therefore bind these tests to the
    // dialog's form.
    template <typename T> T *child(const ProjectEditor &editor, const char *name) const
    {
        T *widget = editor.findChild<T *>(QLatin1String(name));
        if (!widget)
            qFatal("no widget %s", name);
        return widget;
    }
    // Text of the named line edit, with the same fatal stop when the name is missing.
    QString text(const ProjectEditor &editor, const char *name) const
    {
        return child<QLineEdit>(editor, name)->text();
    }

    // Recreated in init for each test function and for each data row, so templates written by one
    // row never reach the next.
    std::unique_ptr<TemplateFixture> m_fixture;
    // Cleared in init. Answers are queued with answer() before a picker opens, and calls() is read
    // back afterwards.
    ScriptedPrompter m_prompter;
};

void TestProjectEditor::init()
{
    // QtTest calls init before every test function and every data row, so each starts with an
    // empty templates folder.
    m_fixture = std::make_unique<TemplateFixture>();
    m_prompter.reset();
}

void TestProjectEditor::cleanup()
{
    // Destroys the fixture after each test or row.
    m_fixture.reset();
}

ProjectRecord TestProjectEditor::sampleRecord() const
{
    ProjectRecord r;
    r.info.FormatVersion = QStringLiteral("2.0");
    r.info.Title = QStringLiteral("Photos");
    r.info.Comment = QStringLiteral("project comment");
    r.info.BaseTemplate = QStringLiteral("base.tmpl");
    r.RootFolder = QStringLiteral("/data/photos");
    r.BackupFolder = QStringLiteral("/backup");
    r.naming.Pattern = QStringLiteral("Photos<%Y>-<%n>");
    r.naming.Counter = 17;
    r.naming.AutoReset = true;
    r.naming.Target = QStringLiteral("/opt/app/app.exe");
    r.naming.PrevSavedFile = QStringLiteral("/backup/Photos2024-16.zip");
    // The flag passed to rulesTagged is false here, so the check boxes are off; the template rules
    // used below pass true, which makes a rule swap visible in the check boxes.
    r.rule = rulesTagged(QStringLiteral("proj"), false);
    r.archive.Archiver = 1;
    r.archive.SelfExtract = true;
    r.archive.Encryption = true;
    r.archive.Password = QStringLiteral("secret");
    // Derives the list fields from the rule texts set above, so the record stays consistent with
    // its own texts.
    r.rebuildLists();
    return r;
}

void TestProjectEditor::opensOnProjectTabWithRecordValues()
{
    const ProjectRecord r = sampleRecord();
    ProjectEditor editor(r, m_fixture->settings(), &m_prompter);
    QCOMPARE(editor.windowTitle(), QStringLiteral("Project Editor"));
    QCOMPARE(child<QTabWidget>(editor, "tabWidget")->currentWidget()->objectName(),
             QStringLiteral("tabProject"));
    QVERIFY(child<QPushButton>(editor, "btnOK")->isDefault());
    QCOMPARE(text(editor, "editTitle"), r.info.Title);
    QCOMPARE(text(editor, "editRootFolder"), r.RootFolder);
    QCOMPARE(text(editor, "editBackupFolder"), r.BackupFolder);
    QCOMPARE(text(editor, "editPattern"), r.naming.Pattern);
    // The counter 17 is shown as decimal text in a line edit, not in a spin box.
    QCOMPARE(text(editor, "editNextCounter"), QStringLiteral("17"));
    QCOMPARE(text(editor, "editTarget"), r.naming.Target);
    QVERIFY(child<QCheckBox>(editor, "cbAutoReset")->isChecked());
    QVERIFY(child<QCheckBox>(editor, "cbSelfExtract")->isChecked());
    QVERIFY(child<QCheckBox>(editor, "cbEncryption")->isChecked());
    QCOMPARE(text(editor, "editPassword"), r.archive.Password);
    // The password is shown in plain text, not masked.
    QCOMPARE(child<QLineEdit>(editor, "editPassword")->echoMode(), QLineEdit::Normal);
    const auto *type = child<QComboBox>(editor, "cmbArchiveType");
    // Only one archive type is offered.
    QCOMPARE(type->count(), 1);
    QCOMPARE(type->currentText(), QStringLiteral("ZIP Archiver"));
    QVERIFY(child<QLabel>(editor, "label_14")->font().underline());
}

void TestProjectEditor::showsProjectRulesAfterTemplateLoads()
{
    // "a.tmpl" comes first and is loaded when it is added; "base.tmpl" is
    // loaded when it is selected. Neither may show its rules.
    QVERIFY(m_fixture->writeTemplate(QStringLiteral("a.tmpl"), QStringLiteral("first"),
                                     rulesTagged(QStringLiteral("a"), true)));
    QVERIFY(m_fixture->writeTemplate(QStringLiteral("base.tmpl"), QStringLiteral("base comment"),
                                     rulesTagged(QStringLiteral("base"), true)));
    const ProjectRecord r = sampleRecord();
    ProjectEditor editor(r, m_fixture->settings(), &m_prompter);

    // The record's BaseTemplate picks its entry by name. A count of 2 shows that both written
    // templates are listed.
    QCOMPARE(child<QComboBox>(editor, "cmbBaseTemplate")->currentText(),
             QStringLiteral("base.tmpl"));
    QCOMPARE(child<QComboBox>(editor, "cmbBaseTemplate")->count(), 2);
    // The comment is the project's own, not the selected template's.
    QCOMPARE(text(editor, "editComment"), r.info.Comment);
    // Each rule widget shows the record's "proj" rules even though base.tmpl, whose rules differ,
    // was loaded on selection.
    QCOMPARE(child<QCheckBox>(editor, "cbFolderNest")->isChecked(), r.rule.FolderNest);
    QCOMPARE(child<QCheckBox>(editor, "cbIncludeSystems")->isChecked(), r.rule.IncludeSystems);
    QCOMPARE(text(editor, "editExcludes"), r.rule.Excludes);
    QCOMPARE(text(editor, "editExcludeFolders"), r.rule.ExcludeFolders);
    QCOMPARE(text(editor, "editIncludes"), r.rule.Includes);
    QCOMPARE(text(editor, "editIncludeFolders"), r.rule.IncludeFolders);
}

void TestProjectEditor::unknownBaseTemplateSelectsNothing()
{
    QVERIFY(m_fixture->writeTemplate(QStringLiteral("a.tmpl"), QStringLiteral("first"),
                                     rulesTagged(QStringLiteral("a"), true)));
    ProjectRecord r = sampleRecord();
    r.info.BaseTemplate = QStringLiteral("A.TMPL"); // names match with letter case
    ProjectEditor editor(r, m_fixture->settings(), &m_prompter);
    // With no exact match the box selects nothing, so currentIndex is -1.
    QCOMPARE(child<QComboBox>(editor, "cmbBaseTemplate")->currentIndex(), -1);
    QCOMPARE(text(editor, "editComment"), r.info.Comment);
    QCOMPARE(text(editor, "editExcludes"), r.rule.Excludes);
    // accept is called directly, without showing the dialog.
    editor.accept();
    QCOMPARE(editor.result(), int(QDialog::Accepted));
    // With nothing selected, the accepted record holds an empty BaseTemplate, and the comment
    // still passes through unchanged.
    QCOMPARE(editor.record().info.BaseTemplate, QString());
    QCOMPARE(editor.record().info.Comment, r.info.Comment);
}

void TestProjectEditor::missingTemplatesFolderGivesEmptyList()
{
    // Removes the folder the fixture made. The editor must still open, with an empty template list
    // and the record's own texts.
    QVERIFY(QDir(m_fixture->templateFolder()).removeRecursively());
    ProjectEditor editor(sampleRecord(), m_fixture->settings(), &m_prompter);
    QCOMPARE(child<QComboBox>(editor, "cmbBaseTemplate")->count(), 0);
    QCOMPARE(text(editor, "editComment"), sampleRecord().info.Comment);
    QCOMPARE(text(editor, "editIncludes"), sampleRecord().rule.Includes);
}

void TestProjectEditor::choosingTemplateReplacesRulesAndCancelKeepsRecord()
{
    QVERIFY(m_fixture->writeTemplate(QStringLiteral("base.tmpl"), QStringLiteral("base comment"),
                                     rulesTagged(QStringLiteral("base"), false)));
    const RuleRecord other = rulesTagged(QStringLiteral("other"), true);
    QVERIFY(m_fixture->writeTemplate(QStringLiteral("other.tmpl"), QStringLiteral("other comment"),
                                     other));
    const ProjectRecord r = sampleRecord();
    ProjectEditor editor(r, m_fixture->settings(), &m_prompter);
    // The dialog is shown before the selection changes.
    editor.show();
    // The checks below pass only if index 1 is other.tmpl, so base.tmpl must come first in the
    // box.
    child<QComboBox>(editor, "cmbBaseTemplate")->setCurrentIndex(1);

    // The project comment is not empty, so choosing a template leaves it in place.
    QCOMPARE(text(editor, "editComment"), r.info.Comment);
    // Both check boxes come on because other.tmpl's rules were tagged with true, while the
    // record's were false.
    QVERIFY(child<QCheckBox>(editor, "cbFolderNest")->isChecked());
    QVERIFY(child<QCheckBox>(editor, "cbIncludeSystems")->isChecked());
    QCOMPARE(text(editor, "editExcludes"), other.Excludes);
    QCOMPARE(text(editor, "editExcludeFolders"), other.ExcludeFolders);
    QCOMPARE(text(editor, "editIncludes"), other.Includes);
    QCOMPARE(text(editor, "editIncludeFolders"), other.IncludeFolders);

    // Cancel rejects the dialog, and record() still equals the original, although the widgets show
    // other.tmpl's rules. Edits reach the record only on accept.
    QTest::mouseClick(child<QPushButton>(editor, "btnCancel"), Qt::LeftButton);
    QCOMPARE(editor.result(), int(QDialog::Rejected));
    QVERIFY(editor.record() == r);
}

void TestProjectEditor::templateCommentOnlyFillsAnEmptyComment_data()
{
    QTest::addColumn<QString>("projectComment");
    QTest::addColumn<QString>("typed");      // typed into the box before choosing, if not null
    QTest::addColumn<QStringList>("chosen"); // templates chosen one after another
    QTest::addColumn<QString>("comment");
    const QString other = QStringLiteral("other comment");
    // A null typed value leaves the box alone, while an empty one clears it. A chosen name that is
    // not a template is typed into the box at that step. The last column is the comment expected
    // in the box and in the record.
    QTest::newRow("project comment kept")
        << "project comment" << QString() << QStringList{"other.tmpl"} << "project comment";
    QTest::newRow("no comment takes the template's")
        << "" << QString() << QStringList{"other.tmpl"} << other;
    QTest::newRow("typed comment kept") << ""
                                        << "typed" << QStringList{"other.tmpl"} << "typed";
    // The text is cleared, so an empty box takes other.tmpl's comment even though the record had
    // one.
    QTest::newRow("cleared comment takes the template's")
        << "project comment"
        << "" << QStringList{"other.tmpl"} << other;
    // other.tmpl fills the empty box. The box still holds that template's own text, so choosing
    // base.tmpl replaces it with "base comment".
    QTest::newRow("template comment follows the template")
        << "" << QString() << QStringList{"other.tmpl", "base.tmpl"} << "base comment";
    // The box gets other.tmpl's comment, then "typed" is typed over it. base.tmpl then leaves
    // "typed", because the box no longer holds the template's text.
    QTest::newRow("edited template comment kept")
        << "" << QString() << QStringList{"other.tmpl", "typed", "base.tmpl"} << "typed";
}

void TestProjectEditor::templateCommentOnlyFillsAnEmptyComment()
{
    QFETCH(QString, projectComment);
    QFETCH(QString, typed);
    QFETCH(QStringList, chosen);
    QFETCH(QString, comment);
    QVERIFY(m_fixture->writeTemplate(QStringLiteral("base.tmpl"), QStringLiteral("base comment"),
                                     rulesTagged(QStringLiteral("base"), false)));
    QVERIFY(m_fixture->writeTemplate(QStringLiteral("other.tmpl"), QStringLiteral("other comment"),
                                     rulesTagged(QStringLiteral("other"), true)));
    ProjectRecord r = sampleRecord();
    r.info.Comment = projectComment;
    ProjectEditor editor(r, m_fixture->settings(), &m_prompter);
    QCOMPARE(text(editor, "editComment"), projectComment);
    auto *box = child<QComboBox>(editor, "cmbBaseTemplate");
    auto *edit = child<QLineEdit>(editor, "editComment");
    // Null means the row types nothing before choosing. "" clears the box, which is how the
    // cleared-comment row differs.
    if (!typed.isNull())
        edit->setText(typed);
    // A name that is no template stands for a text typed into the box.
    for (const QString &name : chosen) {
        // findText matches the whole name exactly; any other entry is treated as text typed into
        // the comment box.
        if (box->findText(name) >= 0)
            box->setCurrentIndex(box->findText(name));
        else
            edit->setText(name);
    }
    QCOMPARE(edit->text(), comment);
    editor.accept();
    // The box text reaches the record unchanged on accept.
    QCOMPARE(editor.record().info.Comment, comment);
}

void TestProjectEditor::acceptWritesEveryField()
{
    // The template's rules are empty, and every rule field is overwritten below anyway.
    QVERIFY(m_fixture->writeTemplate(QStringLiteral("base.tmpl"), QStringLiteral("base comment"),
                                     RuleRecord()));
    ProjectRecord r = sampleRecord();
    ProjectEditor editor(r, m_fixture->settings(), &m_prompter);
    child<QLineEdit>(editor, "editTitle")->setText(QStringLiteral("New title"));
    // Backslashes in the folder and target fields become forward slashes on OK: C:\data\new is
    // stored as C:/data/new.
    child<QLineEdit>(editor, "editRootFolder")->setText(QStringLiteral("C:\\data\\new"));
    child<QLineEdit>(editor, "editComment")->setText(QStringLiteral("typed comment"));
    child<QCheckBox>(editor, "cbFolderNest")->setChecked(true);
    child<QCheckBox>(editor, "cbIncludeSystems")->setChecked(true);
    // Split on commas, the empty middle part is kept, giving three entries. The empty text below
    // gives an empty list, not one empty entry.
    child<QLineEdit>(editor, "editExcludes")->setText(QStringLiteral("*.a,,*.b"));
    child<QLineEdit>(editor, "editExcludeFolders")->setText(QString());
    child<QLineEdit>(editor, "editIncludes")->setText(QStringLiteral("x"));
    child<QLineEdit>(editor, "editIncludeFolders")->setText(QStringLiteral("in\\sub"));
    // A network path in backslash form, \\server\share, is stored as //server/share.
    child<QLineEdit>(editor, "editBackupFolder")->setText(QStringLiteral("\\\\server\\share"));
    child<QLineEdit>(editor, "editPattern")->setText(QStringLiteral("P<%n>"));
    child<QCheckBox>(editor, "cbAutoReset")->setChecked(false);
    // Read as decimal, so the record's counter becomes 99.
    child<QLineEdit>(editor, "editNextCounter")->setText(QStringLiteral("99"));
    child<QLineEdit>(editor, "editTarget")->setText(QStringLiteral("bin\\tool.dll"));
    child<QCheckBox>(editor, "cbSelfExtract")->setChecked(false);
    child<QCheckBox>(editor, "cbEncryption")->setChecked(false);
    QTest::mouseClick(child<QPushButton>(editor, "btnOK"), Qt::LeftButton);
    QCOMPARE(editor.result(), int(QDialog::Accepted));

    const ProjectRecord &e = editor.record();
    QCOMPARE(e.info.Title, QStringLiteral("New title"));
    QCOMPARE(e.RootFolder, QStringLiteral("C:/data/new"));
    QCOMPARE(e.info.BaseTemplate, QStringLiteral("base.tmpl"));
    QCOMPARE(e.info.Comment, QStringLiteral("typed comment"));
    QVERIFY(e.rule.FolderNest);
    QVERIFY(e.rule.IncludeSystems);
    QCOMPARE(e.rule.Excludes, QStringLiteral("*.a,,*.b"));
    QCOMPARE(e.excludeList, (QStringList{"*.a", "", "*.b"}));
    QCOMPARE(e.rule.ExcludeFolders, QString());
    QCOMPARE(e.excludeFolderList, QStringList());
    QCOMPARE(e.includeList, QStringList{"x"});
    // Unlike the folder fields, rule texts keep their backslashes.
    QCOMPARE(e.rule.IncludeFolders, QStringLiteral("in\\sub")); // rule texts as typed
    QCOMPARE(e.BackupFolder, QStringLiteral("//server/share"));
    QCOMPARE(e.naming.Pattern, QStringLiteral("P<%n>"));
    QVERIFY(!e.naming.AutoReset);
    QCOMPARE(e.naming.Counter, 99);
    QCOMPARE(e.naming.Target, QStringLiteral("bin/tool.dll"));
    QVERIFY(!e.archive.SelfExtract);
    QVERIFY(!e.archive.Encryption);
    QCOMPARE(e.archive.Password, QStringLiteral("secret")); // kept with encryption off
    // Values the dialog does not show pass through.
    QCOMPARE(e.info.FormatVersion, r.info.FormatVersion);
    QCOMPARE(e.naming.PrevSavedFile, r.naming.PrevSavedFile);
    QCOMPARE(e.archive.Archiver, r.archive.Archiver);
}

void TestProjectEditor::counterText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("counter");
    // Rows trace the text-to-counter rule. 010 reads as ten, not as octal eight. A trailing letter
    // or a hex prefix makes the whole text invalid and gives 0 rather than a partial number, and
    // an empty text also gives 0.
    QTest::newRow("decimal") << "65535" << 65535;
    QTest::newRow("leading zeros are decimal") << "010" << 10;
    QTest::newRow("not a number") << "12a" << 0;
    QTest::newRow("hexadecimal is not read") << "0x10" << 0;
    QTest::newRow("empty") << "" << 0;
}

void TestProjectEditor::counterText()
{
    QFETCH(QString, text);
    QFETCH(int, counter);
    ProjectEditor editor(sampleRecord(), m_fixture->settings(), &m_prompter);
    // The editor is never shown; the text is read only on accept.
    child<QLineEdit>(editor, "editNextCounter")->setText(text);
    editor.accept();
    QCOMPARE(editor.record().naming.Counter, counter);
}

void TestProjectEditor::encryptionEnablesPassword()
{
    ProjectRecord r = sampleRecord();
    r.archive.Encryption = false;
    ProjectEditor editor(r, m_fixture->settings(), &m_prompter);
    auto *password = child<QLineEdit>(editor, "editPassword");
    auto *autoButton = child<QPushButton>(editor, "btnAuto");
    // Encryption is off in this record, so both the password field and the Auto button start
    // disabled.
    QVERIFY(!password->isEnabled());
    QVERIFY(!autoButton->isEnabled());
    child<QCheckBox>(editor, "cbEncryption")->setChecked(true);
    QVERIFY(password->isEnabled());
    QVERIFY(autoButton->isEnabled());
    // Turning the self-extractor off leaves the password enabled; only the encryption box controls
    // it.
    child<QCheckBox>(editor, "cbSelfExtract")->setChecked(false);
    QVERIFY(password->isEnabled());
}

void TestProjectEditor::autoPassword_data()
{
    QTest::addColumn<ArchiveRecord::Cipher>("cipher");
    QTest::addColumn<int>("length");
    // Each character comes from a 32-symbol alphabet, so it carries 5 bits: 10 characters give 50
    // bits for ZipCrypto and 20 give 100 bits for AES-256.
    QTest::newRow("ZipCrypto") << ArchiveRecord::Cipher::ZipCrypto << 10;
    QTest::newRow("AES-256") << ArchiveRecord::Cipher::Aes256 << 20;
}

void TestProjectEditor::autoPassword()
{
    QFETCH(ArchiveRecord::Cipher, cipher);
    QFETCH(int, length);
    // The size check guards the literal: a dropped or repeated symbol would break the count of 32
    // used below.
    static const QString alphabet = QStringLiteral("0123456789ACDEFGHJKMNPQRSTUVWXYZ");
    QCOMPARE(alphabet.size(), 32);
    ProjectRecord r = sampleRecord();
    r.archive.EncryptionMethod = cipher;
    ProjectEditor editor(r, m_fixture->settings(), &m_prompter);
    QSet<QString> seen;
    QSet<QChar> used;
    // The 200 presses come back to back, far faster than a clock tick, which is what the
    // uniqueness check below relies on.
    for (int i = 0; i < 200; ++i) {
        child<QPushButton>(editor, "btnAuto")->click();
        const QString password = text(editor, "editPassword");
        QCOMPARE(password.size(), length);
        for (QChar c : password) {
            QVERIFY2(alphabet.contains(c), qPrintable(password));
            used.insert(c);
        }
        seen.insert(password);
    }
    // Presses in the same millisecond must not repeat a password, and every
    // character of the alphabet turns up.
    QCOMPARE(seen.size(), 200);
    // ZipCrypto rows produce 2000 characters in all, so each of the 32 symbols is expected to
    // appear.
    QCOMPARE(used.size(), 32);
}

void TestProjectEditor::encryptionMethodChoice_data()
{
    QTest::addColumn<ArchiveRecord::Cipher>("stored");
    QTest::addColumn<ArchiveRecord::Cipher>("chosen");
    QTest::addColumn<QString>("tools");
    QTest::newRow("ZipCrypto to AES-256")
        << ArchiveRecord::Cipher::ZipCrypto << ArchiveRecord::Cipher::Aes256 << "7-Zip";
    QTest::newRow("AES-256 to ZipCrypto")
        << ArchiveRecord::Cipher::Aes256 << ArchiveRecord::Cipher::ZipCrypto
        << "Info-ZIP unzip too";
    QTest::newRow("AES-256 kept") << ArchiveRecord::Cipher::Aes256 << ArchiveRecord::Cipher::Aes256
                                  << "bsdtar";
}

// The box shows the project's method, names the tools that open the chosen
// one, and hands the choice to the record on OK.
void TestProjectEditor::encryptionMethodChoice()
{
    QFETCH(ArchiveRecord::Cipher, stored);
    QFETCH(ArchiveRecord::Cipher, chosen);
    QFETCH(QString, tools);
    ProjectRecord r = sampleRecord();
    r.archive.EncryptionMethod = stored;
    ProjectEditor editor(r, m_fixture->settings(), &m_prompter);
    auto *method = child<QComboBox>(editor, "cmbEncryptionMethod");
    // Each entry's item data is the cipher as an int, so findData(int(chosen)) selects it.
    QCOMPARE(ArchiveRecord::Cipher(method->currentData().toInt()), stored);
    method->setCurrentIndex(method->findData(int(chosen)));
    const auto *note = child<QLabel>(editor, "labelEncryptionTools");
    // The note names the tools that open the chosen method. The kept row checks that the note
    // appears even when nothing changes.
    QVERIFY2(note->text().contains(tools), qPrintable(note->text()));
    QVERIFY(!note->isHidden());
    // Turning encryption off disables the method box and hides the note, but the chosen method
    // still reaches the record.
    child<QCheckBox>(editor, "cbEncryption")->setChecked(false);
    QVERIFY(!method->isEnabled());
    QVERIFY(note->isHidden());
    editor.accept();
    QCOMPARE(editor.record().archive.EncryptionMethod, chosen);
}

void TestProjectEditor::shortPasswordWarning_data()
{
    QTest::addColumn<bool>("encryption");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("warned");
    // The limit lies between 11 and 12 characters: 11 warns and 12 does not. An empty password
    // warns, and a 3-character password does not warn while encryption is off.
    QTest::newRow("11 characters") << true << QString(11, QLatin1Char('p')) << true;
    QTest::newRow("12 characters") << true << QString(12, QLatin1Char('p')) << false;
    QTest::newRow("empty") << true << QString() << true;
    QTest::newRow("short, encryption off") << false << QStringLiteral("abc") << false;
}

// A short password is warned about and still accepted.
void TestProjectEditor::shortPasswordWarning()
{
    QFETCH(bool, encryption);
    QFETCH(QString, password);
    QFETCH(bool, warned);
    ProjectRecord r = sampleRecord();
    // A long stored password keeps the warning hidden at open, whatever the row sets later.
    r.archive.Password = QStringLiteral("a long enough password");
    ProjectEditor editor(r, m_fixture->settings(), &m_prompter);
    const auto *warning = child<QLabel>(editor, "labelPasswordShort");
    QVERIFY(warning->isHidden());
    child<QCheckBox>(editor, "cbEncryption")->setChecked(encryption);
    child<QLineEdit>(editor, "editPassword")->setText(password);
    // The warning follows typing and the encryption box at once, with no accept needed.
    QCOMPARE(!warning->isHidden(), warned);
    editor.accept();
    // The password is written as typed, whether short or with encryption off.
    QCOMPARE(editor.record().archive.Password, password);
    QCOMPARE(editor.result(), int(QDialog::Accepted));
}

void TestProjectEditor::pickers_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("result");

    const QString root = QStringLiteral("Select Project Root Folder");
    const QString backup = QStringLiteral("Select Backup Folder");
    const QString target = QStringLiteral("Select Project Target File (.dll/.exe)");
    // The shown text is put in the field first, and the answer is what the picker returns. An
    // empty answer is a cancel and keeps the field. An answer equal to the shown text once
    // backslashes become slashes keeps the shown text unchanged. An answer that differs only in
    // letter case counts as a new choice.
    QTest::newRow("root chosen") << "btnRootFolder"
                                 << "editRootFolder"
                                 << "folder" << root << "C:\\old"
                                 << "/new/root"
                                 << "/new/root";
    QTest::newRow("root cancelled") << "btnRootFolder"
                                    << "editRootFolder"
                                    << "folder" << root << "C:\\old"
                                    << ""
                                    << "C:\\old";
    QTest::newRow("root unchanged keeps separators") << "btnRootFolder"
                                                     << "editRootFolder"
                                                     << "folder" << root << "C:\\old"
                                                     << "C:/old"
                                                     << "C:\\old";
    QTest::newRow("root differs in letter case") << "btnRootFolder"
                                                 << "editRootFolder"
                                                 << "folder" << root << "/data/A"
                                                 << "/data/a"
                                                 << "/data/a";
    // An empty field is accepted as the start, and the answer D:\bk is stored with forward
    // slashes, as D:/bk.
    QTest::newRow("backup chosen") << "btnBackupFolder"
                                   << "editBackupFolder"
                                   << "folder" << backup << ""
                                   << "D:\\bk"
                                   << "D:/bk";
    QTest::newRow("backup cancelled") << "btnBackupFolder"
                                      << "editBackupFolder"
                                      << "folder" << backup << "/bk"
                                      << ""
                                      << "/bk";
    QTest::newRow("target chosen") << "btnTarget"
                                   << "editTarget"
                                   << "open" << target << "a\\b.exe"
                                   << "/opt/c.dll"
                                   << "/opt/c.dll";
    // a/b.exe matches a\b.exe once slashes are unified, so the field keeps its backslashes.
    QTest::newRow("target same") << "btnTarget"
                                 << "editTarget"
                                 << "open" << target << "a\\b.exe"
                                 << "a/b.exe"
                                 << "a\\b.exe";
}

void TestProjectEditor::pickers()
{
    QFETCH(QString, button);
    QFETCH(QString, edit);
    QFETCH(QString, kind);
    QFETCH(QString, caption);
    QFETCH(QString, shown);
    QFETCH(QString, answer);
    QFETCH(QString, result);

    ProjectEditor editor(sampleRecord(), m_fixture->settings(), &m_prompter);
    auto *line = editor.findChild<QLineEdit *>(edit);
    line->setText(shown);
    // The answer is queued before the click, because the picker is asked for while the click is
    // handled.
    m_prompter.answer(answer);
    editor.findChild<QPushButton *>(button)->click();
    QCOMPARE(line->text(), result);
    // Each button press asks the prompter exactly once.
    QCOMPARE(m_prompter.calls().size(), 1);
    const ScriptedPrompter::Call &call = m_prompter.calls().first();
    QCOMPARE(call.kind, kind);
    QCOMPARE(call.title, caption);
    // The prompter receives the field's text with backslashes turned to slashes: C:\old is passed
    // as C:/old.
    QCOMPARE(call.text, QString(shown).replace(QLatin1Char('\\'), QLatin1Char('/')));
    // No filter is passed, even for the target file picker whose caption names .dll and .exe.
    QCOMPARE(call.filter, QString());
}

void TestProjectEditor::ruleListButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("title");
    QTest::newRow("exclude folders") << "btnExcludeFolders"
                                     << "editExcludeFolders"
                                     << "Edit Exclude Folders";
    QTest::newRow("exclude files") << "btnExcludes"
                                   << "editExcludes"
                                   << "Edit Exclude Files";
    QTest::newRow("include folders") << "btnIncludeFolders"
                                     << "editIncludeFolders"
                                     << "Edit Include Folders";
    QTest::newRow("include files") << "btnIncludes"
                                   << "editIncludes"
                                   << "Edit Include Files";
}

void TestProjectEditor::ruleListButtons()
{
    QFETCH(QString, button);
    QFETCH(QString, edit);
    QFETCH(QString, title);

    ProjectEditor editor(sampleRecord(), m_fixture->settings(), &m_prompter);
    auto *line = editor.findChild<QLineEdit *>(edit);
    // Cleared first, so the list editor opens from an empty text.
    line->setText(QString());
    // An empty text opens as one empty row; OK unchanged writes it back empty.
    QString seenTitle;
    int seenRows = -1;
    // The handler is set before the click and acts on the StringListEditor that the button opens.
    whenModal<StringListEditor>([&](StringListEditor *list) {
        seenTitle = list->windowTitle();
        seenRows = list->findChild<QListWidget *>(QStringLiteral("listTokens"))->count();
        list->accept();
    });
    editor.findChild<QPushButton *>(button)->click();
    QCOMPARE(seenTitle, title);
    // An empty text opens as one empty row.
    QCOMPARE(seenRows, 1);
    QCOMPARE(line->text(), QString());

    // Tokens added in the list editor reach the line edit joined.
    whenModal<StringListEditor>([](StringListEditor *list) {
        // "b" is added after the one empty row, so the list holds "" and "b".
        list->findChild<QLineEdit *>(QStringLiteral("editToken"))->setText(QStringLiteral("b"));
        list->findChild<QPushButton *>(QStringLiteral("btnAdd"))->click();
        list->accept();
    });
    editor.findChild<QPushButton *>(button)->click();
    // Joining "" and "b" with a comma gives ",b".
    QCOMPARE(line->text(), QStringLiteral(",b"));
}

void TestProjectEditor::help()
{
    // Collects the URLs the Help button asks to open.
    HelpCatcher catcher;
    ProjectEditor editor(sampleRecord(), m_fixture->settings(), &m_prompter);
    child<QPushButton>(editor, "btnHelp")->click();
    QCOMPARE(catcher.urls.size(), 1);
    // Help opens the page ending in /edit.html at the fragment "modify".
    QVERIFY(catcher.urls.first().path().endsWith(QLatin1String("/edit.html")));
    QCOMPARE(catcher.urls.first().fragment(), QStringLiteral("modify"));
    // Pressing Help does not accept the dialog.
    QVERIFY(editor.result() != QDialog::Accepted);
}

void TestProjectEditor::fieldsHaveMnemonics_data()
{
    QTest::addColumn<QString>("translation");
    // English loads no translation; Japanese loads a translation file from the build folder.
    QTest::newRow("English") << QString();
    QTest::newRow("Japanese") << QStringLiteral(VW_BIN_DIR "/vaultwise_ja.pm");
}

// Alt and a letter reaches every field of a page: each labelled field and
// check box has a mnemonic, and on one page (with the tabs and the dialog's
// buttons, which are always there) no two share it.
void TestProjectEditor::fieldsHaveMnemonics()
{
    QFETCH(QString, translation);
    QTranslator translator;
    if (!translation.isEmpty()) {
        QVERIFY(translator.load(translation));
        // The translator is installed only while the editor is built, so only texts set during
        // construction are checked in that language.
        QVERIFY(QCoreApplication::installTranslator(&translator));
    }
    ProjectEditor editor(sampleRecord(), m_fixture->settings(), &m_prompter);
    QCoreApplication::removeTranslator(&translator);
    auto *tabs = child<QTabWidget>(editor, "tabWidget");
    // Tab titles take part on every page, since Alt and a letter can switch tabs from anywhere.
    QList<QKeySequence> always;
    for (int i = 0; i < tabs->count(); ++i)
        always << QKeySequence::mnemonic(tabs->tabText(i));
    // Help is the only dialog button whose text joins the list.
    always << QKeySequence::mnemonic(child<QPushButton>(editor, "btnHelp")->text());
    for (int page = 0; page < tabs->count(); ++page) {
        QList<QKeySequence> keys = always;
        QStringList texts;
        for (const QLabel *label : tabs->widget(page)->findChildren<QLabel *>()) {
            // Only labels with a buddy count, because only they move the focus to a field.
            if (label->buddy())
                texts << label->text();
        }
        for (const QAbstractButton *button :
             tabs->widget(page)->findChildren<QAbstractButton *>()) {
            // The "..." picker buttons carry no letter and are left out.
            if (button->text() != QLatin1String("..."))
                texts << button->text();
        }
        // Enough fields found that the check means something on each page.
        QVERIFY(texts.size() >= (tabs->widget(page)->objectName() == "tabRetention" ? 2 : 10));
        for (const QString &text : texts) {
            const QKeySequence key = QKeySequence::mnemonic(text);
            // QKeySequence::mnemonic is empty when the text has no & marker, so a field without a
            // mnemonic fails here with its text shown.
            QVERIFY2(!key.isEmpty(), qPrintable(text));
            // Keys gather per page, starting from the always-present set, so the same letter may
            // appear on different pages.
            QVERIFY2(!keys.contains(key), qPrintable(text));
            keys << key;
        }
    }
}

void TestProjectEditor::sfxPlatformChoice_data()
{
    QTest::addColumn<bool>("selfExtract");
    QTest::addColumn<int>("platform");
    QTest::addColumn<QString>("chosen");
    // An empty chosen text means the stored platform is kept; otherwise that entry is picked by
    // its text.
    QTest::newRow("Linux kept") << true << int(ArchiveRecord::SfxPlatform::Linux) << QString();
    QTest::newRow("Windows kept") << true << int(ArchiveRecord::SfxPlatform::Windows) << QString();
    QTest::newRow("Linux chosen") << true << int(ArchiveRecord::SfxPlatform::Windows)
                                  << QStringLiteral("Linux");
    QTest::newRow("Windows chosen")
        << true << int(ArchiveRecord::SfxPlatform::Linux) << QStringLiteral("Windows");
    QTest::newRow("no self-extractor")
        << false << int(ArchiveRecord::SfxPlatform::Linux) << QString();
}

void TestProjectEditor::sfxPlatformChoice()
{
    QFETCH(bool, selfExtract);
    QFETCH(int, platform);
    QFETCH(QString, chosen);
    ProjectRecord r = sampleRecord();
    r.archive.SelfExtract = selfExtract;
    r.archive.Platform = ArchiveRecord::SfxPlatform(platform);
    ProjectEditor editor(r, m_fixture->settings(), &m_prompter);
    auto *box = child<QComboBox>(editor, "cmbSfxPlatform");
    // The box opens on the record's platform.
    QCOMPARE(box->currentText(), platform == int(ArchiveRecord::SfxPlatform::Windows)
                                     ? QStringLiteral("Windows")
                                     : QStringLiteral("Linux"));
    // The choice matters only for a self-extracting archive.
    QCOMPARE(box->isEnabled(), selfExtract);
    // Flipping the self-extract box flips the enabled state, and the box is set back before a
    // platform is chosen.
    child<QCheckBox>(editor, "cbSelfExtract")->setChecked(!selfExtract);
    QCOMPARE(box->isEnabled(), !selfExtract);
    child<QCheckBox>(editor, "cbSelfExtract")->setChecked(selfExtract);
    if (!chosen.isEmpty())
        box->setCurrentIndex(box->findText(chosen));
    QTest::mouseClick(child<QPushButton>(editor, "btnOK"), Qt::LeftButton);
    QCOMPARE(editor.result(), int(QDialog::Accepted));
    // Worked case: for the "Linux chosen" row the record stored Windows, the text "Linux" was
    // picked, and Linux is expected after OK.
    const ArchiveRecord::SfxPlatform expected =
        chosen.isEmpty()                      ? ArchiveRecord::SfxPlatform(platform)
        : chosen == QStringLiteral("Windows") ? ArchiveRecord::SfxPlatform::Windows
                                              : ArchiveRecord::SfxPlatform::Linux;
    QCOMPARE(editor.record().archive.Platform, expected);
}

void TestProjectEditor::retentionAndNotificationFields_data()
{
    QTest::addColumn<int>("keepLast");
    QTest::addColumn<int>("keepDays");
    QTest::addColumn<bool>("notify");
    QTest::addColumn<int>("newKeepLast");
    QTest::addColumn<int>("newKeepDays");
    QTest::addColumn<bool>("newNotify");
    // Rows cover 0, which means no limit, for both limits, taking both away, one limit each, and
    // no change.
    QTest::newRow("no limits set") << 0 << 0 << false << 7 << 30 << true;
    QTest::newRow("both limits taken away") << 7 << 30 << true << 0 << 0 << false;
    QTest::newRow("one limit each") << 0 << 14 << false << 3 << 0 << false;
    QTest::newRow("unchanged") << 12 << 365 << true << 12 << 365 << true;
}

// The editor shows the record's limits and notification choice, and OK
// writes what was typed.
void TestProjectEditor::retentionAndNotificationFields()
{
    QFETCH(int, keepLast);
    QFETCH(int, keepDays);
    QFETCH(bool, notify);
    QFETCH(int, newKeepLast);
    QFETCH(int, newKeepDays);
    QFETCH(bool, newNotify);
    ProjectRecord r = sampleRecord();
    r.retention.KeepLast = keepLast;
    r.retention.KeepDays = keepDays;
    r.archive.NotifySuccess = notify;
    ProjectEditor editor(r, m_fixture->settings(), &m_prompter);
    auto *last = child<QSpinBox>(editor, "spinKeepLast");
    auto *days = child<QSpinBox>(editor, "spinKeepDays");
    auto *box = child<QCheckBox>(editor, "cbNotifySuccess");
    QCOMPARE(last->value(), keepLast);
    QCOMPARE(days->value(), keepDays);
    QCOMPARE(box->isChecked(), notify);
    // 0 reads as what it means.
    QCOMPARE(last->text() == QLatin1String("no limit"), keepLast == 0);
    last->setValue(newKeepLast);
    days->setValue(newKeepDays);
    box->setChecked(newNotify);
    QTest::mouseClick(child<QPushButton>(editor, "btnOK"), Qt::LeftButton);
    QCOMPARE(editor.result(), int(QDialog::Accepted));
    QCOMPARE(editor.record().retention.KeepLast, newKeepLast);
    QCOMPARE(editor.record().retention.KeepDays, newKeepDays);
    QCOMPARE(editor.record().archive.NotifySuccess, newNotify);
    // The other values pass through.
    ProjectRecord expected = r;
    expected.retention.KeepLast = newKeepLast;
    expected.retention.KeepDays = newKeepDays;
    expected.archive.NotifySuccess = newNotify;
    // Only the archive part is compared, which holds NotifySuccess; everything else in it must
    // pass through unchanged.
    QCOMPARE(editor.record().archive, expected.archive);
}

BackupRun TestProjectEditor::archiveRun(const QString &folder, const QString &name, int daysAgo,
                                        bool verified) const
{
    BackupRun run;
    // All runs share one project file path inside the folder.
    run.projectFile = folder + QStringLiteral("/p.vwp");
    // The run ends daysAgo days before now, in UTC, and starts 30 seconds earlier.
    run.ended = QDateTime::currentDateTimeUtc().addDays(-daysAgo);
    run.started = run.ended.addSecs(-30);
    run.outcome = RunOutcome::Success;
    run.verified = verified;
    run.archivePath = folder + QLatin1Char('/') + name;
    // The file holds the name repeated ten times, and archiveBytes records that size: d0.zip has 6
    // bytes, so its file has 60.
    const QByteArray bytes = name.toUtf8().repeated(10);
    run.archiveBytes = bytes.size();
    // The modification time is set 5 seconds before the run ends, so the file looks written during
    // that run.
    QFile file(run.archivePath);
    // Written out before the time is set, which a later write would change.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush() ||
        !file.setFileTime(run.ended.addSecs(-5), QFileDevice::FileModificationTime))
        qFatal("cannot write %s", qPrintable(run.archivePath));
    return run;
}

void TestProjectEditor::removalPreview_data()
{
    QTest::addColumn<int>("keepLast");
    QTest::addColumn<int>("keepDays");
    QTest::addColumn<bool>("verify");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("label");
    const QString limits = QStringLiteral("These limits would remove the archives below now");
    // The runs are d0 (0 days), unverified (1), d1 (1), rewritten (2), d3 (3) and d40 (40).
    // Unverified and rewritten are never listed. With keep 2, d0 and d1 stay, and d3 and d40 are
    // listed.
    QTest::newRow("no limit") << 0 << 0 << true << QStringList() << "No limit is set";
    QTest::newRow("keep 2") << 2 << 0 << true << QStringList({"d3.zip", "d40.zip"}) << limits;
    // Only d40 is older than 30 days.
    QTest::newRow("keep 30 days") << 0 << 30 << true << QStringList({"d40.zip"}) << limits;
    // An archive is listed only when it is past both limits. d1 is past keep 1 but only one day
    // old, so only d3 and d40 qualify.
    QTest::newRow("both: beyond 1 and older than 2 days")
        << 1 << 2 << true << QStringList({"d3.zip", "d40.zip"}) << limits;
    // Ten exceed the six runs, so nothing is listed and the label says so.
    QTest::newRow("keep more than there are")
        << 10 << 0 << true << QStringList() << "These limits would remove none";
    // With verification off nothing is listed, even with keep 1.
    QTest::newRow("verification off")
        << 1 << 0 << false << QStringList() << "Nothing would be removed.";
}

// The Retention page lists the archives its limits would remove, as
// Retention decides from the runs: never an unverified archive, one changed
// since it was written, nor the newest; and nothing is removed by looking.
void TestProjectEditor::removalPreview()
{
    QFETCH(int, keepLast);
    QFETCH(int, keepDays);
    QFETCH(bool, verify);
    QFETCH(QStringList, listed);
    QFETCH(QString, label);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.path();
    QList<BackupRun> runs = {archiveRun(path, QStringLiteral("d0.zip"), 0, true),
                             archiveRun(path, QStringLiteral("unverified.zip"), 1, false),
                             archiveRun(path, QStringLiteral("d1.zip"), 1, true),
                             archiveRun(path, QStringLiteral("rewritten.zip"), 2, true),
                             archiveRun(path, QStringLiteral("d3.zip"), 3, true),
                             archiveRun(path, QStringLiteral("d40.zip"), 40, true)};
    // runs[3] is rewritten.zip. Writing it again after its time was set changes its size and
    // modification time away from the run's.
    QVERIFY(writeFile(runs[3].archivePath, "written again later"));
    // The file listing is taken before the editor exists and compared at the end, so opening the
    // preview must delete nothing.
    const QStringList before = QDir(path).entryList(QDir::Files, QDir::Name);

    ProjectRecord r = sampleRecord();
    r.archive.Verify = verify;
    ProjectEditor editor(r, m_fixture->settings(), &m_prompter);
    editor.setRuns(runs);
    // Shown so that isVisible can report true for the label below.
    editor.show();
    child<QSpinBox>(editor, "spinKeepLast")->setValue(keepLast);
    child<QSpinBox>(editor, "spinKeepDays")->setValue(keepDays);
    auto *list = child<QListWidget>(editor, "listRemovable");
    QStringList shown;
    for (int i = 0; i < list->count(); ++i)
        shown << list->item(i)->text();
    QCOMPARE(shown.size(), listed.size());
    for (int i = 0; i < listed.size(); ++i)
        QVERIFY2(shown[i].contains(path + QLatin1Char('/') + listed[i]), qPrintable(shown[i]));
    QVERIFY2(child<QLabel>(editor, "labelRemovable")->text().startsWith(label),
             qPrintable(child<QLabel>(editor, "labelRemovable")->text()));
    // isVisible needs the label's page to be current, so tab 2 must be the page holding it.
    child<QTabWidget>(editor, "tabWidget")->setCurrentIndex(2);
    QCOMPARE(child<QLabel>(editor, "labelRetentionVerifyOff")->isVisible(), !verify);

    // Switching verification on and off follows at once.
    child<QCheckBox>(editor, "cbVerify")->setChecked(!verify);
    QCOMPARE(child<QLabel>(editor, "labelRetentionVerifyOff")->isVisible(), verify);
    if (verify)
        QCOMPARE(list->count(), 0);
    QCOMPARE(QDir(path).entryList(QDir::Files, QDir::Name), before);
}

void TestProjectEditor::removalPreviewWithoutHistory()
{
    ProjectEditor editor(sampleRecord(), m_fixture->settings(), &m_prompter);
    // An empty history with an error text: the label must carry the error, and the list stays
    // empty whatever the limits.
    editor.setRuns({}, QStringLiteral("database disk image is malformed"));
    child<QSpinBox>(editor, "spinKeepLast")->setValue(3);
    QVERIFY(child<QLabel>(editor, "labelRemovable")
                ->text()
                .contains(QLatin1String("database disk image is malformed")));
    QCOMPARE(child<QListWidget>(editor, "listRemovable")->count(), 0);
}

// Archives past the limits that a kept incremental archive builds on stay,
// and the list says which archive needs each.
void TestProjectEditor::removalPreviewSaysWhatChainsKeep()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.path();
    QList<BackupRun> runs = {archiveRun(path, QStringLiteral("d0.zip"), 0, true),
                             archiveRun(path, QStringLiteral("d1.zip"), 1, true),
                             archiveRun(path, QStringLiteral("d3.zip"), 3, true),
                             archiveRun(path, QStringLiteral("d40.zip"), 40, true),
                             archiveRun(path, QStringLiteral("d50.zip"), 50, true)};
    const char *const types[] = {"F", "I", "I", "F", "F"};
    for (int i = 0; i < runs.size(); ++i) {
        runs[i].backupType = QString::fromLatin1(types[i]);
        // Each run id is its index as text, so baseId can refer to another run.
        runs[i].runId = QByteArray::number(i);
    }
    runs[1].baseId = runs[2].runId; // d1 builds on d3, which builds on d40
    runs[2].baseId = runs[3].runId;

    ProjectRecord r = sampleRecord();
    r.archive.Verify = true;
    ProjectEditor editor(r, m_fixture->settings(), &m_prompter);
    editor.setRuns(runs);
    // Keep 2 keeps d0 and d1, which leaves d3, d40 and d50 past the limit. Because d1 builds on
    // d3, and d3 on d40, both stay, and only d50 would be removed.
    child<QSpinBox>(editor, "spinKeepLast")->setValue(2);
    auto *list = child<QListWidget>(editor, "listRemovable");
    QStringList shown;
    for (int i = 0; i < list->count(); ++i)
        shown << list->item(i)->text();
    // There are three entries: d50 with no "Stays" mark, then d3 and d40 marked as staying.
    QCOMPARE(shown.size(), 3);
    QVERIFY2(shown[0].contains(path + QStringLiteral("/d50.zip")) &&
                 !shown[0].startsWith(QLatin1String("Stays")),
             qPrintable(shown[0]));
    // Both staying entries name d1 as the archive that needs them, including d40, which d1 reaches
    // only through d3.
    const QString needs = QStringLiteral(" (%1/d1.zip builds on it)").arg(path);
    QVERIFY2(shown[1].startsWith(QLatin1String("Stays: ")) &&
                 shown[1].contains(path + QStringLiteral("/d3.zip")) && shown[1].endsWith(needs),
             qPrintable(shown[1]));
    QVERIFY2(shown[2].startsWith(QLatin1String("Stays: ")) &&
                 shown[2].contains(path + QStringLiteral("/d40.zip")) && shown[2].endsWith(needs),
             qPrintable(shown[2]));
    // The label also mentions the archives kept for a chain and why.
    const QString label = child<QLabel>(editor, "labelRemovable")->text();
    QVERIFY2(label.contains(QLatin1String("(1 of them")) &&
                 label.contains(QLatin1String("needs them to restore its tree")),
             qPrintable(label));
}

void TestProjectEditor::backupTypeFields_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("fullEvery");
    QTest::addColumn<int>("fullEveryDays");
    QTest::addColumn<int>("newType");
    QTest::addColumn<int>("newFullEvery");
    QTest::addColumn<int>("newFullEveryDays");
    const int full = int(ArchiveRecord::BackupType::Full);
    const int differential = int(ArchiveRecord::BackupType::Differential);
    const int incremental = int(ArchiveRecord::BackupType::Incremental);
    // Rows move between the three types, and the last two check that the limit values pass through
    // whether or not they are used.
    QTest::newRow("full to incremental") << full << 0 << 0 << incremental << 7 << 30;
    QTest::newRow("incremental to differential")
        << incremental << 7 << 0 << differential << 0 << 14;
    // Switching to full disables both limit boxes but keeps their values, so 5 and 9 are still
    // written.
    QTest::newRow("differential to full keeps limits") << differential << 5 << 9 << full << 5 << 9;
    QTest::newRow("unchanged") << incremental << 10 << 31 << incremental << 10 << 31;
}

// The archive page shows the backup type and the full-backup limits, which
// only a differential or incremental backup uses, and OK writes them.
void TestProjectEditor::backupTypeFields()
{
    QFETCH(int, type);
    QFETCH(int, fullEvery);
    QFETCH(int, fullEveryDays);
    QFETCH(int, newType);
    QFETCH(int, newFullEvery);
    QFETCH(int, newFullEveryDays);
    ProjectRecord r = sampleRecord();
    r.archive.Type = ArchiveRecord::BackupType(type);
    r.archive.FullEvery = fullEvery;
    r.archive.FullEveryDays = fullEveryDays;
    ProjectEditor editor(r, m_fixture->settings(), &m_prompter);
    auto *box = child<QComboBox>(editor, "cmbBackupType");
    auto *every = child<QSpinBox>(editor, "spinFullEvery");
    auto *days = child<QSpinBox>(editor, "spinFullEveryDays");
    QCOMPARE(box->currentData().toInt(), type);
    QCOMPARE(every->value(), fullEvery);
    QCOMPARE(days->value(), fullEveryDays);
    // At 0 the full-every spin box shows "no limit".
    QCOMPARE(every->text() == QLatin1String("no limit"), fullEvery == 0);
    // Only full backups leave the limits unused, so the spin boxes are enabled for the two chained
    // types.
    const bool chained = type != int(ArchiveRecord::BackupType::Full);
    QCOMPARE(every->isEnabled(), chained);
    QCOMPARE(days->isEnabled(), chained);

    // The enabled state follows the type box at once, before OK.
    box->setCurrentIndex(box->findData(newType));
    const bool nowChained = newType != int(ArchiveRecord::BackupType::Full);
    QCOMPARE(every->isEnabled(), nowChained);
    QCOMPARE(days->isEnabled(), nowChained);
    every->setValue(newFullEvery);
    days->setValue(newFullEveryDays);
    QTest::mouseClick(child<QPushButton>(editor, "btnOK"), Qt::LeftButton);
    QCOMPARE(editor.result(), int(QDialog::Accepted));
    ProjectRecord expected = r;
    expected.archive.Type = ArchiveRecord::BackupType(newType);
    expected.archive.FullEvery = newFullEvery;
    expected.archive.FullEveryDays = newFullEveryDays;
    // The whole archive part must match: only the type and the two limits change, and every other
    // field passes through.
    QCOMPARE(editor.record().archive, expected.archive);
}

QTEST_MAIN(TestProjectEditor)
#include "tst_projecteditor.moc"
