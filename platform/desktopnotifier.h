#pragma once

#include <QString>

// A desktop notification (org.freedesktop.Notifications on the session bus)
// for what a scheduled backup wants the user to see. Without a reachable
// session bus nothing is sent; a notification never blocks or fails a run.
class DesktopNotifier final
{
public:
    // True when the notification service took it.
    static bool notify(const QString &summary, const QString &body);
};
