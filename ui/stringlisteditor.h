#pragma once

#include <QDialog>
#include <QStringList>
#include <memory>

class QLineEdit;

namespace Ui {
class StringListEditor;
}

// Edits a list of text tokens (the patterns of one rule list) row by row.
// The working list always mirrors the rows after a change and stays exactly
// the list given to setList() while nothing was changed.
class StringListEditor final : public QDialog
{
    Q_OBJECT
public:
    explicit StringListEditor(QWidget *parent = nullptr);
    ~StringListEditor() override;

    void setList(const QStringList &list);
    QStringList list() const { return m_list; }

    // Runs the editor on the comma text of `edit`: the text is split at
    // every "," with empty parts kept (so the empty text is one empty
    // token) and, when the user accepts, the tokens are joined again with
    // the program's comma list rule. The result replaces the text only when
    // it differs, so an unchanged list changes nothing. True when accepted.
    static bool editCommaText(QWidget *parent, QLineEdit *edit, const QString &title);

signals:
    void ListChanged();

private slots:
    void onReplace();
    void onAdd();
    void onDelete();
    void onSelected();
    void onListChanged();

private:
    std::unique_ptr<Ui::StringListEditor> m_ui;
    QStringList m_list;
};
