#pragma once

#include <QColor>
#include <QMessageBox>
#include <QString>

class QWidget;

// Every question, message box and file, folder or colour picker that a window
// or dialog shows goes through this interface, which the window receives. The
// program uses WidgetPrompter; tests hand in one that answers from a script.
class Prompter
{
public:
    virtual ~Prompter() = default;

    // A message box with the given icon, title, text, buttons and default
    // button, and below the text an informative text when one is given;
    // returns the button the user pressed.
    virtual QMessageBox::StandardButton message(QWidget *parent, QMessageBox::Icon icon,
                                                const QString &title, const QString &text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton,
                                                const QString &informativeText = QString()) = 0;
    // File and folder pickers (the toolkit's own, non-native dialogs); an
    // empty result means the user cancelled. The save and folder pickers
    // leave symbolic links unresolved, so a chosen path is the one shown.
    virtual QString openFileName(QWidget *parent, const QString &caption, const QString &folder,
                                 const QString &filter) = 0;
    virtual QString saveFileName(QWidget *parent, const QString &caption, const QString &folder,
                                 const QString &filter) = 0;
    virtual QString existingFolder(QWidget *parent, const QString &caption,
                                   const QString &folder) = 0;
    // A colour picker; an invalid colour means the user cancelled.
    virtual QColor color(QWidget *parent, const QColor &initial, const QString &title) = 0;
    // A password box (the text hidden as it is typed); false when the user
    // cancelled.
    virtual bool password(QWidget *parent, const QString &title, const QString &label,
                          QString *password) = 0;
};

// The real dialogs.
class WidgetPrompter final : public Prompter
{
public:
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
    bool password(QWidget *parent, const QString &title, const QString &label,
                  QString *password) override;
};
