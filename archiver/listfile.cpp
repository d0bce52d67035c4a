#include "listfile.h"

#include "engine/entryname.h"

#include <QFile>
#include <QStringDecoder>

bool ListFile::read(const QString &path, ArchiveRequest::ListEncoding encoding, PathList *entries,
                    QString *error)
{
    entries->clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Cannot open the list file %1: %2").arg(path, file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *error = QStringLiteral("Cannot read the list file %1: %2").arg(path, file.errorString());
        return false;
    }
    return parse(bytes, encoding, entries, error);
}

namespace {

// A line without its line end and one pair of enclosing quotes.
QByteArrayView unquoted(QByteArrayView line)
{
    if (line.endsWith('\r'))
        line.chop(1);
    if (line.size() >= 2 && line.startsWith('"') && line.endsWith('"'))
        line = line.sliced(1, line.size() - 2);
    return line;
}

} // namespace

bool ListFile::parse(QByteArrayView bytes, ArchiveRequest::ListEncoding encoding, PathList *entries,
                     QString *error)
{
    const bool text = encoding != ArchiveRequest::ListEncoding::Bytes;
    QStringDecoder decoder;
    if (encoding == ArchiveRequest::ListEncoding::Utf8)
        decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    else if (text)
        decoder = QStringDecoder("Shift-JIS", QStringDecoder::Flag::Stateless);
    if (text && !decoder.isValid()) {
        *error = QStringLiteral("No Shift-JIS decoder is available for the list file");
        return false;
    }
    // A UTF-8 list may begin with a byte-order mark, which is no name.
    if (encoding == ArchiveRequest::ListEncoding::Utf8 && bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    // Each line holds a name and at least its line end: room for all at once.
    entries->reserve(bytes.size() + 1, bytes.count('\n') + 1);
    // One buffer for the names that need more than their bytes.
    QByteArray name;
    for (qsizetype start = 0; start < bytes.size();) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        const QByteArrayView entry = unquoted(bytes.sliced(start, end - start));
        start = end + 1;
        if (entry.isEmpty())
            continue;
        if (!text) {
            if (!EntryName::fromListBytes(QByteArray::fromRawData(entry.data(), entry.size()),
                                          &name)) {
                *error = QStringLiteral("Malformed escape in the list file: ") +
                         EntryName::display(entry.toByteArray());
                return false;
            }
        } else if (EntryName::isPrintableAscii(entry) ||
                   (encoding == ArchiveRequest::ListEncoding::Utf8 &&
                    EntryName::isUtf8(QByteArray::fromRawData(entry.data(), entry.size())))) {
            // The same bytes in the list's encoding and in UTF-8.
            name.resize(0);
            name.append(entry);
            name.replace('\\', '/');
        } else {
            decoder.resetState();
            QString decoded = decoder.decode(entry);
            // A byte the encoding does not define would become a stand-in
            // character, and the name another file's.
            if (decoder.hasError()) {
                *error = QStringLiteral("A name in the list file is not %1: %2")
                             .arg(encoding == ArchiveRequest::ListEncoding::Utf8
                                      ? QStringLiteral("UTF-8")
                                      : QStringLiteral("Shift-JIS"),
                                  EntryName::display(entry.toByteArray()));
                return false;
            }
            name = decoded.replace(QLatin1Char('\\'), QLatin1Char('/')).toUtf8();
        }
        entries->append(name);
    }
    return true;
}
