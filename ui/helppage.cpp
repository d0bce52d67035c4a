/*
 * Tries the application's help opener first and, only when it fails, warns through the Prompter
 * with the local file of the page, so the user can open it by hand.
 */
#include "ui/helppage.h"

#include "app/vaultwiseapplication.h"
#include "ui/prompter.h"

#include <QDir>
#include <QUrl>

bool HelpPage::open(QWidget *parent, Prompter *prompter, const QString &page,
                    const QString &fragment)
{
    if (VaultwiseApplication::openHelp(page, fragment))
        return true;
    const QString file =
        QDir::toNativeSeparators(VaultwiseApplication::helpAddress(page, QString()).toLocalFile());
    prompter->message(parent, QMessageBox::Warning, tr("Help"),
                      tr("No web browser could open the help page.\n"
                         "Open this file in a browser:\n%1")
                          .arg(file),
                      QMessageBox::Ok, QMessageBox::Ok);
    return false;
}
