#pragma once

#include <QString>

class QIODevice;

// Corrects what the ZIP writer records for entries with Zip64 fields (large
// entries, and every entry that starts beyond 4 GiB): it marks them as made
// on MS-DOS (so their Unix permissions are lost) and as needing version 6.3
// to extract (which Info-ZIP unzip refuses). This sets the host back to Unix
// and the version needed to 4.5, the Zip64 level, in the central directory
// of a finished archive. It also gives entries that carry the WinZip AES
// extra field the encryption flag and method 99, which the writer cannot
// record for data it does not encrypt itself.
class CentralDirectoryFix final
{
public:
    static bool apply(QIODevice *device, QString *error);
};
