/*
 * Tests the about dialog's texts, colours, picture and version labels, and that its OK button
 * closes it. Most tests build the form from explicit LibraryVersions, so the labels do not depend
 * on the installed libraries. Only currentVersions reads the real versions. The archiver version
 * lookup is checked on its own with a library file, a missing path and an unrelated library.
 */
#include "ui/aboutform.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsView>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>

class TestAboutForm : public QObject
{
    Q_OBJECT
private slots:
    void texts();
    void libraryLabels_data();
    void libraryLabels();
    void currentVersions();
    void archiverVersion_data();
    void archiverVersion();
    void okCloses();

private:
    // Assumes the label exists; a missing child would be dereferenced as null.
    static QString label(const AboutForm &form, const char *name)
    {
        return form.findChild<QLabel *>(QLatin1String(name))->text();
    }
};

void TestAboutForm::texts()
{
    // Empty versions, so only the fixed texts matter here.
    AboutForm form(LibraryVersions{});
    QCOMPARE(form.windowTitle(), QStringLiteral("About Vaultwise"));
    QCOMPARE(label(form, "labelTitle"), QStringLiteral("Vaultwise"));
    QCOMPARE(label(form, "labelVersion"), QStringLiteral("[ Ver, 2.0.3 ]"));
    for (const char *name : {"labelTitle", "labelVersion", "labelWebSite"}) {
        const QColor color =
            form.findChild<QLabel *>(QLatin1String(name))->palette().color(QPalette::WindowText);
        QCOMPARE(color, QColor(0x10, 0x10, 0xff));
    }
    // No address that leads nowhere: the program has no web site.
    form.show();
    // Visibility is checked after show(), since a widget reports not visible before its window is
    // shown.
    QVERIFY(!form.findChild<QLabel *>(QStringLiteral("labelWebSite"))->isVisible());
    for (const QLabel *each : form.findChildren<QLabel *>())
        QVERIFY2(!each->text().contains(QLatin1String("example.")), qPrintable(each->text()));

    const auto *text = form.findChild<QTextEdit *>(QStringLiteral("listText"));
    QVERIFY(text->isReadOnly());
    const QStringList lines = text->toPlainText().split(QLatin1Char('\n'));
    // Five lines are required, but only the first, second and last are compared word for word.
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines.first(), QStringLiteral("Thank you very much for you are using Vaultwise."));
    QCOMPARE(lines.at(1), QStringLiteral("Vaultwise is easy and powerful backup tool."));
    QCOMPARE(lines.last(), QStringLiteral("We hope your computer life will be more better."));

    const auto *view = form.findChild<QGraphicsView *>(QStringLiteral("grphIcon"));
    QVERIFY(view->scene());
    // Exactly one scene item, and it must be a pixmap item.
    QCOMPARE(view->scene()->items().size(), 1);
    QVERIFY(qgraphicsitem_cast<QGraphicsPixmapItem *>(view->scene()->items().first()));
    QCOMPARE(view->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

void TestAboutForm::libraryLabels_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("shown");
    // A null version shows "unknown", while an empty but non-null one still shows the brackets
    // with nothing inside.
    QTest::newRow("missing") << QString() << "unknown";
    QTest::newRow("no version") << ""
                                << "[ Ver,  ]";
    QTest::newRow("version") << "6.4.2"
                             << "[ Ver, 6.4.2 ]";
}

void TestAboutForm::libraryLabels()
{
    QFETCH(QString, version);
    QFETCH(QString, shown);
    // The three labels line up with the three fields below by index: toolkit, engine, archiver.
    const char *labels[3] = {"lblVerQt", "lblVer7z", "lblVer7zip32"};
    for (int which = 0; which < 3; ++which) {
        LibraryVersions v{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        QString *field[3] = {&v.toolkit, &v.engine, &v.archiver};
        *field[which] = version;
        AboutForm form(v);
        QCOMPARE(label(form, labels[which]), shown);
        // The other two show their own versions.
        QCOMPARE(label(form, labels[(which + 1) % 3]),
                 QStringLiteral("[ Ver, %1 ]").arg(QLatin1Char('a' + (which + 1) % 3)));
    }
}

void TestAboutForm::currentVersions()
{
    const LibraryVersions v = LibraryVersions::current();
    QCOMPARE(v.toolkit, QString::fromLatin1(qVersion()));
    QVERIFY(v.engine.contains(QLatin1String("libdeflate ")));
    QVERIFY(v.engine.contains(QLatin1String("zlib ")));
    // The test program's folder holds no archiver library.
    QVERIFY(v.archiver.isNull());
    // The default constructor reads the current versions, so its labels follow the values checked
    // above.
    AboutForm form;
    QCOMPARE(label(form, "lblVerQt"), QStringLiteral("[ Ver, %1 ]").arg(qVersion()));
    QCOMPARE(label(form, "lblVer7zip32"), QStringLiteral("unknown"));
}

void TestAboutForm::archiverVersion_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("version");
    QTest::newRow("program's library") << VW_BIN_DIR "/lib7-zip32.so"
                                       << "2.03";
    QTest::newRow("missing") << VW_BIN_DIR "/no-such-library.so" << QString();
    // A system library that loads but is not the archiver also gives a null version.
    QTest::newRow("no archiver entries") << "libz.so.1" << QString();
}

void TestAboutForm::archiverVersion()
{
    QFETCH(QString, fileName);
    QFETCH(QString, version);
    QCOMPARE(LibraryVersions::archiverVersion(fileName), version);
}

void TestAboutForm::okCloses()
{
    AboutForm form(LibraryVersions{});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *ok = form.findChild<QPushButton *>(QStringLiteral("btnOK"));
    // OK is the default button, so Enter would close the dialog too.
    QVERIFY(ok->isDefault());
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(!form.isVisible());
}

QTEST_MAIN(TestAboutForm)
#include "tst_aboutform.moc"
