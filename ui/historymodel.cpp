/*
 * A read-only table over a list of BackupRun values, one row per run in six columns. Cell texts
 * come from HistoryText, and data adds colours, fonts, a tooltip and alignment per column. setRuns
 * swaps the whole list within one model reset, and run gives callers bounds-checked access by row.
 */
#include "ui/historymodel.h"

#include "history/historytext.h"

#include <QFont>

HistoryModel::HistoryModel(QObject *parent) : QAbstractTableModel(parent) {}

void HistoryModel::setRuns(const QList<BackupRun> &runs)
{
    beginResetModel();
    m_runs = runs;
    endResetModel();
}

const BackupRun *HistoryModel::run(int row) const
{
    // A row outside the list gives nullptr, not an exception.
    return row >= 0 && row < m_runs.size() ? &m_runs.at(row) : nullptr;
}

QColor HistoryModel::outcomeColor(RunOutcome outcome)
{
    switch (outcome) {
    case RunOutcome::Success:
        return QColor(0x2e, 0x7d, 0x32); // green
    case RunOutcome::Incomplete:
        return QColor(0xe6, 0x51, 0x00); // orange
    case RunOutcome::Failed:
        return QColor(0xc6, 0x28, 0x28); // red
    case RunOutcome::Cancelled:
        return QColor(0x61, 0x61, 0x61); // grey
    }
    // Reached only by a value outside the four named outcomes.
    return QColor();
}

int HistoryModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: an item's parent index is valid, so it has no children.
    return parent.isValid() ? 0 : int(m_runs.size());
}

int HistoryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant HistoryModel::text(const BackupRun &run, int column) const
{
    switch (column) {
    case StartedColumn:
        return HistoryText::timeText(run.started);
    case OutcomeColumn:
        return HistoryText::outcomeText(run.outcome);
    case ArchiveColumn:
        return HistoryText::archiveText(run);
    case FilesColumn:
        // The stored file count is kept as a number, not as text.
        return run.filesStored;
    case TimeColumn:
        return HistoryText::durationText(run);
    case VerifiedColumn:
        return HistoryText::verifiedText(run.verified);
    }
    return QVariant();
}

QVariant HistoryModel::data(const QModelIndex &index, int role) const
{
    // Rejects invalid indexes and those with a parent, so the at() below stays in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const BackupRun &run = m_runs.at(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return text(run, column);
    case Qt::ToolTipRole:
        // The archive cell repeats its text as a tooltip; other cells have none.
        return column == ArchiveColumn ? QVariant(HistoryText::archiveText(run)) : QVariant();
    case Qt::ForegroundRole:
        if (column == OutcomeColumn)
            return outcomeColor(run.outcome);
        // The archive cell turns grey when archiveIsGone says the archive no longer exists.
        if (column == ArchiveColumn && HistoryText::archiveIsGone(run))
            return QColor(Qt::gray);
        return QVariant();
    case Qt::FontRole:
        if (column == OutcomeColumn ||
            (column == ArchiveColumn && HistoryText::archiveIsGone(run))) {
            QFont font;
            // One font serves both cases: bold for the outcome, italic for an archive that is
            // gone.
            font.setBold(column == OutcomeColumn);
            font.setItalic(column == ArchiveColumn);
            return font;
        }
        return QVariant();
    case Qt::TextAlignmentRole:
        // The file count is right-aligned, like numbers.
        return column == FilesColumn ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter))
                                     : QVariant();
    }
    return QVariant();
}

QVariant HistoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display labels; vertical headers and other roles get nothing.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case StartedColumn:
        return tr("Started");
    case OutcomeColumn:
        return tr("Outcome");
    case ArchiveColumn:
        return tr("Archive");
    case FilesColumn:
        return tr("Files");
    case TimeColumn:
        return tr("Time taken");
    case VerifiedColumn:
        return tr("Verification");
    }
    return QVariant();
}
