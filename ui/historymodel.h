#pragma once

#include "history/backuprun.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>

// The recorded runs of one project as rows, newest first as given: when it
// started, how it ended (in the outcome's colour), the archive (marked when
// it no longer exists), the files stored, the time taken and whether the
// archive was verified.
class HistoryModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column
    {
        StartedColumn,
        OutcomeColumn,
        ArchiveColumn,
        FilesColumn,
        TimeColumn,
        VerifiedColumn,
        ColumnCount
    };

    explicit HistoryModel(QObject *parent = nullptr);

    void setRuns(const QList<BackupRun> &runs);
    const QList<BackupRun> &runs() const { return m_runs; }
    // The run of a row; null outside the rows.
    const BackupRun *run(int row) const;

    // The text colour of an outcome in the list.
    static QColor outcomeColor(RunOutcome outcome);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QVariant text(const BackupRun &run, int column) const;

    QList<BackupRun> m_runs;
};
