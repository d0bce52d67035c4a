#include "ui/vfiler.h"

#include "project/vproject.h"
#include "ui/filermodel.h"

#include <QItemSelectionModel>
#include <QTreeView>

VFiler::VFiler(QObject *parent, QTreeView *view, VProject *project, const QString &root)
    : QObject(parent), m_view(view), m_model(new FilerModel(this, project)), m_root(root)
{
    QDir::Filters filters = QDir::NoDotAndDotDot | QDir::AllDirs | QDir::Files;
    // Hidden and system entries are listed only when the project takes them in.
    if (project && project->record().rule.IncludeSystems)
        filters |= QDir::System | QDir::Hidden;
    // A root folder that does not exist has no index; the view would then show
    // the top of the file system as if it were the root. List nothing instead.
    if (!QFileInfo(root).isDir())
        filters = QDir::NoDotAndDotDot;
    m_model->setFilter(filters);
    const QModelIndex rootIndex = m_model->setRootPath(root);

    // The view makes a new selection model for every model it is given and
    // keeps the old one; it belongs to the previous model, so it goes.
    QItemSelectionModel *previousSelection = m_view->selectionModel();
    m_view->setModel(m_model);
    if (previousSelection && previousSelection != m_view->selectionModel())
        delete previousSelection;
    m_view->setRootIndex(rootIndex);
}

VFiler::~VFiler() = default;

QString VFiler::filePath(const QModelIndex &index) const
{
    return index.isValid() ? m_model->filePath(index) : QString();
}

QFileInfo VFiler::fileInfo(const QModelIndex &index) const
{
    return index.isValid() ? m_model->fileInfo(index) : QFileInfo();
}
