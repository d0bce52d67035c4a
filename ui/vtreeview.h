#pragma once

#include <QTreeView>

// The main window's file tree. It reports every change of the current entry
// through CurrentChanged, so the window can follow the entry with its rule
// commands.
class VTreeView final : public QTreeView
{
    Q_OBJECT
public:
    explicit VTreeView(QWidget *parent = nullptr);

signals:
    void CurrentChanged(const QModelIndex &index);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    // A wider or narrower view scales every column but the last by the same
    // factor, so a maximised window shares its width among all columns
    // instead of giving it all to the last one.
    void resizeEvent(QResizeEvent *event) override;
};
