// Writes the seed archives of the reader's fuzzer into the folder named on
// the command line, with this archiver library: plain, ZipCrypto,
// self-extracting (plain and encrypted, password "pw"), and one with Zip64
// records (zip -fz, since this library writes Zip64 only past 4 GiB). Small,
// so that the fuzzer mutates quickly.

#include "archivefixture.h"
#include "externaltool.h"
#include "sevenzip.h"
#include "sevenziplibrary.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

namespace {

struct Seed
{
    const char *name;
    const char *kind;
    const char *options;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 64;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    SevenZipLibrary library;
    ArchiveFixture fixture;
    if (!library.isLoaded() || !fixture.isValid() ||
        !fixture.addFile(QStringLiteral("a.txt"), QByteArray(600, 'a') + "end\n") ||
        !fixture.addFile(QStringLiteral("sub/r.bin"), ArchiveFixture::randomBytes(300)) ||
        !fixture.addFile(QStringLiteral("empty"), QByteArray()) ||
        !fixture.writeList(
            {QStringLiteral("a.txt"), QStringLiteral("sub/r.bin"), QStringLiteral("empty")},
            true)) {
        std::fprintf(stderr, "cannot prepare the seeds\n");
        return 1;
    }
    const Seed seeds[] = {{"plain.zip", "-tzip", ""},
                          {"zipcrypto.zip", "-tzip", "-ppw -mem=ZipCrypto"},
                          {"selfextracting.exe", "-sfx7z.sfx", ""},
                          {"selfextracting-zipcrypto.exe", "-sfx7z.sfx", "-ppw"}};
    for (const Seed &seed : seeds) {
        const QString archive = folder + QLatin1Char('/') + QLatin1String(seed.name);
        const QString command =
            fixture.commandLine(QLatin1String(seed.kind), archive, QLatin1String(seed.options)) +
            QStringLiteral(" -scsUTF-8");
        if (library.run(command.toUtf8()) != SEVENZIP_OK) {
            std::fprintf(stderr, "cannot write %s\n", seed.name);
            return 1;
        }
    }
    const ExternalTool::Result zip64 = ExternalTool::run(
        QStringLiteral("zip"),
        {QStringLiteral("-qr"), QStringLiteral("-fz"), folder + QStringLiteral("/zip64.zip"),
         QStringLiteral("a.txt"), QStringLiteral("sub")},
        QByteArray(), fixture.source());
    if (zip64.exitCode != 0) {
        std::fprintf(stderr, "zip -fz failed: %s\n", zip64.output.constData());
        return 1;
    }
    return 0;
}
