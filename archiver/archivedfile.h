#pragma once

#include <QByteArray>
#include <QtGlobal>

// What the archive records about a file besides its data.
struct ArchivedFile
{
    // Name inside the archive: relative, "/" separators, the file name's own
    // bytes (UTF-8 when they are valid UTF-8).
    QByteArray name;
    qint64 size = 0;
    // Modification time in seconds since the epoch.
    qint64 modified = 0;
    // Unix mode bits.
    quint32 mode = 0;
};
