/*
 * Tests the path helpers of LinuxPlatform, the drive-letter helpers of Platform, and the mapping
 * of a working folder to a drive letter. Drive indices run from 0 for A to 25 for Z, and a set of
 * letters in use is a bit mask with bit i for index i. splitPath and makePath move between a whole
 * path and its drive, directory, file name and extension, turning backslashes into slashes.
 * Mapping gives a folder a root named after its letter: a symbolic link below drivesFolder().
 * Every test that maps undoes its mappings, so later tests sharing m_home start with all letters
 * free.
 */
#include "platform/linuxplatform.h"
#include "testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

class TestPlatform : public QObject
{
    Q_OBJECT
private slots:
    void splitPath_data();
    void splitPath();
    void makePath_data();
    void makePath();
    void highestFreeDrive_data();
    void highestFreeDrive();
    void defineHighestFreeDrive_data();
    void defineHighestFreeDrive();
    void driveName_data();
    void driveName();
    void dataFolderIsCreated();
    void workingDriveReachesFolder();
    void workingDrivesAreHighestFreeAndDistinct();
    void allDrivesInUse();
    void unmapRemovesOnlyOwnLink();
    void drivesFolderIsPrivate();

private:
    // One TestHome serves all test functions of this object, so a link left behind by one test
    // would make later mappings pick lower letters.
    TestHome m_home;
};

void TestPlatform::splitPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("drive");
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("extension");
    // The directory keeps its leading and trailing separators. The extension, dot included, is the
    // text from the last dot of the last component.
    QTest::newRow("backup name") << "D:/Backup/Backup20261206-07.zip"
                                 << "D:"
                                 << "/Backup/"
                                 << "Backup20261206-07"
                                 << ".zip";
    // A dot in a folder name is not an extension, so "c" has none.
    QTest::newRow("dot in folder") << "C:/a.b/c"
                                   << "C:"
                                   << "/a.b/"
                                   << "c"
                                   << "";
    QTest::newRow("backslashes") << "C:\\x\\y\\z.txt"
                                 << "C:"
                                 << "/x/y/"
                                 << "z"
                                 << ".txt";
    // Only the last dot splits, so "a.tar.gz" gives the name "a.tar" and the extension ".gz".
    QTest::newRow("mixed separators") << "/home/u\\docs/a.tar.gz"
                                      << ""
                                      << "/home/u/docs/"
                                      << "a.tar"
                                      << ".gz";
    QTest::newRow("unix absolute") << "/home/u/p.vwp"
                                   << ""
                                   << "/home/u/"
                                   << "p"
                                   << ".vwp";
    QTest::newRow("bare name") << "name"
                               << ""
                               << ""
                               << "name"
                               << "";
    // A name whose only dot is its first character is all extension, with an empty file name.
    QTest::newRow("bare extension") << ".bashrc"
                                    << ""
                                    << ""
                                    << ""
                                    << ".bashrc";
    // A trailing separator leaves the file name and extension empty.
    QTest::newRow("trailing separator") << "C:/dir/"
                                        << "C:"
                                        << "/dir/"
                                        << ""
                                        << "";
    QTest::newRow("drive only") << "C:"
                                << "C:"
                                << ""
                                << ""
                                << "";
    // A drive letter with no separator after it still counts as the drive, and the rest is the
    // file.
    QTest::newRow("drive relative") << "C:file.txt"
                                    << "C:"
                                    << ""
                                    << "file"
                                    << ".txt";
    // Only a letter before the colon makes a drive; "1:" stays part of the directory.
    QTest::newRow("colon not after letter") << "1:/a"
                                            << ""
                                            << "1:/"
                                            << "a"
                                            << "";
    QTest::newRow("empty") << ""
                           << ""
                           << ""
                           << ""
                           << "";
    // A trailing dot gives the extension "." and leaves the name without it.
    QTest::newRow("trailing dot") << "a/b."
                                  << ""
                                  << "a/"
                                  << "b"
                                  << ".";
}

void TestPlatform::splitPath()
{
    QFETCH(QString, path);
    LinuxPlatform platform;
    QString drive, directory, fileName, extension;
    platform.splitPath(path, &drive, &directory, &fileName, &extension);
    QTEST(drive, "drive");
    QTEST(directory, "directory");
    QTEST(fileName, "fileName");
    QTEST(extension, "extension");
    // Parts not asked for are skipped.
    QString only;
    platform.splitPath(path, nullptr, nullptr, nullptr, &only);
    QTEST(only, "extension");
}

void TestPlatform::makePath_data()
{
    QTest::addColumn<QString>("drive");
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("expected");
    // A drive-shaped directory is used as given, with a slash before the file name.
    QTest::newRow("folder with drive") << ""
                                       << "D:/Backup"
                                       << "Backup20261206-07"
                                       << ".zip"
                                       << "D:/Backup/Backup20261206-07.zip";
    // No second separator is added when the directory already ends in one.
    QTest::newRow("separator not doubled") << ""
                                           << "D:/Backup/"
                                           << "a"
                                           << ".zip"
                                           << "D:/Backup/a.zip";
    // An extension without a dot gets one inserted.
    QTest::newRow("dot inserted") << ""
                                  << "/tmp"
                                  << "a"
                                  << "zip"
                                  << "/tmp/a.zip";
    QTest::newRow("backslashes returned as slashes") << ""
                                                     << "C:\\a\\b"
                                                     << "c"
                                                     << ""
                                                     << "C:/a/b/c";
    // A drive with no directory is joined to the name without a separator, giving the
    // drive-relative form.
    QTest::newRow("drive letter only") << "Y:"
                                       << ""
                                       << "ziplist.lst"
                                       << ""
                                       << "Y:ziplist.lst";
    // A bare letter gets its colon, and the backslash directory comes back with forward slashes.
    QTest::newRow("drive with folder") << "Y"
                                       << "\\work"
                                       << "f"
                                       << ".txt"
                                       << "Y:/work/f.txt";
    // The same "Y:" given as directory rather than drive gets a slash before the name, unlike the
    // drive-only row.
    QTest::newRow("drive-named folder") << ""
                                        << "Y:"
                                        << "ziplist.lst"
                                        << ""
                                        << "Y:/ziplist.lst";
    QTest::newRow("no parts") << ""
                              << ""
                              << ""
                              << ""
                              << "";
    // With an empty extension the file name is used as given, dot and all.
    QTest::newRow("name with extension kept") << ""
                                              << "/t"
                                              << "Vaultwise.ini"
                                              << ""
                                              << "/t/Vaultwise.ini";
}

void TestPlatform::makePath()
{
    QFETCH(QString, drive);
    QFETCH(QString, directory);
    QFETCH(QString, fileName);
    QFETCH(QString, extension);
    LinuxPlatform platform;
    QTEST(platform.makePath(drive, directory, fileName, extension), "expected");
}

void TestPlatform::highestFreeDrive_data()
{
    QTest::addColumn<quint32>("inUse");
    QTest::addColumn<int>("candidate");
    QTest::addColumn<int>("expected");
    // Masks holding the bit of each named letter, e.g. z = 1 << 25.
    const quint32 a = 1u << 0, c = 1u << 2, d = 1u << 3, y = 1u << 24, z = 1u << 25;
    // The search starts at candidate and walks down to the first index whose bit is clear, so with
    // nothing in use the candidate itself comes back.
    QTest::newRow("none in use") << 0u << 25 << 25;
    QTest::newRow("A C D Z in use") << (a | c | d | z) << 25 << 24;
    QTest::newRow("Y Z in use") << (y | z) << 25 << 23;
    // 0x3ffffff sets bits 0 to 25, all 26 letters, so nothing is free.
    QTest::newRow("all in use") << 0x3ffffffu << 25 << -1;
    QTest::newRow("only A free") << (0x3ffffffu & ~a) << 25 << 0;
    // The search never looks above candidate: starting at 23 after 25 failed gives 23, although 24
    // is free too.
    QTest::newRow("retry below a failed letter") << z << 23 << 23;
    // A negative candidate gives -1 at once, even with every letter free.
    QTest::newRow("candidate below zero") << 0u << -1 << -1;
}

void TestPlatform::highestFreeDrive()
{
    QFETCH(quint32, inUse);
    QFETCH(int, candidate);
    QTEST(Platform::highestFreeDrive(inUse, candidate), "expected");
}

void TestPlatform::defineHighestFreeDrive_data()
{
    // The set of letters in use as each read finds it (the last one stays),
    // the letters whose definition fails, the letters tried in order and the
    // drive chosen.
    QTest::addColumn<QList<quint32>>("reads");
    QTest::addColumn<QList<int>>("refused");
    QTest::addColumn<QList<int>>("tried");
    QTest::addColumn<int>("expected");
    const quint32 a = 1u << 0, c = 1u << 2, d = 1u << 3, x = 1u << 23, y = 1u << 24, z = 1u << 25,
                  all = 0x3ffffffu;
    // Indices 25 down to 0: the order in which every letter is tried when all definitions fail.
    QList<int> everyLetter;
    for (int i = 25; i >= 0; --i)
        everyLetter << i;
    QTest::newRow("Z first") << QList<quint32>{0} << QList<int>() << QList<int>{25} << 25;
    QTest::newRow("A C D Z in use")
        << QList<quint32>{a | c | d | z} << QList<int>() << QList<int>{24} << 24;
    // Refused letters are passed over one by one: 25 and 24 fail, and 23 is defined.
    QTest::newRow("refused letter passed over")
        << QList<quint32>{0} << QList<int>{25, 24} << QList<int>{25, 24, 23} << 23;
    // After Z is refused the set is read again. X and Y are now taken, so the next try goes
    // straight to 22.
    QTest::newRow("taken meanwhile below the failed one")
        << QList<quint32>{0, x | y} << QList<int>{25} << QList<int>{25, 22} << 22;
    // With no free letter the define callback is never called.
    QTest::newRow("all in use") << QList<quint32>{all} << QList<int>() << QList<int>() << -1;
    QTest::newRow("every definition refused")
        << QList<quint32>{0} << everyLetter << everyLetter << -1;
    // After Z is refused, the new read shows every other letter in use, and Z is not tried again,
    // so the result is -1 after a single try.
    QTest::newRow("rest in use after a failure")
        << QList<quint32>{0, all & ~z} << QList<int>{25} << QList<int>{25} << -1;
}

void TestPlatform::defineHighestFreeDrive()
{
    QFETCH(QList<quint32>, reads);
    QFETCH(QList<int>, refused);
    qsizetype read = 0;
    QList<int> tried;
    // read counts the calls and qMin clamps it to the last index; reads {0, x | y} gives 0 on the
    // first call and x | y on the second and every later one.
    const int drive =
        Platform::defineHighestFreeDrive([&] { return reads.at(qMin(read++, reads.size() - 1)); },
                                         [&](int candidate) {
                                             // Records each candidate in the order tried; a letter
                                             // is defined unless the row lists it as refused.
                                             tried << candidate;
                                             return !refused.contains(candidate);
                                         });
    QTEST(tried, "tried");
    QTEST(drive, "expected");
}

void TestPlatform::driveName_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::newRow("A") << 0 << "A:";
    QTest::newRow("Y") << 24 << "Y:";
    QTest::newRow("Z") << 25 << "Z:";
    // Indices outside 0 to 25 give an empty name.
    QTest::newRow("below A") << -1 << "";
    QTest::newRow("after Z") << 26 << "";
}

void TestPlatform::driveName()
{
    QFETCH(int, index);
    QTEST(Platform::driveName(index), "name");
}

void TestPlatform::dataFolderIsCreated()
{
    LinuxPlatform platform;
    // The data folder is removed first if present, so the next call has to create it rather than
    // just find it.
    QVERIFY(!QFileInfo::exists(m_home.dataFolder()) ||
            QDir(m_home.dataFolder()).removeRecursively());
    // The call returns the folder and also creates it, as the isDir check that follows shows.
    QCOMPARE(platform.applicationDataFolder(), m_home.dataFolder());
    QVERIFY(QFileInfo(m_home.dataFolder()).isDir());
    QCOMPARE(platform.documentsFolder(), m_home.path() + QStringLiteral("/home/Documents"));
}

void TestPlatform::workingDriveReachesFolder()
{
    LinuxPlatform platform;
    const QString work = m_home.dataFolder() + QStringLiteral("/Archiver");
    // With no letters in use the first mapping takes Z, and the work folder is created if it does
    // not exist.
    const int drive = platform.mapWorkingDrive(work);
    QCOMPARE(drive, 25);
    QVERIFY(QFileInfo(work).isDir());
    const QString root = platform.workingDriveRoot(drive);
    QVERIFY(root.endsWith(QStringLiteral("/Z:")));
    QCOMPARE(platform.driveType(drive), 3);
    // A file written through the root appears in the work folder, which shows that the root leads
    // there.
    QVERIFY(writeFile(root + QStringLiteral("/probe.txt"), "x"));
    QVERIFY(QFileInfo::exists(work + QStringLiteral("/probe.txt")));
    // Unmapping removes the link, and driveType then reports a different value than while mapped.
    QVERIFY(platform.unmapWorkingDrive(drive));
    QVERIFY(!QFileInfo(root).isSymLink());
    QCOMPARE(platform.driveType(drive), 1);
    // A second unmap of the same drive fails, and so do indices outside 0 to 25.
    QVERIFY(!platform.unmapWorkingDrive(drive));
    QVERIFY(!platform.unmapWorkingDrive(-1));
    QVERIFY(!platform.unmapWorkingDrive(26));
}

void TestPlatform::workingDrivesAreHighestFreeAndDistinct()
{
    LinuxPlatform first;
    LinuxPlatform second; // stands for another run of the program
    const QString work = m_home.dataFolder() + QStringLiteral("/Archiver");
    // Both objects look in the same drives folder, so the second finds the first's Z link and
    // takes Y.
    const int z = first.mapWorkingDrive(work);
    const int y = second.mapWorkingDrive(work);
    QCOMPARE(z, 25);
    QCOMPARE(y, 24);
    // Z freed: the next run takes Z again, the highest free one.
    QVERIFY(first.unmapWorkingDrive(z));
    QCOMPARE(first.mapWorkingDrive(work), 25);
    // Each object unmaps its own letter, so later tests find every letter free.
    QVERIFY(first.unmapWorkingDrive(25));
    QVERIFY(second.unmapWorkingDrive(y));
}

void TestPlatform::allDrivesInUse()
{
    LinuxPlatform platform;
    const QString work = m_home.dataFolder() + QStringLiteral("/Archiver");
    QList<int> drives;
    // Each call takes the highest letter still free, from Z down to A.
    for (int i = 0; i < 26; ++i)
        drives.append(platform.mapWorkingDrive(work));
    QCOMPARE(drives.first(), 25);
    QCOMPARE(drives.last(), 0);
    // A 27th mapping finds no free letter and returns -1.
    QCOMPARE(platform.mapWorkingDrive(work), -1);
    // Unmaps all 26 so later tests in this object start with every letter free.
    for (int drive : drives)
        QVERIFY(platform.unmapWorkingDrive(drive));
}

void TestPlatform::unmapRemovesOnlyOwnLink()
{
    LinuxPlatform mine;
    LinuxPlatform other;
    const QString work = m_home.dataFolder() + QStringLiteral("/Archiver");
    const int drive = mine.mapWorkingDrive(work);
    QVERIFY(drive >= 0);
    // Another run may not remove this run's link.
    QVERIFY(!other.unmapWorkingDrive(drive));
    QVERIFY(QFileInfo(mine.workingDriveRoot(drive)).isSymLink());
    // A link that was replaced behind our back is left alone too.
    const QString root = mine.workingDriveRoot(drive);
    // The link is replaced with one that points to m_home.path() instead of the work folder.
    QVERIFY(QFile::remove(root));
    QVERIFY(QFile::link(m_home.path(), root));
    // unmap refuses the replaced link and leaves it in place, so the test removes it itself on the
    // next line.
    QVERIFY(!mine.unmapWorkingDrive(drive));
    QVERIFY(QFile::remove(root));
}

void TestPlatform::drivesFolderIsPrivate()
{
    LinuxPlatform platform;
    const QString folder = platform.drivesFolder();
    // The folder lies below the runtime folder that TestHome sets up.
    QCOMPARE(folder, m_home.path() + QStringLiteral("/runtime/vaultwise"));
    // 0x0077 covers the group and other bits of QFileDevice::Permissions, and none of them may be
    // set.
    QCOMPARE(QFileInfo(folder).permissions() & 0x0077, QFileDevice::Permissions());
    // Without a runtime folder the links live below the data folder.
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("XDG_RUNTIME_DIR");
    // The same object answers differently once the variable is gone, so the folder is looked up on
    // each call.
    QCOMPARE(platform.drivesFolder(), m_home.dataFolder() + QStringLiteral("/Drives"));
    qputenv("XDG_RUNTIME_DIR", saved);
}

QTEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.moc"
