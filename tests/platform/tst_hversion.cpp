/*
 * Tests HVersion against prebuilt PE fixtures, the self-extractor the build produces, and paths
 * that are not PE files at all. Each row compares the translation and the full list of values read
 * by index, so any missing or unexpected field fails the row. Files without readable strings must
 * give ValueCount empty values and the translation 0x040904B0. truncatedFiles and damagedFiles
 * rewrite copies of the fixtures inside m_dir thousands of times. They require all-or-nothing
 * results and no value longer than 2047 characters.
 */
#include "platform/hversion.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {

// Built by fixtures/make_pe_fixtures.py.
QString fixture(const char *name)
{
    // VW_SOURCE_DIR is fixed at build time, so the path points into the source tree whatever the
    // working folder is; whether the file exists is not checked here.
    return QStringLiteral(VW_SOURCE_DIR "/tests/platform/fixtures/") + QLatin1String(name);
}

QStringList valuesOf(const HVersion &version)
{
    // Reading indices 0 to ValueCount - 1 in order gives a list that always has ValueCount
    // entries, so whole lists can be compared in one step.
    QStringList values;
    for (int i = 0; i < HVersion::ValueCount; ++i)
        values << version.value(i);
    return values;
}

// ValueCount default-constructed strings, the expectation for any file whose strings cannot be
// read.
const QStringList NoValues = QStringList(QList<QString>(HVersion::ValueCount));

QStringList englishValues()
{
    // Entries follow HVersion's index order. The last one expects the fixture's longer text cut to
    // exactly 2047 characters, the same ceiling damagedFiles checks.
    return {QStringLiteral("Halvorn Test Works"),
            QStringLiteral("Version fixture library"),
            QStringLiteral("1.2.3.4"),
            QStringLiteral("version32"),
            QStringLiteral("Copyright (C) 2026 Halvorn"),
            QStringLiteral("Vaultwise(TM)"),
            QStringLiteral("version32.dll"),
            QStringLiteral("Vaultwise Fixtures"),
            QStringLiteral("1.2"),
            QString(2047, u'x')};
}

QStringList japaneseValues()
{
    // Starting from NoValues means every index not set below must read back empty.
    QStringList values = NoValues;
    values[HVersion::CompanyName] = QString::fromUtf8("ハルヴォルン株式会社");
    values[HVersion::FileDescription] = QString::fromUtf8("日本語のテスト");
    values[HVersion::FileVersion] = QStringLiteral("2.0.3.0");
    values[HVersion::ProductName] = QString::fromUtf8("ボールトワイズ");
    return values;
}

QStringList onlyFileVersion(const char *version)
{
    QStringList values = NoValues;
    values[HVersion::FileVersion] = QLatin1String(version);
    return values;
}

// The version resource the build gives the Windows self-extractor.
QStringList selfExtractorValues()
{
    QStringList values = NoValues;
    values[HVersion::CompanyName] = QStringLiteral("Halvorn");
    values[HVersion::FileDescription] = QStringLiteral("Vaultwise self-extracting archive");
    // FileVersion is the project version with ".0" appended, while ProductVersion uses it as is;
    // both come from VW_PROJECT_VERSION, so the row follows the build.
    values[HVersion::FileVersion] = QStringLiteral(VW_PROJECT_VERSION ".0");
    values[HVersion::InternalName] = QStringLiteral("7z.sfx");
    values[HVersion::LegalCopyright] = QStringLiteral("Copyright (C) Halvorn");
    values[HVersion::OriginalFilename] = QStringLiteral("7z.sfx");
    values[HVersion::ProductName] = QStringLiteral("Vaultwise");
    values[HVersion::ProductVersion] = QStringLiteral(VW_PROJECT_VERSION);
    return values;
}

// Writes `bytes` over the start of `path` and sets its size. Thousands of
// cases are written; truncating a file each time is slow on file systems that
// discard freed blocks, so callers only let a file grow or keep its size.
bool overwrite(const QString &path, const QByteArray &bytes)
{
    // ReadWrite keeps the existing bytes, so nothing is truncated on open. The && chain stops at
    // the first failing step and reaches resize only after a complete write.
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.write(bytes) == bytes.size() &&
           file.resize(bytes.size());
}

// damagedFiles picks among these by round % 3, so the number of entries here and that modulus must
// stay equal.
const char *const VersionFixtures[] = {"version32.dll", "version64ja.exe", "notranslation.dll"};

} // namespace

class TestHVersion final : public QObject
{
    Q_OBJECT

private slots:
    void values_data();
    void values();
    void otherFiles_data();
    void otherFiles();
    void valueIndexOutOfRange();
    void truncatedFiles();
    void damagedFiles();

private:
    // Shared by all test functions: it supplies the missing path and the folder row, and it is
    // where the cut and damaged copies are rewritten.
    QTemporaryDir m_dir;
};

void TestHVersion::values_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<quint32>("translation");
    QTest::addColumn<QStringList>("values");

    QTest::newRow("PE32, 0409/04B0, long comment cut")
        << fixture("version32.dll") << quint32(0x040904B0) << englishValues();
    QTest::newRow("PE32+, first translation 0411/04B0")
        << fixture("version64ja.exe") << quint32(0x041104B0) << japaneseValues();
    // Without a translation list the reader falls back to 0x040904B0 and still finds FileVersion
    // under it.
    QTest::newRow("no translation reads 040904B0")
        << fixture("notranslation.dll") << quint32(0x040904B0) << onlyFileVersion("5.6");
    // The first listed translation is reported even though no string table exists for it, so every
    // value is empty.
    QTest::newRow("first translation has no table")
        << fixture("missingtable.dll") << quint32(0x040704E4) << NoValues;
    QTest::newRow("no resources") << fixture("noresources.exe") << quint32(0x040904B0) << NoValues;
    // Reads the binary from the build output folder, so this row needs the self-extractor built
    // first.
    QTest::newRow("the Windows self-extractor 7z.sfx")
        << QStringLiteral(VW_BIN_DIR "/7z.sfx") << quint32(0x040904B0) << selfExtractorValues();
}

void TestHVersion::values()
{
    QFETCH(QString, file);
    QFETCH(quint32, translation);
    QFETCH(QStringList, values);

    const HVersion version(file);
    QCOMPARE(version.translation(), translation);
    QCOMPARE(valuesOf(version), values);
}

void TestHVersion::otherFiles_data()
{
    QTest::addColumn<QString>("file");

    QTest::newRow("missing") << m_dir.filePath(QStringLiteral("missing.dll"));
    QTest::newRow("folder") << m_dir.path();
    QTest::newRow("text") << fixture("make_pe_fixtures.py");
    // The test's own executable, a real program that has no PE resources.
    QTest::newRow("ELF program") << QCoreApplication::applicationFilePath();
    // /dev/zero never ends, so this row finishes only if the reader bounds how much it reads.
    QTest::newRow("device") << QStringLiteral("/dev/zero");
}

void TestHVersion::otherFiles()
{
    QFETCH(QString, file);

    const HVersion version(file);
    QCOMPARE(valuesOf(version), NoValues);
    // The fallback translation is reported even when nothing could be read.
    QCOMPARE(version.translation(), quint32(0x040904B0));
}

void TestHVersion::valueIndexOutOfRange()
{
    const HVersion version(fixture("version32.dll"));
    QCOMPARE(version.value(HVersion::FileVersion), QStringLiteral("1.2.3.4"));
    // Indices outside 0 to ValueCount - 1 read as empty instead of failing.
    QVERIFY(version.value(-1).isEmpty());
    QVERIFY(version.value(HVersion::ValueCount).isEmpty());
}

// A file cut anywhere gives either every value or none.
void TestHVersion::truncatedFiles()
{
    for (const char *name : VersionFixtures) {
        const QString path = m_dir.filePath(QStringLiteral("cut-") + QLatin1String(name));
        const QByteArray full = readFile(fixture(name));
        QVERIFY(!full.isEmpty());
        // The expectation comes from the intact fixture, so this test needs no copy of the
        // values_data lists.
        const QStringList expected = valuesOf(HVersion(fixture(name)));
        // Sizes run from 0 up to one byte short of the whole file and grow each time; a 4096-byte
        // fixture gives 4096 cases.
        for (qsizetype size = 0; size < full.size(); ++size) {
            QVERIFY(overwrite(path, full.left(size)));
            const QStringList values = valuesOf(HVersion(path));
            // A partial read, with some fields present and others empty, fails with the fixture
            // name and the cut size.
            if (values != NoValues && values != expected)
                QFAIL(qPrintable(QStringLiteral("%1 cut to %2 bytes").arg(name).arg(size)));
        }
    }
}

// Random damage to headers, directories and version blocks: the reader must
// stay inside what it read (the sanitizer build checks that) and keep its
// limits.
void TestHVersion::damagedFiles()
{
    // The fixed seed 1041 makes every run apply the same damage, so a failure repeats.
    QRandomGenerator random(1041);
    for (int round = 0; round < 10000; ++round) {
        const char *name = VersionFixtures[round % 3];
        const QString path = m_dir.filePath(QStringLiteral("damaged-") + QLatin1String(name));
        QByteArray bytes = readFile(fixture(name));
        // bounded(6) gives 0 to 5, so each round makes 1 to 6 changes.
        for (int n = 1 + random.bounded(6); n > 0; --n) {
            // at is at most size - 5. The aligned offset at & ~3 is never above at, so a 4-byte
            // write there ends inside the buffer.
            const qsizetype at = random.bounded(int(bytes.size()) - 4);
            // Writes either one random byte, or a random little-endian 32-bit word at a 4-aligned
            // offset, so aligned header fields receive whole new values.
            if (random.bounded(2))
                bytes[at] = char(random.bounded(256));
            else
                qToLittleEndian(random.generate(), bytes.data() + (at & ~3));
        }
        // The damaged copy keeps the fixture's size, so overwrite never has to shrink it.
        QVERIFY(overwrite(path, bytes));
        for (const QString &value : valuesOf(HVersion(path)))
            QVERIFY(value.size() <= 2047);
    }
}

QTEST_GUILESS_MAIN(TestHVersion)
#include "tst_hversion.moc"
