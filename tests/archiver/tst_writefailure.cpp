// The ZIP writer and the archive file meeting a write that fails, at every
// place of the archive: a local header, entry data, the central directory,
// the end record. The failure comes back as a result whose text names the
// cause, never as success, and no archive is left under its final name (nor
// its temporary file).

#include "archivecheck.h"
#include "archivefixture.h"
#include "archivejob.h"
#include "archiveoutput.h"
#include "faildevice.h"
#include "filesizelimit.h"
#include "sevenzip.h"
#include "targetfile.h"
#include "testsupport.h"
#include "zipwriter.h"

#include <QDir>
#include <QTest>
#include <QtEndian>
#include <limits>
#include <memory>
#include <zlib.h>

namespace {

// The places of an archive where a write may fail, found in a complete
// archive of the same entries.
enum class Point
{
    // Inside a self-extractor module written in front of the archive.
    Module,
    FirstLocalHeader,
    FirstData,
    SecondLocalHeader,
    // Far into the large entry, whose data reaches the device in full
    // buffers rather than gathered.
    LargeData,
    CentralDirectory,
    EndRecord,
    LastByte
};

const QList<QPair<const char *, Point>> kPoints{{"first local header", Point::FirstLocalHeader},
                                                {"first entry's data", Point::FirstData},
                                                {"second local header", Point::SecondLocalHeader},
                                                {"large entry's data", Point::LargeData},
                                                {"central directory", Point::CentralDirectory},
                                                {"end record", Point::EndRecord},
                                                {"last byte", Point::LastByte}};

quint32 le(const QByteArray &bytes, qint64 at, int size)
{
    return size == 2 ? qFromLittleEndian<quint16>(bytes.constData() + at)
                     : qFromLittleEndian<quint32>(bytes.constData() + at);
}

// The offset in `archive` (a complete archive of two entries) at which a
// write fails at `point`: the room the device gets.
qint64 roomFor(const QByteArray &archive, Point point)
{
    constexpr int kEndSize = 22;
    const qint64 end = archive.size() - kEndSize;
    const qint64 directory = le(archive, end + 16, 4);
    // The second entry of the directory records where its local header is.
    const qint64 firstRecordSize = 46 + le(archive, directory + 28, 2) +
                                   le(archive, directory + 30, 2) + le(archive, directory + 32, 2);
    const qint64 first = le(archive, directory + 42, 4);
    const qint64 second = le(archive, directory + firstRecordSize + 42, 4);
    const auto dataOf = [&archive](qint64 header) {
        return header + 30 + le(archive, header + 26, 2) + le(archive, header + 28, 2);
    };
    switch (point) {
    case Point::Module:
        return first / 2;
    case Point::FirstLocalHeader:
        return first + 10;
    case Point::FirstData:
        return dataOf(first) + 5;
    case Point::SecondLocalHeader:
        return second + 20;
    case Point::LargeData:
        return dataOf(second) + 200000;
    case Point::CentralDirectory:
        return directory + 30;
    case Point::EndRecord:
        return end + 10;
    case Point::LastByte:
        break;
    }
    return archive.size() - 1;
}

struct Sample
{
    QByteArray name;
    QByteArray data;
};

// A small text and a file of incompressible bytes, large enough that the
// writer hands its data on in full buffers.
const QList<Sample> &samples()
{
    static const QList<Sample> files{{"notes/a.txt", ArchiveFixture::text(20)},
                                     {"big.bin", ArchiveFixture::randomBytes(400000)}};
    return files;
}

// Writes the sample entries through `device` in the order ArchiveJob does,
// through an ArchiveOutput (which gathers small writes) when `gathered`,
// encrypted when a password is given. The error text; empty when everything
// reported success.
QString writeSample(QIODevice *device, bool gathered, const QByteArray &password,
                    ZipWriter::Encryption encryption)
{
    std::unique_ptr<ArchiveOutput> output;
    if (gathered)
        output = std::make_unique<ArchiveOutput>(device);
    ZipWriter writer(gathered ? output.get() : device);
    if (!writer.open(password, encryption))
        return writer.errorString();
    for (const Sample &sample : samples()) {
        EntryHeader header;
        header.file.name = sample.name;
        header.file.size = sample.data.size();
        header.file.modified = 1700000000;
        header.file.mode = 0100644;
        header.crcKnown = true;
        header.crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(sample.data.constData()),
                                   uInt(sample.data.size())));
        if (!writer.beginEntry(header) ||
            !writer.write(sample.data.constData(), sample.data.size()) ||
            !writer.endEntry(sample.data.size(), header.crc))
            return writer.errorString();
    }
    if (!writer.close())
        return writer.errorString();
    if (output && !output->flush())
        return QStringLiteral("Cannot write the archive: ") + output->errorString();
    return QString();
}

} // namespace

Q_DECLARE_METATYPE(Point)
Q_DECLARE_METATYPE(ZipWriter::Encryption)

class TestWriteFailure final : public QObject
{
    Q_OBJECT

private slots:
    void writerReportsTheDevicesFailure_data();
    void writerReportsTheDevicesFailure();
    void jobLeavesNoArchive_data();
    void jobLeavesNoArchive();
    void targetFileRemovesWhatFailed();

private:
    ArchiveRequest request(const ArchiveFixture &fixture, const QString &archive,
                           bool selfExtracting) const;
};

void TestWriteFailure::writerReportsTheDevicesFailure_data()
{
    QTest::addColumn<bool>("gathered");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<ZipWriter::Encryption>("encryption");
    QTest::addColumn<Point>("point");
    struct Kind
    {
        const char *name;
        QByteArray password;
        ZipWriter::Encryption encryption;
    };
    const QList<Kind> kinds{{"plain", QByteArray(), ZipWriter::Encryption::ZipCrypto},
                            {"ZipCrypto", "se cret", ZipWriter::Encryption::ZipCrypto},
                            {"AES", "se cret", ZipWriter::Encryption::Aes256}};
    for (const bool gathered : {false, true}) {
        for (const Kind &kind : kinds) {
            for (const auto &point : kPoints) {
                QTest::addRow("%s, %s, %s", gathered ? "gathered" : "direct", kind.name,
                              point.first)
                    << gathered << kind.password << kind.encryption << point.second;
            }
        }
    }
}

void TestWriteFailure::writerReportsTheDevicesFailure()
{
    QFETCH(bool, gathered);
    QFETCH(QByteArray, password);
    QFETCH(ZipWriter::Encryption, encryption);
    QFETCH(Point, point);
    FailDevice complete(std::numeric_limits<qint64>::max());
    QCOMPARE(writeSample(&complete, gathered, password, encryption), QString());
    QCOMPARE(complete.failures(), 0);
    const qint64 room = roomFor(complete.data(), point);
    QVERIFY(room > 0 && room < complete.size());

    FailDevice full(room);
    const QString error = writeSample(&full, gathered, password, encryption);
    QVERIFY(full.failures() > 0);
    QVERIFY2(!error.isEmpty(), "a failed write was reported as success");
    QVERIFY2(error.contains(QLatin1String(FailDevice::kReason)), qPrintable(error));
    QVERIFY2(error.startsWith(QLatin1String("Cannot ")), qPrintable(error));
}

ArchiveRequest TestWriteFailure::request(const ArchiveFixture &fixture, const QString &archive,
                                         bool selfExtracting) const
{
    ArchiveRequest request;
    request.command = ArchiveRequest::Command::Add;
    request.archivePath = archive;
    request.baseFolder = fixture.source() + QLatin1Char('/');
    request.listFile = fixture.listPath();
    request.selfExtracting = selfExtracting;
    request.sfxModule = QStringLiteral("7zlinux.sfx");
    return request;
}

void TestWriteFailure::jobLeavesNoArchive_data()
{
    QTest::addColumn<bool>("selfExtracting");
    QTest::addColumn<Point>("point");
    for (const bool selfExtracting : {false, true}) {
        if (selfExtracting)
            QTest::newRow("self-extracting, module") << true << Point::Module;
        for (const auto &point : kPoints) {
            QTest::addRow("%s, %s", selfExtracting ? "self-extracting" : "ZIP", point.first)
                << selfExtracting << point.second;
        }
    }
}

// The whole "a" command on a real file whose size is limited: the archive
// under construction fails wherever the limit falls, and the run ends with
// the write error, its reason, and an empty target folder. A self-extracting
// archive starts with the Linux module, which may meet the limit too.
void TestWriteFailure::jobLeavesNoArchive()
{
    QFETCH(bool, selfExtracting);
    QFETCH(Point, point);
    ArchiveFixture fixture;
    QStringList names;
    for (const Sample &sample : samples()) {
        QVERIFY(fixture.addFile(QString::fromUtf8(sample.name), sample.data));
        names << QString::fromUtf8(sample.name);
    }
    QVERIFY(fixture.writeList(names, false));
    const QString archive = fixture.output() + QStringLiteral("/B.zip");
    const QString moduleFolder = QStringLiteral(VW_BIN_DIR);
    ArchiveJob reference(request(fixture, archive, selfExtracting), moduleFolder);
    reference.run();
    QCOMPARE(reference.code(), SEVENZIP_OK);
    QCOMPARE(ArchiveCheck::testAll(archive), QString());
    const qint64 room = roomFor(readFile(archive), point);
    QVERIFY(QFile::remove(archive));

    ArchiveJob job(request(fixture, archive, selfExtracting), moduleFolder);
    {
        FileSizeLimit limit(room);
        QVERIFY(limit.isValid());
        job.run();
    }
    const QString report = job.report().text();
    QCOMPARE(job.code(), SEVENZIP_ERROR_CANNOT_WRITE);
    QVERIFY2(report.contains(QLatin1String(FileSizeLimit::kReason)), qPrintable(report));
    QCOMPARE(fixture.outputFiles(), QStringList());
}

void TestWriteFailure::targetFileRemovesWhatFailed()
{
    ArchiveFixture fixture;
    const QString archive = fixture.output() + QStringLiteral("/B.zip");
    const QByteArray data = ArchiveFixture::randomBytes(100000);
    {
        TargetFile target(archive);
        QString error;
        QVERIFY2(target.create(false, &error), qPrintable(error));
        QCOMPARE(fixture.outputFiles().size(), 1);
        {
            FileSizeLimit limit(4096);
            QVERIFY(limit.isValid());
            // The part below the limit is written; the write as a whole fails
            // with the system's reason, not as a short write without one.
            QCOMPARE(target.device()->write(data), qint64(-1));
        }
        QVERIFY2(target.device()->errorString().contains(QLatin1String(FileSizeLimit::kReason)),
                 qPrintable(target.device()->errorString()));
    }
    QCOMPARE(fixture.outputFiles(), QStringList());
}

QTEST_GUILESS_MAIN(TestWriteFailure)
#include "tst_writefailure.moc"
