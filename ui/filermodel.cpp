#include "ui/filermodel.h"

#include "project/vproject.h"

FilerModel::FilerModel(QObject *parent, VProject *project)
    : QFileSystemModel(parent), m_project(project)
{}

FilerModel::~FilerModel() = default;

QVariant FilerModel::data(const QModelIndex &index, int role) const
{
    // Every column of a row takes the colour of the row's entry.
    if (index.isValid() && role == Qt::ForegroundRole && m_project) {
        const QVariant color = m_project->statusColor(filePath(index), fileInfo(index));
        if (color.isValid())
            return color;
    }
    return QFileSystemModel::data(index, role);
}
