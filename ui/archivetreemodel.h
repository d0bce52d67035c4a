#pragma once

#include "restore/archiveentry.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QStandardItemModel>

// The entries of an archive as a tree of folders and files with their size
// and modification time. Each row keeps the entry name it stands for, so a
// selection of rows becomes a restore's selection; folders the archive only
// holds implicitly (through their files' names) are rows too.
class ArchiveTreeModel final : public QStandardItemModel
{
    Q_OBJECT
public:
    enum Column
    {
        NameColumn,
        SizeColumn,
        ModifiedColumn,
        ColumnCount
    };
    // The entry name (bytes) of a row, in the name column.
    static constexpr int EntryNameRole = Qt::UserRole + 1;
    // What the columns sort by: folders before files, then names without
    // regard to case; sizes and times as numbers.
    static constexpr int SortRole = Qt::UserRole + 2;

    explicit ArchiveTreeModel(QObject *parent = nullptr);

    void setEntries(const QList<ArchiveEntry> &entries);
    // The entry name a row stands for; folders end with "/".
    static QByteArray entryName(const QModelIndex &index);

private:
    QStandardItem *folderItem(const QByteArray &path, bool utf8);

    QHash<QByteArray, QStandardItem *> m_folders;
};
