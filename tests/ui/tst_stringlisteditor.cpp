/*
 * Tests StringListEditor both as a plain dialog and through editCommaText. editCommaText splits a
 * line edit's text at commas into rows, runs the editor modally and, on OK, joins the rows back
 * into the edit. whenModal registers a callback that drives the editor once it opens modally,
 * before editCommaText returns. rows reads the list widget while list() reads the editor's own
 * list, so the tests can compare the two.
 */
#include "dialogdriver.h"
#include "ui/stringlisteditor.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

class TestStringListEditor : public QObject
{
    Q_OBJECT
private slots:
    void formAndTitle();
    void setListShowsEveryEntry_data();
    void setListShowsEveryEntry();
    void editsMirrorTheRows();
    void replaceAndDeleteNeedACurrentRow_data();
    void replaceAndDeleteNeedACurrentRow();
    void selectingCopiesTextAndAddDuplicates();
    void enterAcceptsWithoutAdding();
    void commaTextRoundTrip_data();
    void commaTextRoundTrip();
    void cancelKeepsText();

private:
    static QStringList rows(const StringListEditor &editor);
};

QStringList TestStringListEditor::rows(const StringListEditor &editor)
{
    const auto *list = editor.findChild<QListWidget *>(QStringLiteral("listTokens"));
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

void TestStringListEditor::formAndTitle()
{
    StringListEditor editor;
    QCOMPARE(editor.windowTitle(), QStringLiteral("Token Editor"));
    const auto *ok = editor.findChild<QPushButton *>(QStringLiteral("btnOK"));
    QVERIFY(ok->isDefault());
    QVERIFY(ok->autoDefault());
    QVERIFY(editor.findChild<QPushButton *>(QStringLiteral("btnCancel"))->autoDefault());
    // The name is passed as the failure message, so a missing widget is named in the output.
    for (const char *name : {"btnReplace", "btnAdd", "btnDelete", "editToken", "label"})
        QVERIFY2(editor.findChild<QWidget *>(QLatin1String(name)), name);
}

void TestStringListEditor::setListShowsEveryEntry_data()
{
    QTest::addColumn<QStringList>("list");
    // Empty entries and duplicates must be shown and returned as given, with nothing removed.
    QTest::newRow("none") << QStringList();
    QTest::newRow("one empty") << QStringList{QString()};
    QTest::newRow("empty inside") << QStringList{"*.tmp", "", "a b", "*.tmp"};
}

void TestStringListEditor::setListShowsEveryEntry()
{
    QFETCH(QStringList, list);
    StringListEditor editor;
    // Filling it first shows that setList replaces the rows rather than appending to them.
    editor.setList({"old", "rows"});
    editor.setList(list);
    QCOMPARE(rows(editor), list);
    QCOMPARE(editor.list(), list);
}

void TestStringListEditor::editsMirrorTheRows()
{
    StringListEditor editor;
    editor.setList({"a", "b"});
    // The spy starts after setList, so only the three edits below are counted, one signal each.
    QSignalSpy changed(&editor, &StringListEditor::ListChanged);
    auto *token = editor.findChild<QLineEdit *>(QStringLiteral("editToken"));
    auto *list = editor.findChild<QListWidget *>(QStringLiteral("listTokens"));

    token->setText(QStringLiteral("c"));
    QTest::mouseClick(editor.findChild<QPushButton *>(QStringLiteral("btnAdd")), Qt::LeftButton);
    QCOMPARE(editor.list(), (QStringList{"a", "b", "c"}));

    list->setCurrentRow(0);
    // Replace writes the token text into the current row, here row 0.
    token->setText(QStringLiteral("z"));
    QTest::mouseClick(editor.findChild<QPushButton *>(QStringLiteral("btnReplace")),
                      Qt::LeftButton);
    QCOMPARE(editor.list(), (QStringList{"z", "b", "c"}));

    list->setCurrentRow(1);
    QTest::mouseClick(editor.findChild<QPushButton *>(QStringLiteral("btnDelete")), Qt::LeftButton);
    QCOMPARE(editor.list(), (QStringList{"z", "c"}));
    QCOMPARE(rows(editor), editor.list());
    QCOMPARE(changed.count(), 3);
}

void TestStringListEditor::replaceAndDeleteNeedACurrentRow_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("replace") << QStringLiteral("btnReplace");
    QTest::newRow("delete") << QStringLiteral("btnDelete");
}

void TestStringListEditor::replaceAndDeleteNeedACurrentRow()
{
    QFETCH(QString, button);
    StringListEditor editor;
    editor.setList({"a", "b"});
    QSignalSpy changed(&editor, &StringListEditor::ListChanged);
    // setList leaves no current row, so Replace and Delete change nothing and emit nothing.
    editor.findChild<QLineEdit *>(QStringLiteral("editToken"))->setText(QStringLiteral("x"));
    QTest::mouseClick(editor.findChild<QPushButton *>(button), Qt::LeftButton);
    QCOMPARE(rows(editor), (QStringList{"a", "b"}));
    QCOMPARE(editor.list(), (QStringList{"a", "b"}));
    QCOMPARE(changed.count(), 0);
}

void TestStringListEditor::selectingCopiesTextAndAddDuplicates()
{
    StringListEditor editor;
    editor.setList({"one", "two"});
    // Selecting a row copies its text into the token edit, and Add then appends it even though it
    // is already there.
    editor.findChild<QListWidget *>(QStringLiteral("listTokens"))->setCurrentRow(1);
    auto *token = editor.findChild<QLineEdit *>(QStringLiteral("editToken"));
    QCOMPARE(token->text(), QStringLiteral("two"));
    QTest::mouseClick(editor.findChild<QPushButton *>(QStringLiteral("btnAdd")), Qt::LeftButton);
    QCOMPARE(editor.list(), (QStringList{"one", "two", "two"}));
}

void TestStringListEditor::enterAcceptsWithoutAdding()
{
    StringListEditor editor;
    editor.setList({"a"});
    // Shown and exposed so the key press reaches the focused edit and triggers the default OK
    // button.
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    auto *token = editor.findChild<QLineEdit *>(QStringLiteral("editToken"));
    token->setFocus();
    token->setText(QStringLiteral("typed"));
    QTest::keyClick(token, Qt::Key_Return);
    QCOMPARE(editor.result(), int(QDialog::Accepted));
    QVERIFY(!editor.isVisible());
    // Return accepts the dialog; the typed text is not added.
    QCOMPARE(editor.list(), QStringList{"a"});
}

void TestStringListEditor::commaTextRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("add");      // token added before OK; null: none
    QTest::addColumn<bool>("deleteFirst"); // delete the first row before OK
    QTest::addColumn<QString>("result");

    // Splitting keeps empty and blank parts: "" opens as one empty row and "a,,b," as four.
    // Deleting that lone empty row still gives "". Adding after it gives ",*.bak". A token holding
    // a comma is joined as it is.
    QTest::newRow("empty text unchanged") << "" << QStringList{""} << QString() << false << "";
    QTest::newRow("empty row deleted") << "" << QStringList{""} << QString() << true << "";
    QTest::newRow("empty parts kept")
        << "a,,b," << QStringList{"a", "", "b", ""} << QString() << false << "a,,b,";
    QTest::newRow("blanks kept") << " a , b" << QStringList{" a ", " b"} << QString() << false
                                 << " a , b";
    QTest::newRow("added after the empty row")
        << "" << QStringList{""} << QStringLiteral("*.bak") << false << ",*.bak";
    QTest::newRow("token with a comma")
        << "a" << QStringList{"a"} << QStringLiteral("x,y") << false << "a,x,y";
}

void TestStringListEditor::commaTextRoundTrip()
{
    QFETCH(QString, text);
    QFETCH(QStringList, shown);
    QFETCH(QString, add);
    QFETCH(bool, deleteFirst);
    QFETCH(QString, result);

    QWidget parent;
    QLineEdit edit(text, &parent);
    QStringList seen;
    whenModal<StringListEditor>([&](StringListEditor *editor) {
        QCOMPARE(editor->windowTitle(), QStringLiteral("Edit Things"));
        seen = rows(*editor);
        if (deleteFirst) {
            editor->findChild<QListWidget *>(QStringLiteral("listTokens"))->setCurrentRow(0);
            editor->findChild<QPushButton *>(QStringLiteral("btnDelete"))->click();
        }
        if (!add.isNull()) {
            editor->findChild<QLineEdit *>(QStringLiteral("editToken"))->setText(add);
            editor->findChild<QPushButton *>(QStringLiteral("btnAdd"))->click();
        }
        editor->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
    });
    // Returns true after OK.
    QVERIFY(StringListEditor::editCommaText(&parent, &edit, QStringLiteral("Edit Things")));
    QCOMPARE(seen, shown);
    QCOMPARE(edit.text(), result);

    // The joined text opens as separate tokens the next time.
    whenModal<StringListEditor>([&](StringListEditor *editor) {
        seen = rows(*editor);
        editor->reject();
    });
    QVERIFY(!StringListEditor::editCommaText(&parent, &edit, QStringLiteral("Edit Things")));
    // The result reopens as its comma-split parts, so "x,y" comes back as two rows.
    QCOMPARE(seen, result.split(QLatin1Char(',')));
}

void TestStringListEditor::cancelKeepsText()
{
    QWidget parent;
    QLineEdit edit(QStringLiteral("a,b"), &parent);
    // The row is deleted, but Cancel must discard that change, leave the text as it was and make
    // editCommaText return false.
    whenModal<StringListEditor>([](StringListEditor *editor) {
        editor->findChild<QListWidget *>(QStringLiteral("listTokens"))->setCurrentRow(0);
        editor->findChild<QPushButton *>(QStringLiteral("btnDelete"))->click();
        editor->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
    });
    QVERIFY(!StringListEditor::editCommaText(&parent, &edit, QStringLiteral("t")));
    QCOMPARE(edit.text(), QStringLiteral("a,b"));
}

QTEST_MAIN(TestStringListEditor)
#include "tst_stringlisteditor.moc"
