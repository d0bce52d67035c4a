// A backup of a file larger than 4 GiB (a sparse one), restored by
// `vaultwise --restore`: the whole entry comes back with the right bytes,
// while the restoring process stays within a bounded amount of memory. Takes
// a few minutes and writes 4 GiB; set VW_SKIP_LARGE_TESTS=1 to skip.

#include "archivefixture.h"
#include "sevenzip.h"
#include "sevenziplibrary.h"

#include <QFile>
#include <QProcess>
#include <QTest>
#include <sys/resource.h>

class LargeRestoreTest final : public QObject
{
    Q_OBJECT

private slots:
    void entryBeyondFourGigabytesComesBack_data();
    void entryBeyondFourGigabytesComesBack();
};

void LargeRestoreTest::entryBeyondFourGigabytesComesBack_data()
{
    QTest::addColumn<QString>("options");
    QTest::addColumn<QByteArray>("password");
    QTest::newRow("plain") << QString() << QByteArray();
    QTest::newRow("AES-256") << ArchiveFixture::passwordOption(QStringLiteral("big secret")) +
                                    QStringLiteral(" -mem=AES256")
                             << QByteArray("big secret");
}

void LargeRestoreTest::entryBeyondFourGigabytesComesBack()
{
    QFETCH(QString, options);
    QFETCH(QByteArray, password);
    if (qEnvironmentVariableIntValue("VW_SKIP_LARGE_TESTS") != 0)
        QSKIP("VW_SKIP_LARGE_TESTS is set");
    SevenZipLibrary library;
    QVERIFY2(library.isLoaded(), qPrintable(library.errorString()));
    ArchiveFixture fixture;
    const qint64 size = ArchiveFixture::kLargeSize;
    QVERIFY(fixture.addLargeTree());
    const QString archive = fixture.output() + QStringLiteral("/B.zip");
    QCOMPARE(library.run(fixture.commandLine(QStringLiteral("-tzip"), archive, options).toUtf8()),
             SEVENZIP_OK);
    QVERIFY(QFile::remove(fixture.source() + QStringLiteral("/large.bin")));

    const QString target = fixture.root() + QStringLiteral("/restored");
    QProcess restore;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    restore.setProcessEnvironment(env);
    QStringList arguments{QStringLiteral("--restore"), archive, QStringLiteral("--to"), target};
    if (!password.isEmpty())
        arguments << QStringLiteral("--password-stdin");
    restore.start(QStringLiteral(VW_BIN_DIR "/vaultwise"), arguments);
    QVERIFY(restore.waitForStarted());
    restore.write(password + '\n');
    restore.closeWriteChannel();
    QVERIFY(restore.waitForFinished(1200000));
    QCOMPARE(restore.exitStatus(), QProcess::NormalExit);
    QVERIFY2(restore.exitCode() == 0, restore.readAllStandardError().constData());

    // The restore is the only child this test waited for: its peak memory
    // stays far below the entry's size (the archive is streamed).
    struct rusage usage
    {
    };
    QCOMPARE(::getrusage(RUSAGE_CHILDREN, &usage), 0);
    const qint64 peakKiB = usage.ru_maxrss;
    qInfo("peak memory of the restore: %lld KiB", peakKiB);
    QVERIFY2(peakKiB < 256 * 1024, qPrintable(QStringLiteral("peak %1 KiB").arg(peakKiB)));

    QFile large(target + QStringLiteral("/large.bin"));
    QCOMPARE(large.size(), size);
    QVERIFY(large.open(QIODevice::ReadOnly));
    QVERIFY(large.seek(1 << 20));
    QCOMPARE(large.read(8), QByteArray(8, '\0'));
    QVERIFY(large.seek(size - 8));
    QCOMPARE(large.read(8), QByteArray("\0\0\0\0tail", 8));
    large.close();
    QFile after(target + QStringLiteral("/after.txt"));
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), QByteArray("after\n"));
    // The space is given back for the next row.
    QVERIFY(QFile::remove(target + QStringLiteral("/large.bin")));
}

QTEST_GUILESS_MAIN(LargeRestoreTest)
#include "tst_largerestore.moc"
