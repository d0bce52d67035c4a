#pragma once

#include <QtGui/qwindowdefs.h>

// What the core asks of the running application. The application object
// registers itself; the core library never includes the application's own
// header (it lives above the core, with the widgets), and without a
// registered application (tests, tools) the core gets neutral answers.
class IApplication
{
public:
    virtual ~IApplication() = default;

    // The native handle of the main window; 0 while there is none. The
    // archiver library parents its progress window to it.
    virtual WId mainWindowId() const = 0;

    // The registered application, nullptr when none is. The application
    // registers itself when created and unregisters when destroyed.
    static IApplication *instance();
    static void setInstance(IApplication *application);

    // The registered application's main window handle; 0 when no
    // application is registered.
    static WId registeredMainWindowId();
};
