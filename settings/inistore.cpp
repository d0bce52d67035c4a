/*
 * Reads and writes INI text. parse() splits it into groups and key=value lines and keeps each
 * value in its escaped, stored form. Getters unescape on read and setters escape on write, so
 * serialize() copies values as they are. Groups and entries are lists in file order with hash
 * indexes on case-folded names, so lookups ignore case while output keeps the first spelling.
 * save() writes through AtomicFile after refusing a file with no write bits.
 */
#include "settings/inistore.h"

#include "settings/atomicfile.h"

#include <QFile>
#include <sys/stat.h>

namespace {
// Keys before any group header, and keys under a header with an empty name, land in this group.
const QString kGeneralGroup = QStringLiteral("General");

QString folded(const QString &name)
{
    return name.toCaseFolded();
}

bool isHexDigit(char16_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Callers pass only characters that isHexDigit accepts.
int hexValue(char16_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return c - 'A' + 10;
}

// Group and key names: letters, digits, '_', '-' and '.' stand as they are;
// every other character is written %XX (or %UXXXX), as Qt writes them.
QString escapedName(const QString &name)
{
    // For "my key", the space (0x20) becomes "%20", giving "my%20key". 'é' (0xE9) becomes "%E9",
    // and U+4E2D becomes "%U4E2D".
    QString result;
    for (const QChar ch : name) {
        const char16_t c = ch.unicode();
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '_' || c == '-' || c == '.') {
            result += ch;
        } else if (c < 256) {
            result += QLatin1Char('%') + QString::number(c, 16).toUpper().rightJustified(2, '0');
        } else {
            result +=
                QStringLiteral("%U") + QString::number(c, 16).toUpper().rightJustified(4, '0');
        }
    }
    return result;
}

QString unescapedName(const QString &text)
{
    QString result;
    // "%U" takes four hex digits, a plain '%' two. A '%' without enough valid digits stays
    // literal. For "a%20b", i jumps past "20" and the result is "a b".
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch == QLatin1Char('%')) {
            const bool wide = i + 1 < text.size() && text.at(i + 1) == QLatin1Char('U');
            const int digits = wide ? 4 : 2;
            const int start = i + (wide ? 2 : 1);
            if (start + digits <= text.size()) {
                bool ok = false;
                const uint code = text.mid(start, digits).toUInt(&ok, 16);
                if (ok) {
                    result += QChar(char16_t(code));
                    i = start + digits - 1;
                    continue;
                }
            }
        }
        result += ch;
    }
    return result;
}

void chopTrailingBlanks(QString &text, int keep)
{
    while (text.size() > keep &&
           (text.back() == QLatin1Char(' ') || text.back() == QLatin1Char('\t')))
        text.chop(1);
}

// The value part of a line: everything after '=', up to a ';' that stands
// outside double quotes (a comment), without the blanks around it.
QString valuePart(const QString &line, int from)
{
    bool quoted = false;
    int end = line.size();
    // A backslash skips the next character, so an escaped quote or ';' neither toggles quoting nor
    // ends the value. For "a=1 ; note" the value is "1".
    for (int i = from; i < line.size(); ++i) {
        const QChar ch = line.at(i);
        if (ch == QLatin1Char('\\')) {
            ++i;
        } else if (ch == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (ch == QLatin1Char(';') && !quoted) {
            end = i;
            break;
        }
    }
    return line.mid(from, end - from).trimmed();
}
} // namespace

IniStore::IniStore(const QString &fileName) : m_fileName(fileName)
{
    QFile file(fileName);
    if (file.open(QIODevice::ReadOnly))
        parse(file.readAll());
}

void IniStore::parse(const QByteArray &bytes)
{
    const QString text = QString::fromUtf8(bytes);
    QString group = kGeneralGroup;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        // Lines end at '\n' or '\r'; a "\r\n" pair yields an empty line between them, which is
        // skipped like any blank line.
        while (end < text.size() && text.at(end) != QLatin1Char('\n') &&
               text.at(end) != QLatin1Char('\r'))
            ++end;
        const QString line = text.mid(start, end - start).trimmed();
        start = end + 1;
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) ||
            line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // A header without ']' takes the rest of the line as its name.
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            group = unescapedName(line.mid(1, close < 0 ? -1 : close - 1).trimmed());
            if (group.isEmpty())
                group = kGeneralGroup;
            // Registers the group even when no keys follow; groups() and serialize() leave out
            // groups without entries.
            groupFor(group);
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // A line with no '=', or one that starts with '=', is ignored.
        if (equals <= 0)
            continue;
        const QString key = unescapedName(line.left(equals).trimmed());
        if (key.isEmpty())
            continue;
        // A repeated key, in any letter case, overwrites the earlier value and keeps the first
        // spelling.
        entryFor(group, key).stored = valuePart(line, int(equals) + 1);
    }
}

IniStore::Group &IniStore::groupFor(const QString &name)
{
    // m_groupIndex maps a folded name to the group's position in m_groups, so "General" and
    // "general" are one group. The returned reference is invalidated by the next append to
    // m_groups.
    const QString key = folded(name);
    auto it = m_groupIndex.constFind(key);
    if (it != m_groupIndex.constEnd())
        return m_groups[*it];
    m_groupIndex.insert(key, m_groups.size());
    m_groups.append(Group{name, {}, {}});
    return m_groups.last();
}

IniStore::Entry &IniStore::entryFor(const QString &group, const QString &key)
{
    Group &g = groupFor(group);
    const QString k = folded(key);
    auto it = g.index.constFind(k);
    if (it != g.index.constEnd())
        return g.entries[*it];
    // Same scheme inside one group: the folded key maps to its position in entries, and a new key
    // is appended at the end.
    g.index.insert(k, g.entries.size());
    g.entries.append(Entry{key, QString()});
    return g.entries.last();
}

const IniStore::Entry *IniStore::find(const QString &group, const QString &key) const
{
    const auto g = m_groupIndex.constFind(folded(group));
    if (g == m_groupIndex.constEnd())
        return nullptr;
    const Group &found = m_groups.at(*g);
    const auto e = found.index.constFind(folded(key));
    return e == found.index.constEnd() ? nullptr : &found.entries.at(*e);
}

bool IniStore::contains(const QString &group, const QString &key) const
{
    return find(group, key) != nullptr;
}

QString IniStore::value(const QString &group, const QString &key, const QString &defaultValue) const
{
    const Entry *entry = find(group, key);
    // A doubled leading '@' is reduced to one by unescapedValue.
    return entry ? unescapedValue(entry->stored) : defaultValue;
}

bool IniStore::boolValue(const QString &group, const QString &key, bool defaultValue) const
{
    const Entry *entry = find(group, key);
    if (!entry)
        return defaultValue;
    const QString text = unescapedValue(entry->stored).trimmed();
    // Anything other than empty, "0" or "false" (in any case) reads as true, so "no" gives true.
    return !(text.isEmpty() || text == QLatin1String("0") ||
             text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0);
}

int IniStore::intValue(const QString &group, const QString &key, int defaultValue) const
{
    const Entry *entry = find(group, key);
    if (!entry)
        return defaultValue;
    bool ok = false;
    const int number = unescapedValue(entry->stored).trimmed().toInt(&ok);
    // A key that is present but holds no integer gives 0, not defaultValue.
    return ok ? number : 0;
}

QByteArray IniStore::byteArrayValue(const QString &group, const QString &key) const
{
    const Entry *entry = find(group, key);
    if (!entry)
        return QByteArray();
    // unescapedText, not unescapedValue, so the "@ByteArray(" marker is still present. Its
    // contents map back one byte per character through Latin-1, matching setByteArray.
    const QString text = unescapedText(entry->stored);
    const QLatin1String prefix("@ByteArray(");
    if (text.startsWith(prefix) && text.endsWith(QLatin1Char(')')))
        return text.mid(prefix.size(), text.size() - prefix.size() - 1).toLatin1();
    return text.toUtf8();
}

void IniStore::setValue(const QString &group, const QString &key, const QString &value)
{
    // Values are escaped here and kept in the form they will be written.
    entryFor(group, key).stored = escapedValue(value);
}

void IniStore::setBool(const QString &group, const QString &key, bool value)
{
    setValue(group, key, value ? QStringLiteral("true") : QStringLiteral("false"));
}

void IniStore::setInt(const QString &group, const QString &key, int value)
{
    setValue(group, key, QString::number(value));
}

void IniStore::setByteArray(const QString &group, const QString &key, const QByteArray &value)
{
    // Each byte becomes one Latin-1 character, and escapedText writes control bytes and bytes 0x80
    // to 0xFF as \x escapes, which unescapedText reads back to the same code.
    entryFor(group, key).stored =
        escapedText(QStringLiteral("@ByteArray(") + QString::fromLatin1(value) + QLatin1Char(')'));
}

QStringList IniStore::groups() const
{
    QStringList names;
    for (const Group &g : m_groups) {
        if (!g.entries.isEmpty())
            names.append(g.name);
    }
    return names;
}

QStringList IniStore::keys(const QString &group) const
{
    QStringList names;
    const auto g = m_groupIndex.constFind(folded(group));
    if (g != m_groupIndex.constEnd()) {
        for (const Entry &e : m_groups.at(*g).entries)
            names.append(e.key);
    }
    return names;
}

QByteArray IniStore::serialize() const
{
    QString text;
    // Empty groups are left out, a blank line separates groups, and names are escaped on the way
    // out.
    for (const Group &g : m_groups) {
        if (g.entries.isEmpty())
            continue;
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += QLatin1Char('[') + escapedName(g.name) + QStringLiteral("]\n");
        for (const Entry &e : g.entries)
            text += escapedName(e.key) + QLatin1Char('=') + e.stored + QLatin1Char('\n');
    }
    return text.toUtf8();
}

bool IniStore::save()
{
    m_error.clear();
    // Replacing the file through a new one would also succeed on a file the
    // user made read-only (and always for root); refuse that explicitly.
    struct stat st;
    const QByteArray native = QFile::encodeName(m_fileName);
    // Only a regular file without any write bit is refused; a missing file passes and is created.
    if (::stat(native.constData(), &st) == 0 && S_ISREG(st.st_mode) && !(st.st_mode & 0222)) {
        m_error = tr("The file is read-only");
        return false;
    }
    return AtomicFile::write(m_fileName, serialize(), &m_error);
}

QString IniStore::escapedValue(const QString &value)
{
    // "@@…" keeps a leading '@' from reading as a type marker such as "@ByteArray(".
    return escapedText(value.startsWith(QLatin1Char('@')) ? QLatin1Char('@') + value : value);
}

// Values containing ';', ',' or '=', or with a leading or trailing space, are put in quotes, so
// parse's comment search, unescapedText's comma split and trimming all leave them whole.
QString IniStore::escapedText(const QString &value)
{
    QString result;
    bool needsQuotes = false;
    bool escapeNextIfHex = false;
    for (const QChar ch : value) {
        const char16_t c = ch.unicode();
        if (c == ';' || c == ',' || c == '=')
            needsQuotes = true;
        // After "\0" or a \x escape, a following hex digit would read as part of that escape, so
        // it becomes an escape of its own. For example, 0x01 then 'a' is written "\x1\x61". The
        // flag stays set, so "ab" after it gives "\x61\x62".
        if (escapeNextIfHex && isHexDigit(c)) {
            result += QStringLiteral("\\x") + QString::number(c, 16);
            continue;
        }
        escapeNextIfHex = false;
        switch (c) {
        case 0:
            result += QStringLiteral("\\0");
            escapeNextIfHex = true;
            break;
        case '\a':
            result += QStringLiteral("\\a");
            break;
        case '\b':
            result += QStringLiteral("\\b");
            break;
        case '\f':
            result += QStringLiteral("\\f");
            break;
        case '\n':
            result += QStringLiteral("\\n");
            break;
        case '\r':
            result += QStringLiteral("\\r");
            break;
        case '\t':
            result += QStringLiteral("\\t");
            break;
        case '\v':
            result += QStringLiteral("\\v");
            break;
        case '"':
            result += QStringLiteral("\\\"");
            break;
        case '\\':
            result += QStringLiteral("\\\\");
            break;
        default:
            // Everything outside printable ASCII, non-ASCII letters included, is written as \x
            // with lower-case hex, so 'é' becomes "\xe9".
            if (c < 0x20 || c >= 0x7f) {
                result += QStringLiteral("\\x") + QString::number(c, 16);
                escapeNextIfHex = true;
            } else {
                result += ch;
            }
        }
    }
    if (needsQuotes || (!value.isEmpty() &&
                        (value.front() == QLatin1Char(' ') || value.back() == QLatin1Char(' '))))
        result = QLatin1Char('"') + result + QLatin1Char('"');
    return result;
}

QString IniStore::unescapedValue(const QString &stored)
{
    QString result = unescapedText(stored);
    // Undoes escapedValue's doubling; a single leading '@' stays.
    if (result.startsWith(QLatin1String("@@")))
        result.remove(0, 1);
    return result;
}

QString IniStore::unescapedText(const QString &stored)
{
    // A stored value may hold several comma-separated items (Qt writes string
    // lists that way); the program's values are single texts, so the items
    // are joined again with ",".
    QStringList items;
    QString current;
    bool quoted = false;
    bool currentQuoted = false;
    int i = 0;
    const int size = int(stored.size());
    auto skipBlanks = [&] {
        while (i < size && (stored.at(i) == QLatin1Char(' ') || stored.at(i) == QLatin1Char('\t')))
            ++i;
    };
    skipBlanks();
    while (i < size) {
        const char16_t c = stored.at(i).unicode();
        if (c == '\\') {
            if (++i >= size)
                break;
            const char16_t e = stored.at(i++).unicode();
            switch (e) {
            case 'a':
                current += QLatin1Char('\a');
                break;
            case 'b':
                current += QLatin1Char('\b');
                break;
            case 'f':
                current += QLatin1Char('\f');
                break;
            case 'n':
                current += QLatin1Char('\n');
                break;
            case 'r':
                current += QLatin1Char('\r');
                break;
            case 't':
                current += QLatin1Char('\t');
                break;
            case 'v':
                current += QLatin1Char('\v');
                break;
            case '"':
            case '\'':
            case '\\':
            case '?':
                current += QChar(e);
                break;
            case 'x': {
                uint code = 0;
                while (i < size && isHexDigit(stored.at(i).unicode())) {
                    // Hex and octal escapes take as many digits as follow, masked to 24 bits, and
                    // the char16_t cast then keeps the low 16. "\x41" gives 'A'.
                    code = ((code << 4) | uint(hexValue(stored.at(i).unicode()))) & 0xffffffu;
                    ++i;
                }
                current += QChar(char16_t(code));
                break;
            }
            default:
                if (e >= '0' && e <= '7') {
                    uint code = uint(e - '0');
                    while (i < size && stored.at(i) >= QLatin1Char('0') &&
                           stored.at(i) <= QLatin1Char('7')) {
                        code = ((code << 3) | uint(stored.at(i).unicode() - '0')) & 0xffffffu;
                        ++i;
                    }
                    current += QChar(char16_t(code));
                }
                // any other escaped character is dropped, as Qt does
            }
        } else if (c == '"') {
            // Quotes only decide whether a comma splits; the quote characters themselves are not
            // kept.
            quoted = !quoted;
            currentQuoted = true;
            ++i;
        } else if (c == ',' && !quoted) {
            // Trailing blanks are dropped only from unquoted items. For  a , "b " the items are
            // "a" and "b ", joined as "a,b ".
            if (!currentQuoted)
                chopTrailingBlanks(current, 0);
            items.append(current);
            current.clear();
            currentQuoted = false;
            ++i;
            skipBlanks();
        } else {
            current += QChar(c);
            ++i;
        }
    }
    if (!currentQuoted)
        chopTrailingBlanks(current, 0);
    items.append(current);
    return items.size() == 1 ? items.first() : items.join(QLatin1Char(','));
}
