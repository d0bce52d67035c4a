#pragma once

#include <QFileInfo>
#include <QObject>
#include <QString>

class FilerModel;
class QModelIndex;
class QTreeView;
class VProject;

// Binds one coloured file model to the main window's tree view for one root
// folder. The window throws it away and makes a new one on every refresh;
// deleting it deletes its model.
class VFiler final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Root READ root WRITE setRoot STORED true)
public:
    VFiler(QObject *parent, QTreeView *view, VProject *project, const QString &root);
    ~VFiler() override;

    // Writing Root only replaces the text; the view is not re-rooted.
    QString root() const { return m_root; }
    void setRoot(const QString &root) { m_root = root; }

    FilerModel *model() const { return m_model; }
    QString filePath(const QModelIndex &index) const;
    QFileInfo fileInfo(const QModelIndex &index) const;

private:
    QTreeView *m_view;
    FilerModel *m_model;
    QString m_root;
};
