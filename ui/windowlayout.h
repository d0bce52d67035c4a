#pragma once

class QMainWindow;
class QTreeView;
class VSettings;

// The main window's layout and the file view's column widths, kept in the
// settings file: the widget side of the "MainWindow" group of VSettings.
class WindowLayout final
{
public:
    explicit WindowLayout(VSettings *settings) : m_settings(settings) {}

    // Restores the stored geometry and tool bars; on the first start (no
    // settings file) shows only the backup and root folder tool bars.
    bool restoreWindow(QMainWindow *window);
    bool saveWindow(QMainWindow *window);
    // Restores the widths of the first `count` columns (50 when one is not
    // stored); on the first start gives the first column half the view.
    bool restoreColumns(QTreeView *view, int count);
    bool saveColumns(QTreeView *view, int count);

private:
    VSettings *m_settings;
};
