#include "ui/vtreeview.h"

VTreeView::VTreeView(QWidget *parent) : QTreeView(parent) {}

void VTreeView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // The base class scrolls the new entry into view and repaints both rows;
    // without it keyboard moves would leave the current entry off screen.
    QTreeView::currentChanged(current, previous);
    emit CurrentChanged(current);
}
