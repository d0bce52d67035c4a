/*
 * Recognises the silent "-b" argument and tells whether a display is reachable. main uses both
 * before the application exists, to decide whether to start on the offscreen platform.
 */
#include "app/silentcommand.h"

namespace {
const int kMaxPath = 260;
}

bool silentProjectName(const char *argument, QString *name)
{
    if (!argument || argument[0] != '-' || argument[1] != 'b')
        return false;
    QString text = QString::fromLocal8Bit(argument + 2);
    if (text.isEmpty())
        return false;
    // The length limit applies only to a name that starts with a quote. A lone opening quote, as
    // in "\"abc", stays part of the name.
    if (text.startsWith(QLatin1Char('"'))) {
        if (text.size() >= 2 && text.endsWith(QLatin1Char('"')))
            text = text.mid(1, text.size() - 2);
        if (text.size() > kMaxPath)
            text.clear();
    }
    if (name)
        *name = text;
    return true;
}

bool hasDisplay()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.startsWith("offscreen") || platform.startsWith("minimal"))
        return false;
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}
