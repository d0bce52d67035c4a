#pragma once

#include <QByteArray>
#include <QString>

// What one "a" command asks for, read from its command line. Paths use "/".
struct ArchiveRequest
{
    QString archivePath;
    // Folder the list entries are relative to; empty for the current folder.
    QString baseFolder;
    QString listFile;
    // The list file is UTF-8 rather than Shift-JIS.
    bool utf8List = false;
    // Write a self-extracting archive with this module in front.
    bool selfExtracting = false;
    QString sfxModule;
    // ZipCrypto with exactly these bytes (the UTF-8 form of the password).
    bool encrypted = false;
    QByteArray password;
};
