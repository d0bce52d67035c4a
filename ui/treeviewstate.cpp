/*
 * Records which folders of a file-system tree view are expanded and which entry is current, by
 * path, and replays them onto a model. capture walks the model from the view's root and descends
 * only into expanded children, so folders inside collapsed subtrees are never listed. restore
 * expands the saved paths in that same parents-first order and then reselects the current path.
 */
#include "ui/treeviewstate.h"

#include <QFileInfo>
#include <QFileSystemModel>
#include <QTreeView>

namespace {
// Depth first, parents before their children.
void collectExpanded(const QTreeView *view, const QFileSystemModel *model,
                     const QModelIndex &parent, QStringList &paths)
{
    const int rows = model->rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex child = model->index(row, 0, parent);
        if (!view->isExpanded(child))
            continue;
        paths << model->filePath(child);
        collectExpanded(view, model, child, paths);
    }
}
} // namespace

TreeViewState TreeViewState::capture(const QTreeView *view, const QFileSystemModel *model)
{
    TreeViewState state;
    // A null view or model, or a view that shows another model, yields an empty state whose
    // restore does nothing.
    if (!view || !model || view->model() != model)
        return state;
    collectExpanded(view, model, view->rootIndex(), state.m_expanded);
    const QModelIndex current = view->currentIndex();
    if (current.isValid())
        state.m_current = model->filePath(current);
    return state;
}

void TreeViewState::restore(QTreeView *view, QFileSystemModel *model) const
{
    for (const QString &path : m_expanded) {
        // index() adds the folders of a path the model has not read yet.
        if (QFileInfo(path).isDir())
            view->expand(model->index(path));
    }
    // A current entry that has since been deleted is skipped, which leaves the view's current
    // index as the new model set it.
    if (!m_current.isEmpty() && QFileInfo::exists(m_current)) {
        const QModelIndex current = model->index(m_current);
        if (current.isValid())
            view->setCurrentIndex(current);
    }
}
