// A call from the GUI thread: the caller's event loop keeps turning, the
// progress dialog belongs to the caller's window, Cancel stops the run and
// leaves nothing behind, and there is no dialog without a display.

#include "archivefixture.h"
#include "sevenzip.h"
#include "sevenziplibrary.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace {

// Makes the dialog appear on the offscreen platform too.
const char kForceDialog[] = "VW_ARCHIVER_SHOW_PROGRESS";

// A window that counts how often it was painted.
class PaintCounter final : public QWidget
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

// A file of zeros that takes no disk space but seconds to compress.
bool addSparseFile(ArchiveFixture &fixture, const QString &name, qint64 size)
{
    QFile file(fixture.source() + QLatin1Char('/') + name);
    return file.open(QIODevice::WriteOnly) && file.resize(size);
}

} // namespace

class ProgressTest final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void callerKeepsRunningWithoutDialog();
    void cancelFromDialogStopsAndCleansUp();

private:
    SevenZipLibrary m_library;
};

void ProgressTest::initTestCase()
{
    QVERIFY2(m_library.isLoaded(), qPrintable(m_library.errorString()));
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
}

void ProgressTest::callerKeepsRunningWithoutDialog()
{
    ArchiveFixture fixture;
    QVERIFY(addSparseFile(fixture, QStringLiteral("zeros.bin"), 96 * 1024 * 1024));
    QVERIFY(fixture.writeList({QStringLiteral("zeros.bin")}, false));
    int ticks = 0;
    bool sawRunning = false;
    bool sawDialog = false;
    QTimer timer;
    connect(&timer, &QTimer::timeout, this, [&] {
        ++ticks;
        sawRunning = sawRunning || m_library.running() != 0;
        sawDialog = sawDialog || QApplication::activeModalWidget() != nullptr;
    });
    timer.start(5);
    const int code = m_library.run(
        fixture.commandLine(QStringLiteral("-tzip"), fixture.output() + QStringLiteral("/B.zip"))
            .toUtf8());
    timer.stop();
    QCOMPARE(code, SEVENZIP_OK);
    QVERIFY(ticks > 0);
    QVERIFY(sawRunning);
    QVERIFY(!sawDialog);
    QCOMPARE(m_library.running(), 0);
}

void ProgressTest::cancelFromDialogStopsAndCleansUp()
{
    ArchiveFixture fixture;
    QVERIFY(addSparseFile(fixture, QStringLiteral("zeros.bin"), 8LL * 1024 * 1024 * 1024));
    QVERIFY(fixture.writeList({QStringLiteral("zeros.bin")}, false));
    PaintCounter owner;
    owner.resize(200, 100);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));

    QWidget *dialogParent = nullptr;
    QString label;
    QElapsedTimer sinceCancel;
    QElapsedTimer dialogShown;
    int paintsBefore = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, this, [&] {
        owner.update();
        auto *dialog = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
        if (dialog == nullptr || sinceCancel.isValid())
            return;
        if (!dialogShown.isValid()) {
            dialogShown.start();
            dialogParent = dialog->parentWidget();
            paintsBefore = owner.paints;
            return;
        }
        if (dialogShown.elapsed() < 600)
            return;
        label = dialog->labelText();
        auto *cancel = dialog->findChild<QPushButton *>();
        QVERIFY(cancel != nullptr);
        sinceCancel.start();
        cancel->click();
    });
    timer.start(50);
    qputenv(kForceDialog, "1");
    const int code = m_library.run(
        fixture.commandLine(QStringLiteral("-tzip"), fixture.output() + QStringLiteral("/B.zip"))
            .toUtf8(),
        nullptr, owner.winId());
    qunsetenv(kForceDialog);
    timer.stop();

    QVERIFY(sinceCancel.isValid());
    QCOMPARE(code, SEVENZIP_ERROR_CANCELLED);
    // Stopping takes well under a second; the bound leaves room for a busy
    // machine while still failing a run that ignores Cancel.
    QVERIFY2(sinceCancel.elapsed() < 5000, qPrintable(QString::number(sinceCancel.elapsed())));
    QCOMPARE(dialogParent, &owner);
    QVERIFY2(label.contains(QStringLiteral("zeros.bin")) && label.contains(QStringLiteral(" of ")),
             qPrintable(label));
    QVERIFY(owner.paints > paintsBefore);
    QCOMPARE(fixture.outputFiles(), QStringList());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(m_library.running(), 0);
}

QTEST_MAIN(ProgressTest)
#include "tst_progress.moc"
