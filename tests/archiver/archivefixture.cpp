/*
 * Builds the inputs of an archiver test inside one temporary directory: a source tree under src,
 * an output folder out and a list file. commandLine points the engine at them with backslash
 * paths. The constructor makes both folders, addFile and writeList fill them, and commandLine only
 * composes text from the paths. The static helpers make password options and test data, and the
 * random data depends only on its size.
 */
#include "archivefixture.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStringEncoder>

namespace {

QString native(QString path)
{
    return path.replace(QLatin1Char('/'), QLatin1Char('\\'));
}

} // namespace

ArchiveFixture::ArchiveFixture()
{
    // The results of mkpath are not kept; isValid reports only whether the temporary directory
    // exists.
    QDir().mkpath(source());
    QDir().mkpath(output());
}

bool ArchiveFixture::addFile(const QString &relative, const QByteArray &content)
{
    return writeFile(source() + QLatin1Char('/') + relative, content);
}

bool ArchiveFixture::addLargeTree()
{
    QFile large(source() + QStringLiteral("/large.bin"));
    // Resizing to kLargeSize - 4 and then writing the four bytes of "tail" at that offset makes
    // large.bin exactly kLargeSize bytes long; && stops at the first step that fails.
    return large.open(QIODevice::WriteOnly) && large.resize(kLargeSize - 4) &&
           large.seek(kLargeSize - 4) && large.write("tail") == 4 &&
           addFile(QStringLiteral("after.txt"), "after\n") &&
           writeList({QStringLiteral("large.bin"), QStringLiteral("after.txt")}, false);
}

QByteArray ArchiveFixture::content(const QString &relative) const
{
    return readFile(source() + QLatin1Char('/') + relative);
}

bool ArchiveFixture::writeList(const QStringList &entries, bool utf8) const
{
    QString text;
    for (const QString &entry : entries)
        text += QLatin1Char('"') + native(entry) + QLatin1String("\"\r\n");
    if (utf8)
        return writeFile(listPath(), text.toUtf8());
    // An entry with a character Shift-JIS cannot encode sets hasError, and then nothing is
    // written.
    QStringEncoder encoder("Shift-JIS");
    const QByteArray bytes = encoder.encode(text);
    return !encoder.hasError() && writeFile(listPath(), bytes);
}

QString ArchiveFixture::commandLine(const QString &kind, const QString &archive,
                                    const QString &options) const
{
    // The source folder is written with a trailing backslash inside its quotes, and the list file
    // follows an @.
    return QStringLiteral("a %1 \"%2\" -r- %3 \"%4\\\" @\"%5\"")
        .arg(kind, native(archive), options, native(source()), native(listPath()));
}

QStringList ArchiveFixture::outputFiles() const
{
    return QDir(output()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                    QDir::Name);
}

QString ArchiveFixture::passwordOption(const QString &password)
{
    // For example pw gives -ppw, while a b"c gives "-pa b""c" with the whole option in quotes.
    if (!password.contains(QLatin1Char(' ')) && !password.contains(QLatin1Char('"')))
        return QStringLiteral("-p") + password;
    QString doubled = password;
    doubled.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QStringLiteral("\"-p") + doubled + QLatin1Char('"');
}

QByteArray ArchiveFixture::randomBytes(qsizetype size)
{
    // fillRange writes whole quint32 words, so the buffer is rounded up to a multiple of four and
    // then cut back: 301 bytes fill 304, then drop 3.
    QByteArray bytes((size + 3) / 4 * 4, Qt::Uninitialized);
    // Seeding with the size makes the bytes repeat across runs, and two calls with the same size
    // give the same bytes.
    QRandomGenerator generator{quint32(size)};
    generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    bytes.truncate(size);
    return bytes;
}

QByteArray ArchiveFixture::text(int lines)
{
    QByteArray bytes;
    for (int i = 0; i < lines; ++i)
        bytes += "Line " + QByteArray::number(i) + " of the backup test data\n";
    return bytes;
}
