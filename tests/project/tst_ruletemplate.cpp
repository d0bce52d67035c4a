/*
 * Tests RuleTemplate: writing a template file and reading it back, the defaults read() gives when
 * parts are missing, keeping unknown keys when a file is overwritten, the naming helpers, and
 * listing the files of a templates folder. sample() is the fixed template used by the round-trip
 * and extra-key tests. path() places each test file under m_home. fileNames() builds a throwaway
 * folder of plain files, folders and symbolic links for each row and compares the sorted listing.
 */
#include "project/ruletemplate.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestRuleTemplate : public QObject
{
    Q_OBJECT

private:
    // Joins the name onto m_home's path with "/", so every file the tests write lands in that one
    // folder.
    QString path(const QString &name) const { return m_home.path() + u'/' + name; }
    // Includes a trailing comma and blanks around a name. Since read() must give back an equal
    // template, these strings have to survive the round trip unchanged.
    static RuleTemplate sample()
    {
        RuleTemplate t;
        t.Comment = QStringLiteral("Sources, no build output");
        t.rule.FolderNest = true;
        t.rule.IncludeSystems = true;
        t.rule.Excludes = QStringLiteral("*.o,*.obj,");
        t.rule.ExcludeFolders = QStringLiteral("build,.git");
        t.rule.Includes = QStringLiteral("keep.o");
        t.rule.IncludeFolders = QStringLiteral("docs, spaced ");
        return t;
    }

    TestHome m_home;

private slots:
    void roundTrip()
    {
        const QString file = path(QStringLiteral("round.tmpl"));
        QString error;
        QVERIFY2(sample().write(file, &error), qPrintable(error));
        QCOMPARE(RuleTemplate::read(file), sample());

        // Upper-case groups, keys in the order every writer uses.
        const QByteArray text = readFile(file);
        // The groups must appear in this order, each with its keys in this order, as substrings of
        // the written text.
        const QList<QByteArray> order = {"[TEMPLATE]",      "Comment=",        "[RULE]",
                                         "FolderNest=",     "IncludeSystems=", "Excludes=",
                                         "ExcludeFolders=", "Includes=",       "IncludeFolders="};
        // Each search starts just past the previous match. A missing or out-of-order item gives -1
        // or a smaller position, which fails found >= at.
        qsizetype at = 0;
        for (const QByteArray &item : order) {
            const qsizetype found = text.indexOf(item, at);
            QVERIFY2(found >= at, item.constData());
            at = found + item.size();
        }
    }

    void readDefaults_data()
    {
        // A null QByteArray means no file is written for the row, which is different from an empty
        // file.
        QTest::addColumn<QByteArray>("content"); // null: no file
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QString>("excludes");
        QTest::addColumn<bool>("folderNest");

        QTest::newRow("no file") << QByteArray() << ""
                                 << "" << false;
        // A file with neither known group gives the same defaults as no file at all.
        QTest::newRow("neither group") << QByteArray("[Project]\nComment=x\n") << ""
                                       << "" << false;
        QTest::newRow("rule group only")
            << QByteArray("[RULE]\nExcludes=*.bak\nFolderNest=1\n") << ""
            << "*.bak" << true;
        // Group names in other letter case are still read, and the quoted value comes back as a,b
        // without its quotes.
        QTest::newRow("groups as the project editor names them")
            << QByteArray("[Template]\nComment=c\n[Rule]\nExcludes=\"a,b\"\n") << "c"
            << "a,b" << false;
    }
    void readDefaults()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, comment);
        QFETCH(QString, excludes);
        QFETCH(bool, folderNest);
        const QString file = path(QStringLiteral("read.tmpl"));
        // All rows share one file name, so the previous row's file is removed first. Otherwise a
        // "no file" row would read it.
        QFile::remove(file);
        if (!content.isNull())
            QVERIFY(writeFile(file, content));
        const RuleTemplate t = RuleTemplate::read(file);
        QCOMPARE(t.Comment, comment);
        QCOMPARE(t.rule.Excludes, excludes);
        QCOMPARE(t.rule.FolderNest, folderNest);
        // Fields the file never sets come back false or as a null string.
        QCOMPARE(t.rule.IncludeSystems, false);
        QCOMPARE(t.rule.IncludeFolders, QString());
    }

    void extraKeysKept()
    {
        const QString file = path(QStringLiteral("extra.tmpl"));
        // The file starts with an unknown key in a lower-case "[template]" group and a whole
        // unknown group.
        QVERIFY(writeFile(file, "[template]\nAuthor=me\nComment=old\n[Other]\nx=1\n"));
        QVERIFY(sample().write(file));
        const QByteArray text = readFile(file);
        // Writing over the file keeps these keys, and reading it back still gives sample(), so the
        // old Comment is replaced.
        QVERIFY(text.contains("Author=me"));
        QVERIFY(text.contains("[Other]\nx=1"));
        QCOMPARE(RuleTemplate::read(file), sample());
    }

    void writeFailure()
    {
        // "plain" is created as a file, so "plain/t.tmpl" cannot be created beneath it.
        QVERIFY(writeFile(path(QStringLiteral("plain")), "x"));
        QString error;
        QVERIFY(!sample().write(path(QStringLiteral("plain/t.tmpl")), &error));
        QVERIFY(!error.isEmpty());
        // The folder "missing" does not exist, and write() must also fail when no error string is
        // passed.
        QVERIFY(!sample().write(path(QStringLiteral("missing/t.tmpl"))));
    }

    void naming_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        // withExtension() adds ".tmpl" only when the typed name has no extension, and path() joins
        // a folder and a name with "/".
        QTest::newRow("no extension") << "Web"
                                      << "Web.tmpl";
        QTest::newRow("template extension") << "Web.tmpl"
                                            << "Web.tmpl";
        QTest::newRow("other extension kept") << "Web.txt"
                                              << "Web.txt";
    }
    void naming()
    {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QCOMPARE(RuleTemplate::withExtension(typed), name);
        QCOMPARE(RuleTemplate::path(QStringLiteral("/t/Templates"), name),
                 QStringLiteral("/t/Templates/") + name);
    }

    // The templates a folder offers to the project editor and the template
    // editor. Entries: "name" a file, "name/" a folder, "name>target" a
    // symbolic link.
    void fileNames_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("names");
        // "-" marks a row whose templates folder is never created.
        QTest::newRow("missing folder") << QStringList{QStringLiteral("-")} << QStringList();
        QTest::newRow("empty folder") << QStringList() << QStringList();
        QTest::newRow("every file, whatever its extension, in name order without letter case")
            << QStringList{"b.tmpl", "Web.tmpl", "a.TMPL", "notes.txt", "plain", "C.tmpl"}
            << QStringList{"a.TMPL", "b.tmpl", "C.tmpl", "notes.txt", "plain", "Web.tmpl"};
        // A folder, even one named "*.tmpl", is not listed, nor is anything inside it, nor a name
        // starting with ".".
        QTest::newRow("folders and hidden files are not templates")
            << QStringList{"sub.tmpl/", "sub.tmpl/inner.tmpl", ".hidden.tmpl", "kept.tmpl"}
            << QStringList{"kept.tmpl"};
        // A link is listed only when it points to a file. The dangling link and the link to a
        // folder are left out.
        QTest::newRow("a link to a file counts, a link to nothing does not")
            << QStringList{"real.tmpl", "linked.tmpl>real.tmpl", "dangling.tmpl>gone.tmpl",
                           "folderlink>sub/", "sub/"}
            << QStringList{"linked.tmpl", "real.tmpl"};
        // The name starting with a blank sorts before every letter, and the non-ASCII name sorts
        // after the Latin ones.
        QTest::newRow("names with blanks and non-ASCII letters")
            << QStringList{"Web site.tmpl", "写真.tmpl", " leading.tmpl"}
            << QStringList{" leading.tmpl", "Web site.tmpl", "写真.tmpl"};
    }
    void fileNames()
    {
        QFETCH(QStringList, entries);
        QFETCH(QStringList, names);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.filePath(QStringLiteral("Templates"));
        // The folder is made for every row except the "-" row, so listing a folder that does not
        // exist is tested too.
        if (entries != QStringList{QStringLiteral("-")})
            QVERIFY(QDir().mkpath(folder));
        for (const QString &entry : std::as_const(entries)) {
            if (entry == QStringLiteral("-"))
                continue;
            // section() splits "name>target" at ">". An entry without ">" has an empty target and
            // is treated as a folder or a file.
            const QString target = entry.section(u'>', 1);
            const QString name = entry.section(u'>', 0, 0);
            const QString at = folder + u'/' + name;
            // A relative target is resolved from the folder that holds the link, so "real.tmpl"
            // points at its sibling.
            if (!target.isEmpty())
                QVERIFY(QFile::link(target, at));
            else if (name.endsWith(u'/'))
                QVERIFY(QDir().mkpath(at));
            else
                QVERIFY(writeFile(at, "[TEMPLATE]\nComment=x\n"));
        }
        QCOMPARE(RuleTemplate::fileNames(folder), names);
    }
};

QTEST_GUILESS_MAIN(TestRuleTemplate)
#include "tst_ruletemplate.moc"
