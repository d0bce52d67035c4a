#include "ui/libraryversions.h"

#include "engine/h7zip32.h"

#include <QStringList>

#if __has_include(<libdeflate.h>)
#include <libdeflate.h>
#endif
#if __has_include(<zlib.h>)
#include <zlib.h>
#endif

namespace {
// The engine's versions as named by the headers the program was built with,
// the same the archiver library is built with.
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
    v.archiver = archiverVersion();
    return v;
}

QString LibraryVersions::archiverVersion(const QString &fileName)
{
    const H7Zip32 binding(fileName);
    if (!binding.isLoaded())
        return QString();
    // The high byte is the major version, the low byte the rest in decimal.
    const unsigned short version = binding.version();
    return QString::asprintf("%d.%02d", version >> 8, version & 0xff);
}
