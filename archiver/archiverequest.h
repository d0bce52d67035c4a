#pragma once

#include <QByteArray>
#include <QString>

// What one command asks for, read from its command line: "a" writes an
// archive from a list file, "t" reads every entry of an archive back and
// checks it. Paths use "/".
struct ArchiveRequest
{
    enum class Command
    {
        Add,
        Test
    };
    Command command = Command::Add;
    QString archivePath;
    // Folder the list entries are relative to; empty for the current folder.
    QString baseFolder;
    QString listFile;
    // One more entry after the listed files: the file `extraEntryFile`
    // stored under the name `extraEntryName` ("-ae<name>=<file>").
    QByteArray extraEntryName;
    QString extraEntryFile;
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
    // Encrypted with exactly these bytes (the UTF-8 form of the password);
    // for "t" the password that encrypted entries are read with.
    bool encrypted = false;
    QByteArray password;
    // How "a" encrypts: ZipCrypto, or WinZip AES-256 with -mem=AES256.
    enum class Encryption
    {
        ZipCrypto,
        Aes256
    };
    Encryption encryption = Encryption::ZipCrypto;
};
