/*
 * Checks BackupManifest's text form and its helpers. roundTrip serialises a manifest whose paths
 * hold blanks, tabs, line breaks, percent signs and raw high bytes, parses it back, and requires
 * every field and the re-serialised text to match. Table-driven pairs check that isManifest
 * accepts only an exact first line ending in a version number, and that parse refuses damaged text
 * and gives a message. Other pairs check that entryName picks the first free manifest name among
 * the listed paths, and that forgetUnsaved drops entries, or reverts them to the base's, for files
 * a report says the archive did not get.
 */
#include "engine/backupmanifest.h"
#include "engine/entryname.h"
#include "engine/pathlist.h"

#include <QtTest>

// The manifest's text form: every path Linux allows comes back exactly, the
// first line names format and version, and damaged text is refused.
class TestBackupManifest : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip();
    void recognisedByItsFirstLine_data();
    void recognisedByItsFirstLine();
    void refusesDamagedText_data();
    void refusesDamagedText();
    void entryNameAvoidsUserFiles_data();
    void entryNameAvoidsUserFiles();
    void forgetsWhatTheArchiveDidNotGet_data();
    void forgetsWhatTheArchiveDidNotGet();
};

void TestBackupManifest::roundTrip()
{
    BackupManifest manifest;
    manifest.id = BackupManifest::newId();
    manifest.type = BackupManifest::Type::Incremental;
    manifest.baseId = BackupManifest::newId();
    // Milliseconds are set, so created must keep sub-second precision through the text.
    manifest.created = QDateTime(QDate(2026, 12, 13), QTime(1, 2, 3, 456), Qt::UTC);
    // Each path tries one escape case: blank and tab, line feed and return, a literal "%25" that
    // must not be decoded, raw high bytes, and a tail that looks like extra numeric fields.
    const QList<QByteArray> paths = {"plain.txt",
                                     "with blank and\ttab",
                                     "line\nfeed\rreturn",
                                     "percent%25literal%",
                                     "latin1-\xe9\xff",
                                     "a/b/c/ 5 6 7 8 9 lookalike fields",
                                     "\xe6\x97\xa5\xe6\x9c\xac/\xf0\x9f\x98\x80"};
    quint64 inode = 1;
    for (const QByteArray &path : paths) {
        BackupManifest::Entry entry;
        entry.path = path;
        // Fields differ per inode, so a swapped or shifted field would show. The last is inode *
        // 0x100000001, so both 32-bit halves are non-zero; inode 2 gives 0x200000002.
        entry.state = {qint64(inode * 1000), qint64(1700000000123456789LL + inode),
                       qint64(1700000001000000001LL), inode * 0x100000001ULL};
        entry.crc = quint32(0xdeadbeef ^ inode);
        // Odd inodes are stored: entries 1, 3, 5 and 7 of the seven, hence storedCount 4.
        entry.stored = inode % 2 == 1;
        manifest.entries.append(entry);
        ++inode;
    }
    // Deleted names need escaping too: a real line break, and a literal "%0A".
    manifest.deleted = {"gone\nfile", "gone %0A"};
    const QByteArray text = manifest.toText();
    QVERIFY(text.startsWith(QByteArray(BackupManifest::firstLine() + '\n')));
    // Five lines beside the entries, plus one line each for 7 entries and 2 deleted names, gives
    // 14. An unescaped line break in any name would raise the count.
    QCOMPARE(text.count('\n'), 5 + paths.size() + 2);

    BackupManifest back;
    QString error;
    QVERIFY2(BackupManifest::parse(text, &back, &error), qPrintable(error));
    QCOMPARE(back.id, manifest.id);
    QCOMPARE(back.baseId, manifest.baseId);
    QCOMPARE(back.type, manifest.type);
    QCOMPARE(back.created, manifest.created);
    QCOMPARE(back.deleted, manifest.deleted);
    QCOMPARE(back.entries.size(), manifest.entries.size());
    for (qsizetype i = 0; i < paths.size(); ++i) {
        QCOMPARE(back.entries.at(i).path, manifest.entries.at(i).path);
        QVERIFY(back.entries.at(i).state == manifest.entries.at(i).state);
        QCOMPARE(back.entries.at(i).crc, manifest.entries.at(i).crc);
        QCOMPARE(back.entries.at(i).stored, manifest.entries.at(i).stored);
    }
    QCOMPARE(back.storedCount(), 4);
    // Re-serialising the parsed manifest must give identical bytes.
    QCOMPARE(back.toText(), text);
}

void TestBackupManifest::recognisedByItsFirstLine_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("manifest");
    QTest::newRow("version 1") << QByteArray("Vaultwise manifest 1\nid x\n") << true;
    QTest::newRow("a later version") << QByteArray("Vaultwise manifest 12\n") << true;
    // A first line without a trailing line break still counts.
    QTest::newRow("first line only") << QByteArray("Vaultwise manifest 1") << true;
    QTest::newRow("no version") << QByteArray("Vaultwise manifest \n") << false;
    // The version number must end the line.
    QTest::newRow("text after the version") << QByteArray("Vaultwise manifest 1 draft\n") << false;
    QTest::newRow("a user's notes") << QByteArray("My Vaultwise manifest 1\n") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestBackupManifest::recognisedByItsFirstLine()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, manifest);
    QCOMPARE(BackupManifest::isManifest(bytes), manifest);
}

void TestBackupManifest::refusesDamagedText_data()
{
    QTest::addColumn<QByteArray>("text");
    // head is a valid start, so each row built on it fails only at its added line.
    const QByteArray head = "Vaultwise manifest 1\nid 00ff\ntype I\nbase 11\n";
    // isManifest accepts a later version, but parse refuses it.
    QTest::newRow("later version") << QByteArray("Vaultwise manifest 2\nid 1\ntype F\n");
    QTest::newRow("no id") << QByteArray("Vaultwise manifest 1\ntype F\n");
    QTest::newRow("no type") << QByteArray("Vaultwise manifest 1\nid 1\n");
    QTest::newRow("unknown type") << QByteArray("Vaultwise manifest 1\nid 1\ntype X\n");
    // An entry line is "+", four numbers, an 8-digit hex crc and the path; each row breaks one of
    // these fields.
    QTest::newRow("size not a number") << head + "+ 1x 2 3 4 0000abcd a\n";
    QTest::newRow("short crc") << head + "+ 1 2 3 4 abcd a\n";
    QTest::newRow("missing path") << head + "+ 1 2 3 4 0000abcd\n";
    QTest::newRow("bad escape") << head + "+ 1 2 3 4 0000abcd a%zz\n";
    QTest::newRow("unknown line") << head + "? a\n";
    QTest::newRow("bad time") << head + "created yesterday\n";
}

void TestBackupManifest::refusesDamagedText()
{
    QFETCH(QByteArray, text);
    BackupManifest manifest;
    QString error;
    QVERIFY(!BackupManifest::parse(text, &manifest, &error));
    // A refusal must always come with a message.
    QVERIFY(!error.isEmpty());
}

void TestBackupManifest::entryNameAvoidsUserFiles_data()
{
    QTest::addColumn<QList<QByteArray>>("files");
    QTest::addColumn<QByteArray>("name");
    // Another name in the same folder does not block the plain name.
    QTest::newRow("free") << QList<QByteArray>({"a", ".vaultwise/other"})
                          << QByteArray(".vaultwise/manifest");
    // A taken name gets the first free numbered suffix, whatever order the list is in.
    QTest::newRow("taken") << QList<QByteArray>({".vaultwise/manifest"})
                           << QByteArray(".vaultwise/manifest-2");
    QTest::newRow("taken twice") << QList<QByteArray>(
                                        {".vaultwise/manifest-2", ".vaultwise/manifest", "x"})
                                 << QByteArray(".vaultwise/manifest-3");
    // A path under a folder of that name blocks the name just as a file does.
    QTest::newRow("a folder of that name")
        << QList<QByteArray>({".vaultwise/manifest/notes.txt", ".vaultwise/manifest-2/x/y"})
        << QByteArray(".vaultwise/manifest-3");
    // Names that only start with the candidate block nothing; only an exact name or a folder
    // prefix does.
    QTest::newRow("longer names do not take it")
        << QList<QByteArray>({".vaultwise/manifest.txt", ".vaultwise/manifest-2x", ".vaultwise/m"})
        << QByteArray(".vaultwise/manifest");
}

void TestBackupManifest::entryNameAvoidsUserFiles()
{
    QFETCH(QList<QByteArray>, files);
    QFETCH(QByteArray, name);
    PathList listed;
    for (const QByteArray &file : files)
        listed.append(file);
    QCOMPARE(BackupManifest::entryName(listed), name);
}

// Files the archive did not get (named as reports name them, odd bytes
// escaped) no longer count as stored here: one the base holds keeps the
// base's entry (its last saved version, held by an earlier archive), one the
// base does not hold leaves the manifest, so that the next backup stores it;
// files held by an earlier archive stay as they are.
void TestBackupManifest::forgetsWhatTheArchiveDidNotGet_data()
{
    QTest::addColumn<bool>("withBase");
    QTest::addColumn<QStringList>("expected"); // path, then "+" or "=" and the size
    // With no base, the three stored files named in the report leave; held.txt is not stored here
    // and stays as it is.
    QTest::newRow("full backup: no base") << false << QStringList({"a.txt +1", "held.txt =1"});
    // The base holds the file with the raw byte and kept/b.txt, so their entries become the base's
    // (size 7, "="); the line-break file is not in the base and leaves.
    QTest::newRow("the base holds some")
        << true
        << QStringList({"a.txt +1", EntryName::display("sub/caf\xe9.txt") + QStringLiteral(" =7"),
                        "held.txt =1", "kept/b.txt =7"});
}

void TestBackupManifest::forgetsWhatTheArchiveDidNotGet()
{
    QFETCH(bool, withBase);
    QFETCH(QStringList, expected);
    BackupManifest manifest;
    BackupManifest base;
    const QList<QByteArray> paths = {"a.txt", "sub/caf\xe9.txt", "sub/line\nbreak", "held.txt",
                                     "kept/b.txt"};
    for (const QByteArray &path : paths) {
        BackupManifest::Entry entry;
        entry.path = path;
        entry.state.size = 1;
        // held.txt stands for a file an earlier archive holds, so this manifest does not count it
        // as stored.
        entry.stored = path != "held.txt";
        manifest.entries << entry;
        // New since the base: the line break's file.
        if (path != "sub/line\nbreak") {
            // Base copies get size 7 and are stored, so an entry taken from the base is told apart
            // from the manifest's own size 1.
            entry.state.size = 7;
            entry.stored = true;
            base.entries << entry;
        }
    }
    // Report names use the display form with odd bytes escaped. "kept\\b.txt" with a backslash
    // still matches kept/b.txt, and not/listed.txt is in neither manifest and changes nothing.
    manifest.forgetUnsaved({EntryName::display("sub/caf\xe9.txt"),
                            EntryName::display("sub/line\nbreak"), EntryName::display("held.txt"),
                            QStringLiteral("kept\\b.txt"), QStringLiteral("not/listed.txt")},
                           withBase ? &base : nullptr);
    QStringList left;
    for (const BackupManifest::Entry &entry : manifest.entries)
        left << EntryName::display(entry.path) +
                    (entry.stored ? QStringLiteral(" +") : QStringLiteral(" =")) +
                    QString::number(entry.state.size);
    QCOMPARE(left, expected);
}

QTEST_GUILESS_MAIN(TestBackupManifest)
#include "tst_backupmanifest.moc"
