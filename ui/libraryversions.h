#pragma once

#include <QString>

// The versions of the libraries the program runs on, as the about box shows
// them. A null text means the library was not found; an empty one that it
// was found but tells no version.
struct LibraryVersions
{
    QString toolkit;  // the Qt core library in use
    QString engine;   // the compression engine of the archiver library
    QString archiver; // the archiver library

    static LibraryVersions current();
    // The version of the archiver library `library` (a path or a name that
    // the system's library search resolves); null when it cannot be loaded.
    static QString archiverVersion(const QString &library);
};
