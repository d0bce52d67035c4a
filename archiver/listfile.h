#pragma once

#include <QString>
#include <QStringList>

// The list of files to archive: one path per line, optionally in double
// quotes, relative to the base folder, "\" or "/" separators, lines ending in
// CR LF or LF. Shift-JIS unless it is marked as UTF-8.
class ListFile final
{
public:
    // The entries with "/" separators, in file order; empty lines are skipped.
    // False with an error text when the file cannot be read or decoded.
    static bool read(const QString &path, bool utf8, QStringList *entries, QString *error);
    // The entries of already decoded list text.
    static QStringList parse(const QString &text);
};
