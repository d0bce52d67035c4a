#pragma once

#include <QByteArray>
#include <QString>

// Replaces a file's content as a whole or not at all: the bytes go to a new
// file beside it, every write, the flush to the disk and the close are
// checked, and only then does the new file take the old one's name. On any
// failure (a full disk, an I/O error, a read-only folder) the old file stays
// as it was. (QSaveFile reports success on a full file system and leaves an
// empty file, so it does not serve.) What a crashed save left beside the
// file is removed by the next save.
class AtomicFile final
{
public:
    // False with `error` set when the file could not be replaced.
    static bool write(const QString &path, const QByteArray &bytes, QString *error);
};
