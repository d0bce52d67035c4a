#include "ui/vtreeview.h"

#include <QHeaderView>
#include <QResizeEvent>

VTreeView::VTreeView(QWidget *parent) : QTreeView(parent) {}

void VTreeView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // The base class scrolls the new entry into view and repaints both rows;
    // without it keyboard moves would leave the current entry off screen.
    QTreeView::currentChanged(current, previous);
    emit CurrentChanged(current);
}

void VTreeView::resizeEvent(QResizeEvent *event)
{
    const int before = event->oldSize().width();
    const int after = event->size().width();
    // The last column stretches over what the others leave.
    const int scaled = header()->count() - 1;
    if (before > 0 && after > 0 && before != after) {
        for (int column = 0; column < scaled; ++column) {
            const qint64 width = qint64(columnWidth(column)) * after / before;
            setColumnWidth(column, int(qMax<qint64>(width, header()->minimumSectionSize())));
        }
    }
    QTreeView::resizeEvent(event);
}
