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
};
