/*
 * Checks the splash screen returned by showStartupSplash. It must be visible, show the splash.png
 * resource at its size, and hold a single styled version label inside a frame that is the first
 * item of its layout. A second test installs a compiled translation and checks that the label text
 * goes through it with the version as its argument.
 */
#include "app/vaultwiseapplication.h"
#include "testsupport.h"
#include "ui/startupsplash.h"

#include <QLabel>
#include <QLayout>
#include <QSplashScreen>
#include <QTranslator>
#include <QtTest>
#include <memory>

// The splash screen with its version label.
class TestStartupSplash : public QObject
{
    Q_OBJECT
private slots:
    void showsThePictureWithTheVersionLabel();
    void versionLabelIsTranslated();
};

void TestStartupSplash::showsThePictureWithTheVersionLabel()
{
    // The caller owns the returned splash and deletes it at scope end.
    std::unique_ptr<QSplashScreen> splash(showStartupSplash());
    QVERIFY(splash->isVisible());
    const QPixmap picture(QStringLiteral(":/Vaultwise/Resources/splash.png"));
    QVERIFY(!picture.isNull());
    QCOMPARE(splash->pixmap().size(), picture.size());

    const QList<QLabel *> labels = splash->findChildren<QLabel *>();
    QCOMPARE(labels.size(), 1);
    const QLabel *label = labels.first();
    QCOMPARE(label->text(), QStringLiteral("Version2.0.3"));
    QCOMPARE(label->geometry(), QRect(360, 270, 190, 30));
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(QStringLiteral("#FFFF00")));
    QCOMPARE(label->font().family(), QStringLiteral("Times New Roman"));
    QCOMPARE(label->font().pointSize(), 12);
    QCOMPARE(label->font().weight(), QFont::Bold);
    QVERIFY(!label->font().italic());
    // The frame that holds the label covers the picture.
    auto *frame = qobject_cast<QFrame *>(label->parentWidget());
    QVERIFY(frame);
    QCOMPARE(frame->parentWidget(), splash.get());
    QVERIFY(splash->layout() && splash->layout()->indexOf(frame) == 0);
}

// The label's text comes through the translation, with the version as its
// argument.
void TestStartupSplash::versionLabelIsTranslated()
{
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(VW_BIN_DIR "/vaultwise_ja.pm")));
    const QString pattern = translator.translate("StartupSplash", "Version%1");
    // The translated pattern must differ from the source and still hold %1; otherwise the check
    // could not tell translated text from the source.
    QVERIFY(pattern.contains(QLatin1String("%1")) && pattern != QLatin1String("Version%1"));
    QVERIFY(QCoreApplication::installTranslator(&translator));
    std::unique_ptr<QSplashScreen> splash(showStartupSplash());
    // Removed as soon as the splash exists, so the label text checked below was fixed while the
    // splash was built.
    QCoreApplication::removeTranslator(&translator);
    const QList<QLabel *> labels = splash->findChildren<QLabel *>();
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.first()->text(), QString(pattern).replace(QLatin1String("%1"), "2.0.3"));
}

// A custom main, in place of QTEST_MAIN, so the TestHome exists before a VaultwiseApplication is
// built and the tests run under that application.
int main(int argc, char *argv[])
{
    TestHome home;
    VaultwiseApplication application(argc, argv);
    TestStartupSplash test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startupsplash.moc"
