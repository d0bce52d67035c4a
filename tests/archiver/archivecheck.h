#pragma once

#include <QString>
#include <QStringList>

// Checks an archive with the readers users have: Info-ZIP unzip, 7-Zip and
// bsdtar. Each check returns an empty text when it passed, else what failed.
class ArchiveCheck final
{
public:
    // `unzip -t`, `7zz t` and `bsdtar -tf` all accept the archive (with the
    // password, when one is given).
    static QString testAll(const QString &archive, const QString &password = QString());
    // `7zz t` and `bsdtar -tf` accept it: the check for WinZip AES archives,
    // which unzip cannot read.
    static QString testWithoutUnzip(const QString &archive, const QString &password);
    // unzip and 7zz both refuse to read the archive with this password.
    static QString refuses(const QString &archive, const QString &wrongPassword);
    // The entry names, as bsdtar lists them.
    static QStringList names(const QString &archive);
    // Extracts with unzip (which restores times and permissions) into folder.
    static QString extract(const QString &archive, const QString &password, const QString &folder);
    // Extracts with 7zz or bsdtar (the readers of WinZip AES among them) into
    // folder, which is created.
    enum class Reader
    {
        SevenZip,
        Bsdtar
    };
    static QString extractWith(Reader reader, const QString &archive, const QString &password,
                               const QString &folder);
    // 7-Zip's technical listing, for methods and flags.
    static QString technicalListing(const QString &archive, const QString &password = QString());
};
