/*
 * Works on file names byte by byte, with no codec: a strict UTF-8 check, tests of what a list line
 * can carry, a reversible %XX escape for list lines, and a display form that escapes whatever is
 * not printable UTF-8. isUtf8() and display() share utf8Length() for the UTF-8 rules.
 */
#include "engine/entryname.h"

namespace {

bool isAscii(const QByteArray &name)
{
    for (const char c : name) {
        // A byte of 0x80 or more belongs to a multi-byte sequence, so names of ASCII only skip the
        // full check.
        if (uchar(c) >= 0x80)
            return false;
    }
    return true;
}

bool isControl(uint c)
{
    return c < 0x20 || c == 0x7F;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

void appendHex(QByteArray *out, const char *prefix, uchar byte)
{
    static const char digits[] = "0123456789ABCDEF";
    out->append(prefix);
    out->append(digits[byte >> 4]);
    out->append(digits[byte & 0xF]);
}

// The length of the valid UTF-8 sequence at `at`, 0 when there is none.
int utf8Length(const QByteArray &bytes, qsizetype at)
{
    const uchar lead = uchar(bytes.at(at));
    int length = 0;
    uint minimum = 0;
    uint value = 0;
    if (lead < 0x80)
        return 1;
    // Leads 0xC0 and 0xC1 could only start overlong forms, and leads above 0xF4 would pass
    // U+10FFFF, so they fall to the else branch.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut short by the end of the name is invalid.
    if (at + length > bytes.size())
        return 0;
    for (int i = 1; i < length; ++i) {
        const uchar next = uchar(bytes.at(at + i));
        if ((next & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if (value < minimum || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
        return 0;
    return length;
}

} // namespace

bool EntryName::isUtf8(const QByteArray &name)
{
    if (isAscii(name))
        return true;
    for (qsizetype at = 0; at < name.size();) {
        const int length = utf8Length(name, at);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

bool EntryName::isPrintableAscii(QByteArrayView name)
{
    for (const char c : name) {
        if (uchar(c) < 0x20 || uchar(c) > 0x7E)
            return false;
    }
    return true;
}

bool EntryName::fitsTextList(const QByteArray &name)
{
    for (const char c : name) {
        if (c == '\\' || isControl(uchar(c)))
            return false;
    }
    return isUtf8(name);
}

QByteArray EntryName::toListBytes(const QByteArray &name)
{
    QByteArray out;
    out.reserve(name.size());
    for (const char c : name) {
        // "50%" followed by a line feed becomes "50%25%0A".
        if (c == '%' || c == '\n' || c == '\r')
            appendHex(&out, "%", uchar(c));
        else
            out.append(c);
    }
    return out;
}

bool EntryName::fromListBytes(const QByteArray &line, QByteArray *name)
{
    name->clear();
    name->reserve(line.size());
    for (qsizetype at = 0; at < line.size(); ++at) {
        const char c = line.at(at);
        if (c != '%') {
            name->append(c);
            continue;
        }
        // Both digits must lie inside the line, so a trailing "%" or "%4" fails; hex digits of
        // either case are read.
        const int high = at + 2 < line.size() ? hexValue(line.at(at + 1)) : -1;
        const int low = high >= 0 ? hexValue(line.at(at + 2)) : -1;
        if (low < 0)
            return false;
        // "%0A" gives high 0 and low 10, which is the byte 0x0A, and the loop then skips both
        // digits.
        name->append(char(high << 4 | low));
        at += 2;
    }
    return true;
}

QString EntryName::display(const QByteArray &name)
{
    QByteArray out;
    out.reserve(name.size());
    for (qsizetype at = 0; at < name.size();) {
        const uchar c = uchar(name.at(at));
        // The four short escapes are tested before validity. A control or invalid byte then
        // becomes \xHH, one byte at a time, so the byte 0xFF prints as \xFF.
        const int length = utf8Length(name, at);
        if (c == '\\') {
            out.append("\\\\");
        } else if (c == '\n') {
            out.append("\\n");
        } else if (c == '\r') {
            out.append("\\r");
        } else if (c == '\t') {
            out.append("\\t");
        } else if (length == 0 || isControl(c)) {
            appendHex(&out, "\\x", c);
        } else {
            // A valid sequence is copied whole, so multi-byte characters stay text.
            out.append(name.constData() + at, length);
            at += length;
            continue;
        }
        ++at;
    }
    // The buffer holds only ASCII escapes and valid UTF-8, so decoding loses nothing.
    return QString::fromUtf8(out);
}
