#pragma once

#include <QCoreApplication>
#include <QString>

class Prompter;
class QWidget;

// Opens a help page in the browser. When no browser takes it, a box names
// the page's file, so the user can open it by hand.
class HelpPage final
{
    Q_DECLARE_TR_FUNCTIONS(HelpPage)
public:
    // True when a browser took the page; otherwise the box was shown.
    static bool open(QWidget *parent, Prompter *prompter, const QString &page,
                     const QString &fragment = QString());
};
