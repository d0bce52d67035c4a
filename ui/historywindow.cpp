/*
 * Builds the backup history dialog: the project's runs are read from the history once, during
 * construction, into the model behind a tree view that sits above a read-only details pane, with a
 * message line and a Restore button. Selecting a row fills the pane with that run's details text.
 * Restore is enabled only when the run's archive path is set and the file exists. Pressing Restore
 * emits the archive path and leaves the restore itself to whoever listens. The selection signal is
 * connected only after the model is filled, and the first row is then made current so the pane and
 * button describe it at once.
 */
#include "ui/historywindow.h"

#include "history/backuphistory.h"
#include "history/historytext.h"
#include "ui/historymodel.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>

HistoryWindow::HistoryWindow(const BackupHistory &history, const QString &projectFile,
                             const QString &projectTitle, QWidget *parent)
    : QDialog(parent), m_model(new HistoryModel(this)), m_runView(new QTreeView),
      m_details(new QPlainTextEdit), m_message(new QLabel),
      m_restore(new QPushButton(tr("&Restore...")))
{
    setObjectName(QStringLiteral("HistoryWindow"));
    setWindowTitle(tr("Backup History - [%1]").arg(projectTitle));
    setWindowIcon(QIcon(QStringLiteral(":/Vaultwise/Vaultwise.ico")));
    resize(820, 520);

    auto *project =
        new QLabel(projectFile.isEmpty() ? tr("This project has no file yet: backups are recorded "
                                              "for a saved project.")
                                         : QDir::toNativeSeparators(projectFile));
    project->setObjectName(QStringLiteral("lblProject"));
    project->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_runView->setObjectName(QStringLiteral("viewRuns"));
    m_runView->setModel(m_model);
    m_runView->setRootIsDecorated(false);
    m_runView->setUniformRowHeights(true);
    m_runView->setAlternatingRowColors(true);
    m_runView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_runView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_runView->setEditTriggers(QAbstractItemView::NoEditTriggers);

    m_details->setObjectName(QStringLiteral("editDetails"));
    m_details->setReadOnly(true);
    m_details->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto *splitter = new QSplitter(Qt::Vertical);
    splitter->addWidget(m_runView);
    splitter->addWidget(m_details);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);

    m_message->setObjectName(QStringLiteral("lblMessage"));
    m_message->setWordWrap(true);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    m_restore->setObjectName(QStringLiteral("btnRestore"));
    // Restore starts disabled and is enabled only by onCurrentRowChanged, so an empty history
    // never offers it.
    m_restore->setEnabled(false);
    buttons->addButton(m_restore, QDialogButtonBox::ActionRole);
    // run() is null for an invalid current index (row -1), so nothing is emitted when no row is
    // current.
    connect(m_restore, &QPushButton::clicked, this, [this] {
        if (const BackupRun *run = m_model->run(m_runView->currentIndex().row()))
            emit restoreRequested(run->archivePath);
    });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(project);
    layout->addWidget(splitter, 1);
    layout->addWidget(m_message);
    layout->addWidget(buttons);

    // With an empty project file the history is never asked: runs and note both stay empty, and
    // the label above already explains why.
    QList<BackupRun> runs;
    QString note;
    if (!projectFile.isEmpty())
        history.runs(projectFile, 0, &runs, &note);
    m_model->setRuns(runs);
    // The note the history fills in is shown in the message line; the line is hidden when the note
    // is empty, so it takes no room.
    m_message->setText(note);
    m_message->setVisible(!note.isEmpty());
    // The placeholder text appears only for a saved project with no runs and no note; when the
    // history could not be read, the note takes its place.
    if (runs.isEmpty() && !projectFile.isEmpty() && note.isEmpty())
        m_details->setPlainText(tr("No backup of this project is recorded yet."));

    // The archive's path takes the room the other columns leave.
    m_runView->header()->setStretchLastSection(false);
    m_runView->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_runView->header()->setSectionResizeMode(HistoryModel::ArchiveColumn, QHeaderView::Stretch);
    // This is connected after setRuns so that filling the model does not call onCurrentRowChanged
    // on a half-built dialog.
    connect(m_runView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &HistoryWindow::onCurrentRowChanged);
    // Making row 0 current fires currentRowChanged, which fills the details and sets Restore; with
    // no runs the pane keeps any placeholder text.
    if (!runs.isEmpty())
        m_runView->setCurrentIndex(m_model->index(0, 0));
}

HistoryWindow::~HistoryWindow() = default;

// The run is looked up from the view's current index rather than from the signal's arguments, so
// the slot can be called at any time.
void HistoryWindow::onCurrentRowChanged()
{
    const BackupRun *run = m_model->run(m_runView->currentIndex().row());
    // Without a current run the pane is cleared rather than left showing the previous run.
    m_details->setPlainText(run ? HistoryText::details(*run) : QString());
    m_restore->setEnabled(run && !run->archivePath.isEmpty() &&
                          QFileInfo::exists(run->archivePath));
}
