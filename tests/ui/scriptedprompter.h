#pragma once

#include "ui/prompter.h"

#include <QList>
#include <QStringList>

// Answers every box and picker from a script and records what was asked.
// Message boxes take the next of `buttons` (the box's default button when
// the script is used up), pickers the next of `paths` (cancelled when used
// up), colour choosers the next of `colors` (cancelled when used up).
class ScriptedPrompter final : public Prompter
{
public:
    struct Call
    {
        QString kind; // "message", "open", "save", "folder", "color"
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString title; // box title or picker caption
        QString text;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        QString folder; // start folder or path
        QString filter;
        QColor initial;
    };

    QList<QMessageBox::StandardButton> buttons;
    QStringList paths;
    QList<QColor> colors;
    QList<Call> calls;

    // The titles of the message boxes shown so far, in order.
    QStringList messageTitles() const;

    QMessageBox::StandardButton message(QWidget *parent, QMessageBox::Icon icon,
                                        const QString &title, const QString &text,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override;
    QString openFileName(QWidget *parent, const QString &caption, const QString &folder,
                         const QString &filter) override;
    QString saveFileName(QWidget *parent, const QString &caption, const QString &folder,
                         const QString &filter) override;
    QString existingFolder(QWidget *parent, const QString &caption, const QString &folder) override;
    QColor color(QWidget *parent, const QColor &initial, const QString &title) override;

private:
    QString nextPath(const QString &kind, const QString &caption, const QString &folder,
                     const QString &filter);
};
