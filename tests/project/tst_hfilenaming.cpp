/*
 * Checks how HFileNaming turns a project's naming pattern into backup file names, and how VProject
 * advances its counter. Text outside <...> groups is copied as is, while each group holds only
 * %-tokens for date, time, counter, file, title, version and run type; a failing pattern makes
 * expand return false and fileName return an empty string. The clock is a function given to
 * HFileNaming or set on the project, so each test fixes the instant it sees.
 */
#include "project/hfilenaming.h"
#include "project/vproject.h"
#include "projectfixture.h"
#include "settings/inistore.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QTest>
#include <climits>
#include <memory>

namespace {

// The fixed instant the clocks in these tests return, unless a test sets its own.
const QDateTime kInstant(QDate(2026, 12, 6), QTime(9, 5, 3));
// What expand() below gives for a pattern that fails.
const QString kInvalid = QStringLiteral("(invalid)");

} // namespace

class TestHFileNaming : public QObject
{
    Q_OBJECT

private:
    // Sets the naming values of the project under test.
    void setNaming(const QString &pattern, int counter, const QString &title = QString())
    {
        ProjectRecord r = m_project->record();
        r.naming.Pattern = pattern;
        r.naming.Counter = counter;
        r.info.Title = title;
        m_project->setRecord(r);
    }
    // Expands `pattern` at kInstant; kInvalid when it fails.
    QString expand(const QString &pattern, const QString &version = QString())
    {
        HFileNaming naming(*m_project, [] { return kInstant; });
        // Takes from the clock the instant the date and time tokens will use.
        naming.captureInstant();
        naming.setVersionText(version);
        QString name;
        // expand writes the name through the pointer and returns false when the pattern fails.
        return naming.expand(pattern, &name) ? name : kInvalid;
    }

    std::unique_ptr<ProjectFixture> m_fx;
    std::unique_ptr<VProject> m_project;

private slots:
    void init()
    {
        m_fx = std::make_unique<ProjectFixture>();
        m_project = std::make_unique<VProject>(QString(), m_fx->settings());
    }
    void cleanup()
    {
        m_project.reset();
        m_fx.reset();
    }

    void expansion_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("counter");
        QTest::addColumn<QString>("expected");

        // %n is the counter modulo 100 in two digits: 7 gives 07 and 123 gives 23.
        QTest::newRow("new project pattern") << "Backup<%Y%M%D>-<%n>" << 7 << "Backup20261206-07";
        QTest::newRow("counter modulo 100") << "Backup<%Y%M%D>-<%n>" << 123 << "Backup20261206-23";
        // %Y gives four digits of the year, %y the last two, and each other date and time token
        // two digits.
        QTest::newRow("all date and time tokens") << "<%y%M%D%h%m%s>" << 0 << "261206090503";
        // %N, %C and %c keep the last four, three and one decimal digits, so 47 gives 7 for %c.
        QTest::newRow("%N") << "<%N>" << 5 << "0005";
        QTest::newRow("%C") << "<%C>" << 5 << "005";
        QTest::newRow("%c") << "<%c>" << 47 << "7";
        // %X is four lowercase hex digits and %x two: 300 is 012c, and 256 keeps only its low
        // byte, 00.
        QTest::newRow("%X") << "x<%X>" << 300 << "x012c";
        QTest::newRow("%x 255") << "<%x>" << 255 << "ff";
        QTest::newRow("%x 256") << "<%x>" << 256 << "00";
        // 70000 is 0x11170, so %X keeps 1170, and 70000 modulo 10000 gives 0000 for %N.
        QTest::newRow("counter beyond 65535") << "<%N>-<%X>" << 70000 << "0000-1170";
        // A negative counter gives a minus sign before the padded digits of its magnitude: -123
        // gives -0123.
        QTest::newRow("negative %n") << "<%n>" << -7 << "-07";
        QTest::newRow("negative %N") << "<%N>" << -123 << "-0123";
        QTest::newRow("negative %X") << "<%X>" << -1 << "-0001";
        QTest::newRow("negative %c") << "<%c>" << -47 << "-7";
        // The magnitude of INT_MIN, 2147483648, does not fit an int, yet the result shows
        // 2147483648 modulo 100, that is 48.
        QTest::newRow("lowest counter") << "<%n>" << INT_MIN << "-48";
        // Outside a group, % and > are plain characters.
        QTest::newRow("literal % and >") << "50%>x" << 0 << "50%>x";
        QTest::newRow("empty group") << "a<>b" << 0 << "ab";
        QTest::newRow("empty pattern") << "" << 0 << "";
        QTest::newRow("blanks outside groups") << " <%D> " << 0 << " 06 ";
        // Inside a group only %-tokens may stand: a letter, a blank, an unknown token, a nested or
        // unclosed bracket or a trailing % fails the whole pattern.
        QTest::newRow("text in a group") << "a<Y>" << 0 << kInvalid;
        QTest::newRow("unknown token") << "a<%Q>" << 0 << kInvalid;
        QTest::newRow("unknown token later") << "<%Y%q>" << 0 << kInvalid;
        QTest::newRow("group not closed") << "a<%Y" << 0 << kInvalid;
        QTest::newRow("percent at the end") << "a<%" << 0 << kInvalid;
        QTest::newRow("lone open bracket") << "<" << 0 << kInvalid;
        QTest::newRow("nested group") << "a<<%Y>>" << 0 << kInvalid;
        QTest::newRow("blank in a group") << "<%Y %M>" << 0 << kInvalid;
        QTest::newRow("open bracket at the end") << "<%Y>x<" << 0 << kInvalid;
    }
    void expansion()
    {
        QFETCH(QString, pattern);
        QFETCH(int, counter);
        QFETCH(QString, expected);
        setNaming(pattern, counter);
        QCOMPARE(expand(pattern), expected);
    }

    void projectTokens()
    {
        // The title holds a colon and a slash; expand copies it as is.
        setNaming(QString(), 0, QStringLiteral("My: a/b"));
        QCOMPARE(expand(QStringLiteral("<%f>")), QString(""));
        QCOMPARE(expand(QStringLiteral("<%t>")), QStringLiteral("My: a/b"));
        QCOMPARE(expand(QStringLiteral("v<%v>"), QStringLiteral("1.2.3")),
                 QStringLiteral("v1.2.3"));
        m_project->load(m_fx->path(QStringLiteral("My.Project.vwp")));
        // With no file %f was empty; once a path is loaded, %f gives its name without the last
        // suffix, and the title set earlier no longer shows.
        QCOMPARE(expand(QStringLiteral("<%f>-<%t>")), QStringLiteral("My.Project-$empty"));
    }

    // %T names the type of the run the project is about to make.
    void typeToken_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("expected");
        QTest::newRow("full") << int(BackupManifest::Type::Full) << "H-07F";
        QTest::newRow("differential") << int(BackupManifest::Type::Differential) << "H-07D";
        QTest::newRow("incremental") << int(BackupManifest::Type::Incremental) << "H-07I";
    }
    void typeToken()
    {
        QFETCH(int, type);
        QFETCH(QString, expected);
        setNaming(QString(), 7);
        // Before any chain step is set, %T gives F.
        QCOMPARE(expand(QStringLiteral("H-<%n%T>")), QStringLiteral("H-07F"));
        BackupChain::Step step;
        step.chained = true;
        step.type = BackupManifest::Type(type);
        m_project->setChainStep(step, BackupManifest());
        QCOMPARE(expand(QStringLiteral("H-<%n%T>")), expected);
        // %T outside a group is copied literally.
        QCOMPARE(expand(QStringLiteral("H-%T")), QStringLiteral("H-%T"));
    }

    void fileName()
    {
        const QString folder = m_fx->path(QStringLiteral("backups"));
        setNaming(QStringLiteral("B<%n>"), 3);
        HFileNaming naming(*m_project, [] { return kInstant; });
        bool exists = true;
        // fileName joins folder, expanded name and extension, and sets the flag by whether that
        // file is on disk.
        QCOMPARE(naming.fileName(folder, QStringLiteral(".zip"), &exists, QString()),
                 folder + QStringLiteral("/B03.zip"));
        QVERIFY(!exists);
        writeFile(folder + QStringLiteral("/B03.zip"), "z");
        naming.fileName(folder, QStringLiteral(".zip"), &exists, QString());
        QVERIFY(exists);

        // An invalid pattern leaves the flag alone, whatever its value.
        setNaming(QStringLiteral("B<n>"), 3);
        for (const bool before : {true, false}) {
            exists = before;
            QCOMPARE(naming.fileName(folder, QStringLiteral(".zip"), &exists, QString()),
                     QString());
            QCOMPARE(exists, before);
        }
    }

    // A name with a folder separator or NUL, an empty name, or one that is exactly . or .. gives
    // no name; other dots inside or in front are kept.
    void namesStayInsideTheBackupFolder_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected"); // empty: no name
        QTest::newRow("parent folder") << "../x<%n>"
                                       << "T"
                                       << "";
        QTest::newRow("sub-folder") << "a/b"
                                    << "T"
                                    << "";
        QTest::newRow("title with a folder") << "<%t>"
                                             << "../../etc"
                                             << "";
        QTest::newRow("empty") << ""
                               << "T"
                               << "";
        QTest::newRow("empty title alone") << "<%t>"
                                           << ""
                                           << "";
        QTest::newRow("dot") << "."
                             << "T"
                             << "";
        QTest::newRow("dot dot") << ".."
                                 << "T"
                                 << "";
        QTest::newRow("NUL from the title") << "<%t>" << QStringLiteral("a") + QChar(0) + "b"
                                            << "";
        QTest::newRow("dots inside a name") << "v1..2"
                                            << "T"
                                            << "v1..2.zip";
        QTest::newRow("leading dots") << "...<%n>"
                                      << "T"
                                      << "...03.zip";
    }

    void namesStayInsideTheBackupFolder()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, title);
        QFETCH(QString, expected);
        const QString folder = m_fx->path(QStringLiteral("backups"));
        setNaming(pattern, 3, title);
        HFileNaming naming(*m_project, [] { return kInstant; });
        bool exists = false;
        QCOMPARE(naming.fileName(folder, QStringLiteral(".zip"), &exists, QString()),
                 expected.isEmpty() ? QString() : folder + QLatin1Char('/') + expected);
    }

    void oneInstantPerName()
    {
        int reads = 0;
        // The first read falls just before midnight and later reads just after it, so a name whose
        // tokens read the clock more than once would mix both days.
        m_project->setClock([&reads] {
            ++reads;
            return reads == 1 ? QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 900))
                              : QDateTime(QDate(2027, 1, 1), QTime(0, 0));
        });
        setNaming(QStringLiteral("<%Y%M%D>-<%h%m%s>"), 0);
        ProjectRecord r = m_project->record();
        r.BackupFolder = m_fx->path(QStringLiteral("b"));
        m_project->setRecord(r);
        bool exists = true;

        QCOMPARE(m_project->backupFileName(&exists),
                 QString(r.BackupFolder + QStringLiteral("/20261231-235959.zip")));
        // One backupFileName call reads the clock exactly once.
        QCOMPARE(reads, 1);
        QVERIFY(!exists);
        QCOMPARE(m_project->backupFileName(&exists),
                 QString(r.BackupFolder + QStringLiteral("/20270101-000000.zip")));
        QCOMPARE(reads, 2);
    }

    void backupFileName()
    {
        m_project->setClock([] { return kInstant; });
        ProjectRecord r = m_project->record();
        r.BackupFolder = QStringLiteral("/b");
        r.naming.Pattern = QStringLiteral("x<%v>");
        // A plain text target gives no version text, so %v expands to nothing.
        r.naming.Target = m_fx->path(QStringLiteral("not-a-program.txt"));
        writeFile(r.naming.Target, "text");
        m_project->setRecord(r);
        bool exists = true;
        QCOMPARE(m_project->archiveExtension(), QStringLiteral(".zip"));
        QCOMPARE(m_project->backupFileName(&exists), QStringLiteral("/b/x.zip"));

        // With self-extraction set, and encryption set as well here, the archive gets the .exe
        // extension instead of .zip, and the name follows.
        r.archive.SelfExtract = true;
        r.archive.Encryption = true;
        m_project->setRecord(r);
        QCOMPARE(m_project->archiveExtension(), QStringLiteral(".exe"));
        QCOMPARE(m_project->backupFileName(&exists), QStringLiteral("/b/x.exe"));
    }

    void advanceCounter_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        // The counter runs from 0 to 65535: the top and any higher value go back to 0, while a
        // negative value just rises by one.
        QTest::newRow("zero") << 0 << 1;
        QTest::newRow("below the top") << 65534 << 65535;
        QTest::newRow("top wraps to zero") << 65535 << 0;
        QTest::newRow("beyond the range") << 70000 << 0;
        QTest::newRow("highest int") << INT_MAX << 0;
        QTest::newRow("negative") << -5 << -4;
        QTest::newRow("lowest int") << INT_MIN << INT_MIN + 1;
    }
    void advanceCounter()
    {
        QFETCH(int, before);
        QFETCH(int, after);
        const QString file = m_fx->path(QStringLiteral("counter.vwp"));
        setNaming(QStringLiteral("x"), before);
        QVERIFY(m_project->saveAs(file));

        // Without saving, the new counter is only in the record: the project is marked modified
        // and the file still holds the old value.
        QVERIFY(m_project->advanceCounter(false));
        QCOMPARE(m_project->record().naming.Counter, after);
        QVERIFY(m_project->isModified());
        QCOMPARE(IniStore(file).intValue(QStringLiteral("Naming"), QStringLiteral("Counter"), 0),
                 before);

        // Saving clears the modified flag, and a project read back from the file has the same
        // counter.
        QVERIFY(m_project->advanceCounter(true));
        QVERIFY(!m_project->isModified());
        VProject reloaded(file, m_fx->settings());
        QCOMPARE(reloaded.record().naming.Counter, m_project->record().naming.Counter);
    }

    void advanceCounterWithoutFile()
    {
        // With no project file there is nothing to save, yet the call succeeds, the counter moves
        // from 0 to 1 and the project stays modified.
        QVERIFY(m_project->advanceCounter(true));
        QCOMPARE(m_project->record().naming.Counter, 1);
        QVERIFY(m_project->isModified());
        QVERIFY(!m_project->hasFile());
    }

    void advanceCounterSaveFails()
    {
        // The file lies in a folder never created here, so saving fails; the counter still
        // advances and the project stays modified.
        m_project->load(m_fx->path(QStringLiteral("missing/p.vwp")));
        QVERIFY(!m_project->advanceCounter(true));
        QCOMPARE(m_project->record().naming.Counter, 1);
        QVERIFY(m_project->isModified());
    }

    void anyPatternEnds()
    {
        // Random patterns over the grammar's characters: every one ends with
        // a name or a failure; text without groups is copied unchanged and a
        // name never keeps a group bracket.
        const QString alphabet = QStringLiteral("<<>%%YyMDhmsNCncXxftvQ a/");
        // A fixed seed makes every run try the same patterns; < and % appear twice in the alphabet
        // so groups and tokens turn up more often.
        QRandomGenerator random(2026);
        setNaming(QString(), 42);
        for (int round = 0; round < 20000; ++round) {
            QString pattern;
            const int length = random.bounded(40);
            for (int i = 0; i < length; ++i)
                pattern += alphabet.at(random.bounded(alphabet.size()));
            const QString name = expand(pattern);
            if (!pattern.contains(u'<'))
                QCOMPARE(name, pattern);
            else if (name != kInvalid)
                QVERIFY2(!name.contains(u'<'), qPrintable(pattern));
        }
    }
};

QTEST_GUILESS_MAIN(TestHFileNaming)
#include "tst_hfilenaming.moc"
