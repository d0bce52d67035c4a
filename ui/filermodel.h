#pragma once

#include <QFileSystemModel>

class VProject;

// A file-system model whose entries take the text colour of their rule
// status, as the project answers it (from its status cache after the first
// question for a path).
class FilerModel final : public QFileSystemModel
{
    Q_OBJECT
public:
    FilerModel(QObject *parent, VProject *project);
    ~FilerModel() override;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    VProject *m_project;
};
