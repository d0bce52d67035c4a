#pragma once

#include <QString>

// The versions of the libraries the program runs on, as the about box shows
// them. A null text means the library was not found.
struct LibraryVersions
{
    QString toolkit;  // the Qt core library in use
    QString engine;   // the compression engine of the archiver library
    QString archiver; // the archiver library

    static LibraryVersions current();
    // The version of the archiver library at `fileName` (the usual places
    // when empty), "2.03" for 0x0203; null when it cannot be bound.
    static QString archiverVersion(const QString &fileName = QString());
};
