#include "ui/libraryversions.h"

#include <QCoreApplication>
#include <QLibrary>

#if __has_include(<libdeflate.h>)
#include <libdeflate.h>
#endif
#if __has_include(<zlib.h>)
#include <zlib.h>
#endif

namespace {
const QString kArchiverName = QStringLiteral("7-zip32");

// The engine's versions as the headers the program was built with name them.
QString engineVersion()
{
    QStringList parts;
#ifdef LIBDEFLATE_VERSION_STRING
    parts << QStringLiteral("libdeflate " LIBDEFLATE_VERSION_STRING);
#endif
#ifdef ZLIB_VERSION
    parts << QStringLiteral("zlib " ZLIB_VERSION);
#endif
    return parts.isEmpty() ? QString() : parts.join(QStringLiteral(", "));
}
} // namespace

LibraryVersions LibraryVersions::current()
{
    LibraryVersions v;
    v.toolkit = QString::fromLatin1(qVersion());
    v.engine = engineVersion();
    // Beside the program first, then wherever the system finds it.
    v.archiver =
        archiverVersion(QCoreApplication::applicationDirPath() + QLatin1Char('/') + kArchiverName);
    if (v.archiver.isNull())
        v.archiver = archiverVersion(kArchiverName);
    return v;
}

QString LibraryVersions::archiverVersion(const QString &library)
{
    QLibrary lib(library);
    if (!lib.load())
        return QString();
    using GetVersion = unsigned short (*)();
    const auto getVersion = reinterpret_cast<GetVersion>(lib.resolve("SevenZipGetVersion"));
    // The entry answers the version times 100: 203 is "2.03".
    const QString version =
        getVersion ? QString::asprintf("%d.%02d", getVersion() / 100, getVersion() % 100)
                   : QLatin1String("");
    lib.unload();
    return version;
}
