#include "listfile.h"

#include "engine/entryname.h"

#include <QFile>
#include <QStringDecoder>

bool ListFile::read(const QString &path, ArchiveRequest::ListEncoding encoding,
                    QList<QByteArray> *entries, QString *error)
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
    if (encoding == ArchiveRequest::ListEncoding::Bytes)
        return parseBytes(bytes, entries, error);
    QStringDecoder decoder = encoding == ArchiveRequest::ListEncoding::Utf8
                                 ? QStringDecoder(QStringDecoder::Utf8)
                                 : QStringDecoder("Shift-JIS", QStringDecoder::Flag::Stateless);
    if (!decoder.isValid()) {
        *error = QStringLiteral("No Shift-JIS decoder is available for the list file");
        return false;
    }
    *entries = parse(decoder.decode(bytes));
    return true;
}

namespace {

// A line without its line end and one pair of enclosing quotes.
template <typename Text> Text unquoted(Text line)
{
    if (line.endsWith('\r'))
        line.chop(1);
    if (line.size() >= 2 && line.startsWith('"') && line.endsWith('"'))
        line = line.mid(1, line.size() - 2);
    return line;
}

} // namespace

QList<QByteArray> ListFile::parse(const QString &text)
{
    QList<QByteArray> entries;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        QString entry = unquoted(line);
        if (!entry.isEmpty())
            entries.append(entry.replace(QLatin1Char('\\'), QLatin1Char('/')).toUtf8());
    }
    return entries;
}

bool ListFile::parseBytes(const QByteArray &bytes, QList<QByteArray> *entries, QString *error)
{
    const QList<QByteArray> lines = bytes.split('\n');
    for (const QByteArray &line : lines) {
        const QByteArray entry = unquoted(line);
        if (entry.isEmpty())
            continue;
        QByteArray name;
        if (!EntryName::fromListBytes(entry, &name)) {
            *error =
                QStringLiteral("Malformed escape in the list file: ") + EntryName::display(entry);
            return false;
        }
        entries->append(name);
    }
    return true;
}
