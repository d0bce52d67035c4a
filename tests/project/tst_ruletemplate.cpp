#include "project/ruletemplate.h"
#include "testsupport.h"

#include <QTest>

class TestRuleTemplate : public QObject
{
    Q_OBJECT

private:
    QString path(const QString &name) const { return m_home.path() + u'/' + name; }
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
        const QList<QByteArray> order = {"[TEMPLATE]",      "Comment=",        "[RULE]",
                                         "FolderNest=",     "IncludeSystems=", "Excludes=",
                                         "ExcludeFolders=", "Includes=",       "IncludeFolders="};
        qsizetype at = 0;
        for (const QByteArray &item : order) {
            const qsizetype found = text.indexOf(item, at);
            QVERIFY2(found >= at, item.constData());
            at = found + item.size();
        }
    }

    void readDefaults_data()
    {
        QTest::addColumn<QByteArray>("content"); // null: no file
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QString>("excludes");
        QTest::addColumn<bool>("folderNest");

        QTest::newRow("no file") << QByteArray() << ""
                                 << "" << false;
        QTest::newRow("neither group") << QByteArray("[Project]\nComment=x\n") << ""
                                       << "" << false;
        QTest::newRow("rule group only")
            << QByteArray("[RULE]\nExcludes=*.bak\nFolderNest=1\n") << ""
            << "*.bak" << true;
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
        QFile::remove(file);
        if (!content.isNull())
            QVERIFY(writeFile(file, content));
        const RuleTemplate t = RuleTemplate::read(file);
        QCOMPARE(t.Comment, comment);
        QCOMPARE(t.rule.Excludes, excludes);
        QCOMPARE(t.rule.FolderNest, folderNest);
        QCOMPARE(t.rule.IncludeSystems, false);
        QCOMPARE(t.rule.IncludeFolders, QString());
    }

    void extraKeysKept()
    {
        const QString file = path(QStringLiteral("extra.tmpl"));
        QVERIFY(writeFile(file, "[template]\nAuthor=me\nComment=old\n[Other]\nx=1\n"));
        QVERIFY(sample().write(file));
        const QByteArray text = readFile(file);
        QVERIFY(text.contains("Author=me"));
        QVERIFY(text.contains("[Other]\nx=1"));
        QCOMPARE(RuleTemplate::read(file), sample());
    }

    void writeFailure()
    {
        QVERIFY(writeFile(path(QStringLiteral("plain")), "x"));
        QString error;
        QVERIFY(!sample().write(path(QStringLiteral("plain/t.tmpl")), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!sample().write(path(QStringLiteral("missing/t.tmpl"))));
    }

    void naming_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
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
};

QTEST_GUILESS_MAIN(TestRuleTemplate)
#include "tst_ruletemplate.moc"
