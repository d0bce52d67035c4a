/*
 * Holds the registered IApplication in a file-level pointer; setInstance replaces it and nullptr
 * clears it.
 */
#include "platform/iapplication.h"

namespace {
IApplication *g_application = nullptr;
} // namespace

IApplication *IApplication::instance()
{
    return g_application;
}

void IApplication::setInstance(IApplication *application)
{
    g_application = application;
}

WId IApplication::registeredMainWindowId()
{
    return g_application ? g_application->mainWindowId() : 0;
}
