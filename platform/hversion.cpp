#include "hversion.h"

#if defined(Q_OS_WIN)
#include <QDir>
#include <qt_windows.h>
#else
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#endif

// HVersion reads through VersionInfo, which finds the file's version resource
// and answers two questions about it: the first listed translation, and one
// value of one string table. On Windows the system's version calls answer
// them; elsewhere the resource is read straight from the PE file.

namespace {

constexpr qsizetype MaxValueLength = 2047;

const char16_t *const ValueNames[HVersion::ValueCount] = {
    u"CompanyName",     u"FileDescription",  u"FileVersion", u"InternalName",   u"LegalCopyright",
    u"LegalTradeMarks", u"OriginalFilename", u"ProductName", u"ProductVersion", u"Comments"};

#if !defined(Q_OS_WIN)

// The version resource is read straight from the file: DOS header -> PE
// header -> section table -> resource directory -> RT_VERSION -> first name
// -> first language -> data entry -> VS_VERSIONINFO. Every offset and length
// taken from the file is checked against what was actually read before it is
// used.

constexpr quint32 ResourceTypeVersion = 16;
constexpr quint32 HighBit = 0x80000000u;
// Block lengths are 16-bit, so a version resource never exceeds this.
constexpr quint32 MaxVersionSize = 0xFFFF;
// Nothing a well-formed header asks for comes near this.
constexpr quint64 MaxRead = 4 * 1024 * 1024;

// Little-endian fields of a byte array; the caller has checked the bounds.
quint16 word(const QByteArray &bytes, qsizetype offset)
{
    return qFromLittleEndian<quint16>(bytes.constData() + offset);
}

quint32 dword(const QByteArray &bytes, qsizetype offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

bool fits(const QByteArray &bytes, quint64 offset, quint64 length)
{
    return offset <= quint64(bytes.size()) && length <= quint64(bytes.size()) - offset;
}

qsizetype align4(qsizetype offset)
{
    return (offset + 3) & ~qsizetype(3);
}

// Finds the version resource of a PE file.
class PeImage final
{
public:
    explicit PeImage(QFile &file) : m_file(file), m_fileSize(quint64(file.size())) {}

    // The bytes of the first RT_VERSION resource; empty when there is none or
    // the file is not a well-formed PE file.
    QByteArray versionResource();

private:
    struct Section
    {
        quint32 virtualAddress;
        quint32 rawSize;
        quint32 rawOffset;
    };

    bool readHeaders();
    QByteArray readAt(quint64 offset, quint64 length);
    QByteArray readRva(quint64 rva, quint64 length);
    QByteArray readResource(quint64 offset, quint64 length);
    bool findEntry(quint32 directory, qint64 id, quint32 *target);

    QFile &m_file;
    quint64 m_fileSize;
    QVector<Section> m_sections;
    quint32 m_resourceRva = 0;
};

QByteArray PeImage::readAt(quint64 offset, quint64 length)
{
    if (length == 0 || length > MaxRead || offset > m_fileSize || length > m_fileSize - offset)
        return {};
    if (!m_file.seek(qint64(offset)))
        return {};
    QByteArray bytes = m_file.read(qint64(length));
    return quint64(bytes.size()) == length ? bytes : QByteArray();
}

// Bytes at a relative virtual address; they must lie inside one section's
// data in the file.
QByteArray PeImage::readRva(quint64 rva, quint64 length)
{
    for (const Section &section : m_sections) {
        if (rva < section.virtualAddress)
            continue;
        const quint64 inside = rva - section.virtualAddress;
        if (inside < section.rawSize && length <= section.rawSize - inside)
            return readAt(quint64(section.rawOffset) + inside, length);
    }
    return {};
}

QByteArray PeImage::readResource(quint64 offset, quint64 length)
{
    return readRva(quint64(m_resourceRva) + offset, length);
}

bool PeImage::readHeaders()
{
    const QByteArray dos = readAt(0, 64);
    if (dos.isEmpty() || !dos.startsWith("MZ"))
        return false;
    const quint64 peOffset = dword(dos, 0x3C);
    const QByteArray pe = readAt(peOffset, 24);
    if (pe.isEmpty() || !pe.startsWith(QByteArrayView("PE\0\0", 4)))
        return false;
    const quint16 sectionCount = word(pe, 6);
    const quint16 optionalSize = word(pe, 20);

    // Resource directory: entry 2 of the data directories, whose place
    // depends on the optional header's kind (PE32 or PE32+).
    const QByteArray optional = readAt(peOffset + 24, optionalSize);
    if (!fits(optional, 0, 2))
        return false;
    qsizetype countOffset = 0;
    switch (word(optional, 0)) {
    case 0x10B:
        countOffset = 92;
        break;
    case 0x20B:
        countOffset = 108;
        break;
    default:
        return false;
    }
    const qsizetype resourceEntry = countOffset + 4 + 2 * 8;
    if (!fits(optional, quint64(resourceEntry), 8) || dword(optional, countOffset) <= 2)
        return false;
    m_resourceRva = dword(optional, resourceEntry);
    if (m_resourceRva == 0 || dword(optional, resourceEntry + 4) == 0)
        return false;

    const QByteArray table = readAt(peOffset + 24 + optionalSize, quint64(sectionCount) * 40);
    for (qsizetype at = 0; at + 40 <= table.size(); at += 40)
        m_sections.append({dword(table, at + 12), dword(table, at + 16), dword(table, at + 20)});
    return !m_sections.isEmpty();
}

// Looks in the resource directory at `directory` (an offset from the start
// of the resources) for the first entry with the numeric `id`, or the first
// entry of any kind when `id` is negative, and gives its offset field.
bool PeImage::findEntry(quint32 directory, qint64 id, quint32 *target)
{
    const QByteArray head = readResource(directory, 16);
    if (head.isEmpty())
        return false;
    const quint64 count = quint64(word(head, 12)) + word(head, 14);
    const QByteArray entries = readResource(quint64(directory) + 16, count * 8);
    for (qsizetype at = 0; at + 8 <= entries.size(); at += 8) {
        const quint32 name = dword(entries, at);
        if (id < 0 || (!(name & HighBit) && name == quint64(id))) {
            *target = dword(entries, at + 4);
            return true;
        }
    }
    return false;
}

QByteArray PeImage::versionResource()
{
    if (!readHeaders())
        return {};
    quint32 names = 0;
    quint32 languages = 0;
    quint32 leaf = 0;
    // Type and name entries lead to sub-directories, the language entry to
    // a data entry.
    if (!findEntry(0, ResourceTypeVersion, &names) || !(names & HighBit) ||
        !findEntry(names & ~HighBit, -1, &languages) || !(languages & HighBit) ||
        !findEntry(languages & ~HighBit, -1, &leaf) || (leaf & HighBit))
        return {};
    const QByteArray dataEntry = readResource(leaf, 16);
    if (dataEntry.isEmpty())
        return {};
    return readRva(dword(dataEntry, 0), std::min(dword(dataEntry, 4), MaxVersionSize));
}

// One block of a version resource: length, value length, type, key, value,
// children, each part starting on a 4-byte boundary from the resource start.
struct VersionBlock
{
    qsizetype end = 0;
    qsizetype valueStart = 0;
    qsizetype childrenStart = 0;
    quint16 valueLength = 0;
    QString key;

    // Reads the block at `start`, which must end by `limit`.
    bool read(const QByteArray &data, qsizetype start, qsizetype limit);
    // The first child whose key equals `name`, ignoring case.
    bool child(const QByteArray &data, QStringView name, VersionBlock *found) const;
    // The value as text: up to its terminating zero, the value length or the
    // end of the block, whichever comes first.
    QString text(const QByteArray &data) const;
};

bool VersionBlock::read(const QByteArray &data, qsizetype start, qsizetype limit)
{
    limit = std::min(limit, data.size());
    if (start < 0 || start + 6 > limit)
        return false;
    const quint16 length = word(data, start);
    if (length < 6)
        return false;
    end = std::min(start + length, limit);
    valueLength = word(data, start + 2);
    const bool isText = word(data, start + 4) == 1;

    key.clear();
    qsizetype at = start + 6;
    for (;;) {
        if (at + 2 > end)
            return false;
        const char16_t c = word(data, at);
        at += 2;
        if (c == 0)
            break;
        key.append(QChar(c));
    }
    valueStart = align4(at);
    childrenStart = align4(valueStart + (isText ? 2 * qsizetype(valueLength) : valueLength));
    return true;
}

bool VersionBlock::child(const QByteArray &data, QStringView name, VersionBlock *found) const
{
    qsizetype at = childrenStart;
    while (at < end) {
        if (!found->read(data, at, end))
            return false;
        if (found->key.compare(name, Qt::CaseInsensitive) == 0)
            return true;
        at = align4(found->end);
    }
    return false;
}

QString VersionBlock::text(const QByteArray &data) const
{
    QString value;
    for (qsizetype at = valueStart; at + 2 <= end && value.size() < valueLength; at += 2) {
        const char16_t c = word(data, at);
        if (c == 0)
            break;
        value.append(QChar(c));
    }
    return value;
}

#endif

// The version resource of one file, asked two questions: which translation
// it lists first, and what one value of one string table is.
class VersionInfo final
{
public:
    explicit VersionInfo(const QString &fileName);

    // The first entry of "\VarFileInfo\Translation" (language high, code
    // page low); false when there is none.
    bool translation(quint32 *translation) const;
    // The value `name` of the string table `table` ("041104B0"); empty when
    // there is no version data or no such value.
    QString value(const QString &table, QStringView name) const;

private:
#if defined(Q_OS_WIN)
    bool query(const QString &path, const void **entry, UINT *length) const;

    QByteArray m_data; // the whole version information, empty when none
#else
    QByteArray m_data; // the version resource, empty when none
    VersionBlock m_root;
    bool m_valid = false;
#endif
};

#if defined(Q_OS_WIN)

VersionInfo::VersionInfo(const QString &fileName)
{
    const QString native = QDir::toNativeSeparators(fileName);
    DWORD unused = 0;
    const DWORD size = GetFileVersionInfoSizeW(qUtf16Printable(native), &unused);
    if (size == 0)
        return;
    QByteArray data(qsizetype(size), Qt::Uninitialized);
    if (GetFileVersionInfoW(qUtf16Printable(native), 0, size, data.data()))
        m_data = data;
}

bool VersionInfo::query(const QString &path, const void **entry, UINT *length) const
{
    if (m_data.isEmpty())
        return false;
    void *found = nullptr;
    *length = 0;
    if (!VerQueryValueW(m_data.constData(), qUtf16Printable(path), &found, length) || !found)
        return false;
    *entry = found;
    return true;
}

bool VersionInfo::translation(quint32 *translation) const
{
    const void *entry = nullptr;
    UINT length = 0;
    // A list of language and code page pairs, two WORDs each.
    if (!query(QStringLiteral("\\VarFileInfo\\Translation"), &entry, &length) ||
        length < 2 * sizeof(WORD))
        return false;
    const WORD *pair = static_cast<const WORD *>(entry);
    *translation = (quint32(pair[0]) << 16) | pair[1];
    return true;
}

QString VersionInfo::value(const QString &table, QStringView name) const
{
    const QString path =
        QStringLiteral("\\StringFileInfo\\") + table + QLatin1Char('\\') + name.toString();
    const void *entry = nullptr;
    UINT length = 0;
    if (!query(path, &entry, &length))
        return QString();
    // The length counts characters, the terminating zero included.
    const wchar_t *text = static_cast<const wchar_t *>(entry);
    qsizetype size = 0;
    while (size < qsizetype(length) && text[size] != 0)
        ++size;
    return QString::fromWCharArray(text, size);
}

#else

VersionInfo::VersionInfo(const QString &fileName)
{
    // Only regular files: a pipe or device could block or never end.
    if (!QFileInfo(fileName).isFile())
        return;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    m_data = PeImage(file).versionResource();
    m_valid = m_root.read(m_data, 0, m_data.size());
}

bool VersionInfo::translation(quint32 *translation) const
{
    VersionBlock varInfo;
    VersionBlock list;
    if (!m_valid || !m_root.child(m_data, u"VarFileInfo", &varInfo) ||
        !varInfo.child(m_data, u"Translation", &list) || list.valueLength < 4 ||
        list.valueStart + 4 > list.end)
        return false;
    const quint32 language = word(m_data, list.valueStart);
    const quint32 codePage = word(m_data, list.valueStart + 2);
    *translation = (language << 16) | codePage;
    return true;
}

QString VersionInfo::value(const QString &table, QStringView name) const
{
    VersionBlock stringInfo;
    VersionBlock strings;
    VersionBlock entry;
    if (!m_valid || !m_root.child(m_data, u"StringFileInfo", &stringInfo) ||
        !stringInfo.child(m_data, table, &strings) || !strings.child(m_data, name, &entry))
        return QString();
    return entry.text(m_data);
}

#endif

} // namespace

HVersion::HVersion(const QString &fileName)
{
    const VersionInfo info(fileName);
    info.translation(&m_translation);
    const QString table =
        QString::asprintf("%04X%04X", m_translation >> 16, m_translation & 0xFFFF);
    for (int i = 0; i < ValueCount; ++i)
        m_values[i] = info.value(table, ValueNames[i]).left(MaxValueLength);
}

HVersion::~HVersion() = default;

QString HVersion::value(int index) const
{
    return index >= 0 && index < ValueCount ? m_values[index] : QString();
}
