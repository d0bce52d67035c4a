#include "listfile.h"

#include <QFile>
#include <QStringDecoder>

bool ListFile::read(const QString &path, bool utf8, QStringList *entries, QString *error)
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
    QStringDecoder decoder = utf8 ? QStringDecoder(QStringDecoder::Utf8)
                                  : QStringDecoder("Shift-JIS", QStringDecoder::Flag::Stateless);
    if (!decoder.isValid()) {
        *error = QStringLiteral("No Shift-JIS decoder is available for the list file");
        return false;
    }
    *entries = parse(decoder.decode(bytes));
    return true;
}

QStringList ListFile::parse(const QString &text)
{
    QStringList entries;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.size() >= 2 && line.startsWith(QLatin1Char('"')) &&
            line.endsWith(QLatin1Char('"')))
            line = line.mid(1, line.size() - 2);
        if (line.isEmpty())
            continue;
        entries.append(line.replace(QLatin1Char('\\'), QLatin1Char('/')));
    }
    return entries;
}
