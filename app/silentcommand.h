#pragma once

#include <QString>

// The silent command line: the first argument is "-b" (lower-case b)
// immediately followed by a project name. Returns true and the name (one pair
// of enclosing double quotes removed; a name longer than the platform's 260
// character path limit becomes empty) when `argument` is such a command.
bool silentProjectName(const char *argument, QString *name);

// Whether a display connection can be made: false without DISPLAY and
// WAYLAND_DISPLAY, or when the offscreen or minimal platform is asked for.
bool hasDisplay();
