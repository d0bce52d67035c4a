#pragma once

#include "archiverequest.h"
#include "engine/pathlist.h"

#include <QByteArrayView>
#include <QString>

// The list of files to archive: one path per line, optionally in double
// quotes, relative to the base folder, lines ending in CR LF or LF. A text
// list (Shift-JIS or UTF-8) takes "\" and "/" as separators; a byte list
// holds the names' own bytes with "/" separators, and a backslash there is an
// ordinary name character.
class ListFile final
{
public:
    // The entries as file name bytes with "/" separators, in file order;
    // empty lines are skipped. False with an error text when the file cannot
    // be read or decoded.
    static bool read(const QString &path, ArchiveRequest::ListEncoding encoding, PathList *entries,
                     QString *error);
    // The entries of the list's bytes.
    static bool parse(QByteArrayView bytes, ArchiveRequest::ListEncoding encoding,
                      PathList *entries, QString *error);
};
