/*
 * Routes file links opened through QDesktopServices to this object's open slot while it exists.
 */
#include "dialogdriver.h"

#include <QDesktopServices>

HelpCatcher::HelpCatcher()
{
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open");
}

HelpCatcher::~HelpCatcher()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}
