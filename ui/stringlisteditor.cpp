/*
 * Edits a list of tokens held both as list rows and as m_list. Replace, Add and Delete change the
 * rows and emit ListChanged, which the constructor connects to onListChanged to rebuild m_list
 * from the rows. Selecting a row copies its text into the token field for editing. editCommaText
 * runs the dialog on the comma text of a line edit.
 */
#include "ui/stringlisteditor.h"

#include "project/commalist.h"
#include "ui_stringlisteditor.h"

StringListEditor::StringListEditor(QWidget *parent)
    : QDialog(parent), m_ui(new Ui::StringListEditor)
{
    m_ui->setupUi(this);
    connect(m_ui->listTokens, &QListWidget::itemSelectionChanged, this,
            &StringListEditor::onSelected);
    // A self-connection, so every row change also rebuilds m_list.
    connect(this, &StringListEditor::ListChanged, this, &StringListEditor::onListChanged);
    connect(m_ui->btnReplace, &QPushButton::clicked, this, &StringListEditor::onReplace);
    connect(m_ui->btnAdd, &QPushButton::clicked, this, &StringListEditor::onAdd);
    connect(m_ui->btnDelete, &QPushButton::clicked, this, &StringListEditor::onDelete);
    connect(m_ui->btnCancel, &QPushButton::clicked, this, &StringListEditor::reject);
    connect(m_ui->btnOK, &QPushButton::clicked, this, &StringListEditor::accept);
}

StringListEditor::~StringListEditor() = default;

void StringListEditor::setList(const QStringList &list)
{
    // No ListChanged is emitted, so m_list stays exactly the given list until an edit.
    m_list = list;
    m_ui->listTokens->clear();
    m_ui->listTokens->addItems(list);
}

bool StringListEditor::editCommaText(QWidget *parent, QLineEdit *edit, const QString &title)
{
    StringListEditor editor(parent);
    editor.setWindowTitle(title);
    // "a,,b" gives the tokens "a", "" and "b".
    editor.setList(edit->text().split(QLatin1Char(','), Qt::KeepEmptyParts));
    // When cancelled the edit keeps its text and false is returned.
    if (editor.exec() != QDialog::Accepted)
        return false;
    const QString text = CommaList::join(editor.list());
    if (text != edit->text())
        edit->setText(text);
    return true;
}

void StringListEditor::onReplace()
{
    QListWidgetItem *item = m_ui->listTokens->currentItem();
    if (!item)
        return;
    // An empty token text is accepted as the new row text.
    item->setText(m_ui->editToken->text());
    emit ListChanged();
}

void StringListEditor::onAdd()
{
    // The token is appended even when it is empty or already in the list.
    m_ui->listTokens->addItem(m_ui->editToken->text());
    emit ListChanged();
}

void StringListEditor::onDelete()
{
    const int row = m_ui->listTokens->currentRow();
    if (row < 0)
        return;
    // takeItem only detaches the row, so it is deleted here.
    delete m_ui->listTokens->takeItem(row);
    emit ListChanged();
}

void StringListEditor::onSelected()
{
    // The valid-index test keeps currentItem() from being null when no row is current.
    if (m_ui->listTokens->currentIndex().isValid())
        m_ui->editToken->setText(m_ui->listTokens->currentItem()->text());
}

void StringListEditor::onListChanged()
{
    m_list.clear();
    for (int row = 0; row < m_ui->listTokens->count(); ++row)
        m_list.append(m_ui->listTokens->item(row)->text());
}
