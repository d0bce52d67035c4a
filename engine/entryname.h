#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Paths below the root folder as the file system gives them: bytes, with "/"
// between folders. A Linux name may hold any byte but "/" and NUL, so the
// forms that carry a name elsewhere (the list file, a report line) are made
// here, in one place that the backup engine and the archiver library share.
class EntryName final
{
public:
    // Whether the name is valid UTF-8.
    static bool isUtf8(const QByteArray &name);
    // Whether the name holds printable ASCII only (0x20 to 0x7E): the same
    // bytes in UTF-8 and Shift-JIS, so that a list file carries it as it is
    // (apart from the separators), without a conversion.
    static bool isPrintableAscii(QByteArrayView name);
    // Whether a text list file (Shift-JIS or UTF-8, "\" between folders) can
    // carry the name exactly: valid UTF-8, no control character and no
    // backslash, which such a list reads as a separator.
    static bool fitsTextList(const QByteArray &name);

    // The byte list form of a name: its bytes as they are, with "%", line
    // feed and carriage return written as "%25", "%0A" and "%0D", so that one
    // line holds one name and every name comes back exactly.
    static QByteArray toListBytes(const QByteArray &name);
    // The name of a byte list line; false for a "%" not followed by two
    // hexadecimal digits.
    static bool fromListBytes(const QByteArray &line, QByteArray *name);

    // The name for a person to read, naming it without doubt: valid UTF-8 as
    // text, every other byte and every control character as "\xHH" (or \n,
    // \r, \t), and a backslash doubled.
    static QString display(const QByteArray &name);
};
