#pragma once

#include "ui/prompter.h"

#include <QList>
#include <QStringList>
#include <QVariant>

// A prompter for tests: every question and picker is recorded, and answered
// from a script of answers set beforehand (a button for a message box, a
// path for a picker). With no answer left a box gets NoButton and a picker
// the empty text, as if cancelled; the test sees it in the record.
class ScriptedPrompter final : public Prompter
{
public:
    struct Call
    {
        QString kind; // "message", "open", "save", "folder", "color" or "password"
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString title; // the title or caption
        QString text;  // the message text, the start folder of a picker, or the
                       // initial colour (#rrggbb) of a colour picker
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        QString filter;
        QString informativeText; // of a message box
    };

    void answer(QMessageBox::StandardButton button) { m_answers << QVariant(int(button)); }
    // A path for a picker, a colour name (#rrggbb) for a colour picker, or
    // the text typed into a password box.
    void answer(const QString &path) { m_answers << QVariant(path); }

    const QList<Call> &calls() const { return m_calls; }
    // "kind: title" of every call, for a quick comparison of what was asked.
    QStringList summary() const;
    int unusedAnswers() const { return int(m_answers.size()); }
    void reset();

    QMessageBox::StandardButton message(QWidget *parent, QMessageBox::Icon icon,
                                        const QString &title, const QString &text,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton,
                                        const QString &informativeText = QString()) override;
    QString openFileName(QWidget *parent, const QString &caption, const QString &folder,
                         const QString &filter) override;
    QString saveFileName(QWidget *parent, const QString &caption, const QString &folder,
                         const QString &filter) override;
    QString existingFolder(QWidget *parent, const QString &caption, const QString &folder) override;
    QColor color(QWidget *parent, const QColor &initial, const QString &title) override;
    // Cancelled when no text answer is left; the label is recorded as text.
    bool password(QWidget *parent, const QString &title, const QString &label,
                  QString *password) override;

private:
    QString pick(const QString &kind, const QString &caption, const QString &folder,
                 const QString &filter);
    QVariant next();

    QList<Call> m_calls;
    QList<QVariant> m_answers;
};
