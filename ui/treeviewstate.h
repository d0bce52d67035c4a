#pragma once

#include <QString>
#include <QStringList>

class QFileSystemModel;
class QTreeView;

// What the user opened in a file tree: the expanded folders and the current
// entry, by path. Taken from a view before its model is replaced and put
// back on the new model over the same root folder, so a refresh does not
// collapse the tree.
class TreeViewState final
{
public:
    // The state of `view`, which shows `model`.
    static TreeViewState capture(const QTreeView *view, const QFileSystemModel *model);

    // Expands the folders that still exist and makes the remembered entry
    // current again. Folders are expanded parents first.
    void restore(QTreeView *view, QFileSystemModel *model) const;

    const QStringList &expandedFolders() const { return m_expanded; }
    QString currentPath() const { return m_current; }

private:
    QStringList m_expanded;
    QString m_current;
};
