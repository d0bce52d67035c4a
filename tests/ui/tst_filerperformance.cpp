#include "app/vaultwiseapplication.h"
#include "project/vproject.h"
#include "settings/vsettings.h"
#include "testsupport.h"
#include "ui/filermodel.h"
#include "ui/vfiler.h"
#include "ui/vtreeview.h"
#include "uitestsupport.h"

#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QtTest>

// The file view asks for a colour on every paint of every cell; the project's
// status cache must keep that to one classification per entry shown.
class TestFilerPerformance : public QObject
{
    Q_OBJECT
public:
    explicit TestFilerPerformance(const QString &home) : m_home(home) {}

private slots:
    void repaintingClassifiesNothingAgain();

private:
    QString m_home;
};

void TestFilerPerformance::repaintingClassifiesNothingAgain()
{
    constexpr int kEntries = 20000;
    const QString root = m_home + QStringLiteral("/big");
    QVERIFY(QDir().mkpath(root));
    for (int i = 0; i < kEntries; ++i) {
        QFile file(root + QStringLiteral("/file%1.%2")
                              .arg(i, 5, 10, QLatin1Char('0'))
                              .arg(i % 3 == 0 ? QStringLiteral("bak") : QStringLiteral("txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QString projectFile = m_home + QStringLiteral("/big.vwp");
    QVERIFY(writeProject(projectFile, root, "FolderNest=true\nExcludes=*.bak\n"));
    VProject project(projectFile, VaultwiseApplication::application()->settings());

    VTreeView view;
    view.setSortingEnabled(true);
    view.resize(700, 500);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    VFiler filer(nullptr, &view, &project, root);
    // The folder is listed in the background: building the view returns at
    // once and the window goes on handling events meanwhile.
    QCOMPARE(filer.model()->rowCount(view.rootIndex()), 0);
    QTRY_COMPARE_WITH_TIMEOUT(filer.model()->rowCount(view.rootIndex()), kEntries, 120000);

    view.viewport()->repaint();
    const int firstPaint = project.statusClassifications();
    QVERIFY(firstPaint > 0);
    QVERIFY2(firstPaint < 200, "only the visible entries are classified");
    qInfo("first paint classified %d of %d entries", firstPaint, kEntries);

    for (int i = 0; i < 5; ++i)
        view.viewport()->repaint();
    QCOMPARE(project.statusClassifications(), firstPaint);

    // Scrolling classifies the entries that come into view, once.
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / 2);
    view.viewport()->repaint();
    const int afterScroll = project.statusClassifications();
    QVERIFY(afterScroll > firstPaint);
    QVERIFY(afterScroll < 2 * firstPaint + 50);
    view.verticalScrollBar()->setValue(0);
    view.viewport()->repaint();
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / 2);
    view.viewport()->repaint();
    QCOMPARE(project.statusClassifications(), afterScroll);
}

int main(int argc, char *argv[])
{
    TestHome home;
    VaultwiseApplication application(argc, argv);
    TestFilerPerformance test(home.path());
    return QTest::qExec(&test, argc, argv);
}

#include "tst_filerperformance.moc"
