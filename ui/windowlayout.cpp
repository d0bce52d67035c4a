/*
 * Moves the main window's geometry and tool bar state, and the tree view's column widths, between
 * the widgets and VSettings. Each restore treats a missing settings file as the first start, and
 * every method returns false only when given a null widget.
 */
#include "ui/windowlayout.h"

#include "settings/vsettings.h"

#include <QMainWindow>
#include <QToolBar>
#include <QTreeView>

bool WindowLayout::restoreWindow(QMainWindow *window)
{
    if (!window)
        return false;
    if (m_settings->fileExists()) {
        window->restoreGeometry(m_settings->windowGeometry());
        // The state version 0 must match the one saveWindow stores, or Qt's restoreState rejects
        // the stored state.
        window->restoreState(m_settings->windowState(), 0);
        return true;
    }
    // First start: only the backup and root folder tool bars are shown.
    const char *const shown[] = {"toolBarBackup", "toolBarRoot"};
    const char *const hidden[] = {"toolBarProject", "toolBarEdit", "toolBarTool", "toolBarElse"};
    for (const char *name : shown) {
        if (auto *bar = window->findChild<QToolBar *>(QLatin1String(name)))
            bar->setVisible(true);
    }
    for (const char *name : hidden) {
        if (auto *bar = window->findChild<QToolBar *>(QLatin1String(name)))
            bar->setVisible(false);
    }
    return true;
}

bool WindowLayout::saveWindow(QMainWindow *window)
{
    if (!window)
        return false;
    m_settings->setWindowLayout(window->saveGeometry(), window->saveState(0));
    return true;
}

bool WindowLayout::restoreColumns(QTreeView *view, int count)
{
    if (!view)
        return false;
    if (!m_settings->fileExists()) {
        // Only column 0 is set, e.g. 400 pixels for an 800-pixel view.
        view->setColumnWidth(0, view->width() / 2);
        return true;
    }
    for (int i = 0; i < count; ++i)
        view->setColumnWidth(i, m_settings->columnWidth(i, 50));
    return true;
}

bool WindowLayout::saveColumns(QTreeView *view, int count)
{
    if (!view)
        return false;
    for (int i = 0; i < count; ++i)
        m_settings->setColumnWidth(i, view->columnWidth(i));
    return true;
}
