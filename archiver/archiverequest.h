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
    // How the list file carries names: Shift-JIS or UTF-8 text with "\" or
    // "/" between folders, or the names' own bytes with "/" between folders
    // and "%", line feed and carriage return escaped (see EntryName).
    enum class ListEncoding
    {
        ShiftJis,
        Utf8,
        Bytes
    };
    ListEncoding listEncoding = ListEncoding::ShiftJis;
    // Write a self-extracting archive with this module in front.
    bool selfExtracting = false;
    QString sfxModule;
    // ZipCrypto with exactly these bytes (the UTF-8 form of the password).
    bool encrypted = false;
    QByteArray password;
};
