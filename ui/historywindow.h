#pragma once

#include <QDialog>
#include <QString>

class BackupHistory;
class HistoryModel;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeView;

// The backup history of the current project: its recorded runs, newest
// first, in the colour of their outcome, and below them the details of the
// selected run (the archive, what was stored, the cause, every file left
// out and the run's report); a run whose archive is still there can be
// restored from. A history that cannot be read is said so in
// the window; it never stops the program.
class HistoryWindow final : public QDialog
{
    Q_OBJECT
public:
    // Shows the runs `history` holds for `projectFile`; a project without a
    // file has none.
    HistoryWindow(const BackupHistory &history, const QString &projectFile,
                  const QString &projectTitle, QWidget *parent = nullptr);
    ~HistoryWindow() override;

    HistoryModel *model() const { return m_model; }

signals:
    // The user asked to restore from the archive of the selected run.
    void restoreRequested(const QString &archive);

private:
    void onCurrentRowChanged();

    HistoryModel *m_model;
    QTreeView *m_runView;
    QPlainTextEdit *m_details;
    QLabel *m_message;
    QPushButton *m_restore;
};
