/*
 * WidgetPrompter runs each prompt as a modal Qt standard dialog and returns its answer directly.
 * The file, folder and colour pickers all ask for Qt's own dialogs instead of the platform's
 * native ones. A cancelled file or folder dialog returns an empty string and a cancelled colour
 * dialog returns an invalid colour, and callers treat these as no answer.
 */
#include "ui/prompter.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>

QMessageBox::StandardButton WidgetPrompter::message(QWidget *parent, QMessageBox::Icon icon,
                                                    const QString &title, const QString &text,
                                                    QMessageBox::StandardButtons buttons,
                                                    QMessageBox::StandardButton defaultButton,
                                                    const QString &informativeText)
{
    QMessageBox box(icon, title, text, buttons, parent);
    box.setDefaultButton(defaultButton);
    box.setInformativeText(informativeText);
    // exec returns the code of the standard button that closed the box, which is cast back to the
    // enum.
    return QMessageBox::StandardButton(box.exec());
}

QString WidgetPrompter::openFileName(QWidget *parent, const QString &caption, const QString &folder,
                                     const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, caption, folder, filter, nullptr,
                                        QFileDialog::DontUseNativeDialog);
}

QString WidgetPrompter::saveFileName(QWidget *parent, const QString &caption, const QString &folder,
                                     const QString &filter)
{
    // Symlinks are not resolved, so the path keeps the name the user chose rather than its target.
    return QFileDialog::getSaveFileName(parent, caption, folder, filter, nullptr,
                                        QFileDialog::DontResolveSymlinks |
                                            QFileDialog::DontUseNativeDialog);
}

QString WidgetPrompter::existingFolder(QWidget *parent, const QString &caption,
                                       const QString &folder)
{
    // Only folders are listed, and a chosen symlinked folder is returned as the link's own path.
    return QFileDialog::getExistingDirectory(parent, caption, folder,
                                             QFileDialog::ShowDirsOnly |
                                                 QFileDialog::DontResolveSymlinks |
                                                 QFileDialog::DontUseNativeDialog);
}

QColor WidgetPrompter::color(QWidget *parent, const QColor &initial, const QString &title)
{
    return QColorDialog::getColor(initial, parent, title, QColorDialog::DontUseNativeDialog);
}

// The input is masked and starts empty. *password is written only when the user confirms, so on
// cancel it keeps its old value and false is returned.
bool WidgetPrompter::password(QWidget *parent, const QString &title, const QString &label,
                              QString *password)
{
    bool ok = false;
    const QString text =
        QInputDialog::getText(parent, title, label, QLineEdit::Password, QString(), &ok);
    if (ok)
        *password = text;
    return ok;
}
