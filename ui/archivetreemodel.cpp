/*
 * Turns a flat list of archive entries into a three-column tree. setEntries resets the model and,
 * for each entry, gets its parent folder row from folderItem, which creates missing ancestors
 * recursively and caches folder rows by their slash-ended path in m_folders. makeRow builds each
 * row with the entry name and sort keys; setEntries then fills in size and time. The cache is
 * cleared together with the rows.
 */
#include "ui/archivetreemodel.h"

#include <QDateTime>
#include <QLocale>

namespace {
// A temporary entry lets one path segment be decoded by displayName, with its utf8 flag, like a
// whole entry.
QString segmentText(const QByteArray &segment, bool utf8)
{
    ArchiveEntry part;
    part.name = segment;
    part.utf8 = utf8;
    return part.displayName();
}

QList<QStandardItem *> makeRow(const QString &name, const QByteArray &entryName, bool folder)
{
    auto *nameItem = new QStandardItem(name);
    nameItem->setData(entryName, ArchiveTreeModel::EntryNameRole);
    // Folder "Docs" gets "0docs" and file "a.txt" gets "1a.txt", so folders sort first and case is
    // ignored.
    nameItem->setData(QString(QLatin1Char(folder ? '0' : '1') + name.toCaseFolded()),
                      ArchiveTreeModel::SortRole);
    QList<QStandardItem *> row{nameItem, new QStandardItem, new QStandardItem};
    for (QStandardItem *item : row)
        item->setEditable(false);
    // Folder rows keep size -1 and time 0 as sort keys; file rows overwrite both.
    row.at(ArchiveTreeModel::SizeColumn)->setData(qint64(-1), ArchiveTreeModel::SortRole);
    row.at(ArchiveTreeModel::ModifiedColumn)->setData(qint64(0), ArchiveTreeModel::SortRole);
    return row;
}
} // namespace

ArchiveTreeModel::ArchiveTreeModel(QObject *parent) : QStandardItemModel(parent)
{
    setHorizontalHeaderLabels({tr("Name"), tr("Size"), tr("Modified")});
}

QByteArray ArchiveTreeModel::entryName(const QModelIndex &index)
{
    return index.siblingAtColumn(NameColumn).data(EntryNameRole).toByteArray();
}

QStandardItem *ArchiveTreeModel::folderItem(const QByteArray &path, bool utf8)
{
    if (path.isEmpty())
        return invisibleRootItem();
    const auto found = m_folders.constFind(path);
    if (found != m_folders.constEnd())
        return *found;
    // For "a/b/" the search starts at index 2 and finds slash 1, giving parent "a/" and segment
    // "b"; for "a/" slash is -1, giving the root and segment "a".
    const qsizetype slash = path.size() > 1 ? path.lastIndexOf('/', path.size() - 2) : -1;
    // The recursion ends at the empty path (the root) or at a folder already cached.
    QStandardItem *parent = folderItem(path.left(slash + 1), utf8);
    const QByteArray segment = path.mid(slash + 1, path.size() - slash - 2);
    const QList<QStandardItem *> row = makeRow(segmentText(segment, utf8), path, true);
    parent->appendRow(row);
    // Cached by full path, so every later entry under this folder reuses the same row.
    m_folders.insert(path, row.first());
    return row.first();
}

void ArchiveTreeModel::setEntries(const QList<ArchiveEntry> &entries)
{
    // One reset instead of a signal per row: views and proxies (which sort)
    // take the whole tree at once.
    beginResetModel();
    // Signals are blocked only between the reset's begin and end, so views get the reset and none
    // of the per-row signals.
    const bool blocked = blockSignals(true);
    // Rows go first, then the cache, whose pointers would otherwise point at deleted items.
    removeRows(0, rowCount());
    m_folders.clear();
    const QLocale locale;
    for (const ArchiveEntry &entry : entries) {
        QByteArray name = entry.name;
        // Leading slashes and empty segments are shown, not hidden: such an
        // entry is refused on restore and the tree shows where it is.
        if (name.isEmpty())
            continue;
        // A time of zero or less shows as an empty cell.
        const QString modified =
            entry.modified > 0 ? locale.toString(QDateTime::fromSecsSinceEpoch(entry.modified),
                                                 QLocale::ShortFormat)
                               : QString();
        // An explicit folder entry finds or makes its row and only sets the time, also when its
        // files came first and made the row already.
        if (entry.folder) {
            if (!name.endsWith('/'))
                name += '/';
            QStandardItem *folder = folderItem(name, entry.utf8);
            // The time cell is a sibling in the parent, found through the folder's row number.
            QStandardItem *parent = folder->parent() ? folder->parent() : invisibleRootItem();
            QStandardItem *time = parent->child(folder->row(), ModifiedColumn);
            time->setText(modified);
            time->setData(entry.modified, SortRole);
            continue;
        }
        // For "a/b.txt" slash is 1, giving parent "a/" and name "b.txt"; with no slash it is -1
        // and the parent is the root.
        const qsizetype slash = name.lastIndexOf('/');
        QStandardItem *parent = folderItem(name.left(slash + 1), entry.utf8);
        const QList<QStandardItem *> row =
            makeRow(segmentText(name.mid(slash + 1), entry.utf8), name, false);
        row.at(SizeColumn)->setText(locale.formattedDataSize(entry.size));
        // The raw byte count is kept both as user data and as the sort key.
        row.at(SizeColumn)->setData(entry.size, Qt::UserRole);
        row.at(SizeColumn)->setData(entry.size, SortRole);
        row.at(SizeColumn)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row.at(ModifiedColumn)->setText(modified);
        row.at(ModifiedColumn)->setData(entry.modified, SortRole);
        if (entry.link)
            row.first()->setToolTip(tr("A symbolic link: restore does not create it."));
        parent->appendRow(row);
    }
    blockSignals(blocked);
    endResetModel();
}
