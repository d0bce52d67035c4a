/*
 * Tests WindowLayout, which saves and restores a main window's layout and a tree view's column
 * widths through a VSettings ini file in the test home's data folder. init removes the ini file
 * and makes a fresh settings instance, and cleanup deletes it, so no test sees values another one
 * wrote. The tests cover the first start's defaults, widths read from hand-written ini text, a
 * save-then-reload round trip, and null windows or views.
 */
#include "settings/vsettings.h"
#include "testsupport.h"
#include "ui/windowlayout.h"

#include <QFile>
#include <QMainWindow>
#include <QStandardItemModel>
#include <QToolBar>
#include <QTreeView>
#include <QtTest>

namespace {
// Object names of the six tool bars; the tests also walk this list to check each bar's visibility.
const char *const kToolBars[] = {"toolBarProject", "toolBarEdit", "toolBarBackup",
                                 "toolBarRoot",    "toolBarTool", "toolBarElse"};

// A main window as the program's: its tool bars and a file view of three
// columns in the middle.
struct SampleWindow
{
    SampleWindow()
    {
        // Each bar gets its name as both title and object name; bar() finds it again by the object
        // name.
        for (const char *name : kToolBars)
            window.addToolBar(QLatin1String(name))->setObjectName(QLatin1String(name));
        view.setModel(&model);
        window.setCentralWidget(&view);
    }
    QToolBar *bar(const char *name) const
    {
        return window.findChild<QToolBar *>(QLatin1String(name));
    }

    QMainWindow window;
    // Declared after window, so it is built after its parent and destroyed before it, and the
    // window never deletes a member it does not own.
    QTreeView view{&window};
    // One row and three columns, the three widths the tests save and restore.
    QStandardItemModel model{1, 3};
};
} // namespace

// The main window's layout and the file view's column widths through the
// settings file.
class TestWindowLayout : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void windowAndColumnsFirstStart();
    void windowAndColumnsRestored();
    void savedLayoutComesBack();
    void noWindowNoView();

private:
    QString iniPath() const { return m_home.dataFolder() + QStringLiteral("/Vaultwise.ini"); }
    TestHome m_home;
    VSettings *m_settings = nullptr;
};

void TestWindowLayout::init()
{
    // Without the file, the new instance starts from no saved values at all.
    QFile::remove(iniPath());
    m_settings = VSettings::instance(iniPath());
}

void TestWindowLayout::cleanup()
{
    // The test owns the instance; deleting it lets the next init make a new one for the same path.
    delete m_settings;
    m_settings = nullptr;
}

void TestWindowLayout::windowAndColumnsFirstStart()
{
    SampleWindow sample;
    sample.window.resize(800, 600);
    sample.window.show();
    WindowLayout layout(m_settings);
    // With empty settings the restores still succeed and apply the first start's layout.
    QVERIFY(layout.restoreWindow(&sample.window));
    QVERIFY(layout.restoreColumns(&sample.view, 3));
    for (const char *name : kToolBars) {
        // On a first start only the backup and root tool bars are visible.
        const bool shown = QByteArray(name) == "toolBarBackup" || QByteArray(name) == "toolBarRoot";
        QCOMPARE(sample.bar(name)->isVisible(), shown);
    }
    // The default first column takes half the view, e.g. 350 pixels of a view 700 wide.
    QCOMPARE(sample.view.columnWidth(0), sample.view.width() / 2);
}

void TestWindowLayout::windowAndColumnsRestored()
{
    // Widths for columns 0 and 1 only, so column 2 must fall back.
    QVERIFY(writeFile(iniPath(), "[MainWindow]\nfileView0=120\nfileView1=77\n"));
    QVERIFY(m_settings->load());
    QTreeView view;
    // The model has four columns, but only the first three are restored.
    QStandardItemModel model(1, 4);
    view.setModel(&model);
    QVERIFY(WindowLayout(m_settings).restoreColumns(&view, 3));
    QCOMPARE(view.columnWidth(0), 120);
    QCOMPARE(view.columnWidth(1), 77);
    QCOMPARE(view.columnWidth(2), 50); // missing
}

void TestWindowLayout::savedLayoutComesBack()
{
    // The file was removed in init, so loading with no file must still succeed.
    QVERIFY(m_settings->load());
    SampleWindow first;
    first.window.setGeometry(40, 50, 640, 480);
    first.window.show();
    first.bar("toolBarEdit")->setVisible(false);
    first.view.setColumnWidth(0, 210);
    first.view.setColumnWidth(1, 61);
    WindowLayout layout(m_settings);
    QVERIFY(layout.saveWindow(&first.window));
    QVERIFY(layout.saveColumns(&first.view, 3));
    QVERIFY(m_settings->save());
    const QByteArray text = readFile(iniPath());
    // The saved text must hold the [MainWindow] section starting a line, with geometry as its
    // first key.
    QVERIFY(text.contains("\n[MainWindow]\ngeometry="));
    QVERIFY(text.contains("\nfileView0=210\nfileView1=61\n"));

    // A new instance for the same path makes the restore read the written file, not values kept in
    // memory.
    delete m_settings;
    m_settings = VSettings::instance(iniPath());
    QVERIFY(m_settings->load());
    // Not shown before the restore, so the visibility checked below comes from the saved state.
    SampleWindow again;
    WindowLayout restored(m_settings);
    QVERIFY(restored.restoreWindow(&again.window));
    QVERIFY(restored.restoreColumns(&again.view, 3));
    again.window.show();
    // Only the size is compared, not the position set by setGeometry.
    QCOMPARE(again.window.size(), first.window.size());
    // The saved state, not the first start's tool bars.
    QVERIFY(!again.bar("toolBarEdit")->isVisible());
    QVERIFY(again.bar("toolBarProject")->isVisible());
    QCOMPARE(again.view.columnWidth(0), 210);
    QCOMPARE(again.view.columnWidth(1), 61);
}

void TestWindowLayout::noWindowNoView()
{
    WindowLayout layout(m_settings);
    // Each call refuses a null window or view and returns false.
    QVERIFY(!layout.restoreWindow(nullptr));
    QVERIFY(!layout.saveWindow(nullptr));
    QVERIFY(!layout.restoreColumns(nullptr, 3));
    QVERIFY(!layout.saveColumns(nullptr, 3));
}

QTEST_MAIN(TestWindowLayout)
#include "tst_windowlayout.moc"
