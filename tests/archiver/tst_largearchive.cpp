// An entry larger than 4 GiB (a sparse file) needs Zip64 fields, which every
// reader (ours, through the "t" command, too) must accept. Takes about a minute; set
// VW_SKIP_LARGE_TESTS=1 to skip.

#include "archivecheck.h"
#include "archivefixture.h"
#include "sevenzip.h"
#include "sevenziplibrary.h"

#include <QTest>

class LargeArchiveTest final : public QObject
{
    Q_OBJECT

private slots:
    void entryBeyondFourGigabytes_data();
    void entryBeyondFourGigabytes();
};

void LargeArchiveTest::entryBeyondFourGigabytes_data()
{
    QTest::addColumn<QString>("method");
    QTest::newRow("ZipCrypto") << QStringLiteral("ZipCrypto");
    QTest::newRow("AES-256") << QStringLiteral("AES256");
}

void LargeArchiveTest::entryBeyondFourGigabytes()
{
    QFETCH(QString, method);
    // Any nonzero integer skips the test; a non-numeric value reads as zero and does not.
    if (qEnvironmentVariableIntValue("VW_SKIP_LARGE_TESTS") != 0)
        QSKIP("VW_SKIP_LARGE_TESTS is set");
    SevenZipLibrary library;
    // The library is loaded at run time, and its error string explains a failed load.
    QVERIFY2(library.isLoaded(), qPrintable(library.errorString()));
    ArchiveFixture fixture;
    const qint64 size = ArchiveFixture::kLargeSize;
    QVERIFY(fixture.addLargeTree());
    const QString archive = fixture.output() + QStringLiteral("/B.zip");
    const QString password = QStringLiteral("big secret");
    // The archive is built through the same command-line form the parser accepts, with the row's
    // encryption method.
    QCOMPARE(library.run(fixture
                             .commandLine(QStringLiteral("-tzip"), archive,
                                          ArchiveFixture::passwordOption(password) +
                                              QStringLiteral(" -mem=") + method)
                             .toUtf8()),
             SEVENZIP_OK);

    // Info-ZIP unzip cannot read AES.
    const bool aes = method == QLatin1String("AES256");
    // An empty string means every check passed; otherwise the text is the failure message.
    const QString failure = aes ? ArchiveCheck::testWithoutUnzip(archive, password)
                                : ArchiveCheck::testAll(archive, password);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const QString listing = ArchiveCheck::technicalListing(archive, password);
    // The full size and the Zip64 mark show the entry's sizes were not cut to 32 bits.
    QVERIFY2(listing.contains(QStringLiteral("Size = %1").arg(size)), qPrintable(listing));
    QVERIFY2(listing.contains(QStringLiteral("Zip64")), qPrintable(listing));
    // AES-256 must appear only for the AES row, so ZipCrypto is not silently upgraded and AES is
    // not dropped.
    QCOMPARE(listing.contains(QStringLiteral("AES-256")), aes);
    QVERIFY(!listing.contains(QStringLiteral("Warning")));

    // Our own reader follows the Zip64 fields through the whole entry.
    QString report;
    QCOMPARE(library.run(QStringLiteral("t \"%1\" %2")
                             .arg(archive, ArchiveFixture::passwordOption(password))
                             .toUtf8(),
                         &report),
             SEVENZIP_OK);
    // There are two files: the large entry of size bytes and one more holding the remaining 6.
    QVERIFY2(report.contains(QStringLiteral("Files: 2, bytes: %1").arg(size + 6)),
             qPrintable(report));
}

QTEST_GUILESS_MAIN(LargeArchiveTest)
#include "tst_largearchive.moc"
