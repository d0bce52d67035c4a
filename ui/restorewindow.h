#pragma once

#include "restore/archiveentry.h"
#include "restore/archiverestore.h"

#include <QByteArray>
#include <QDialog>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>

class ArchiveTreeModel;
class ChainRestore;
class Prompter;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSortFilterProxyModel;
class QThread;
class QTreeView;

// What the restore window knows of the project it restores.
struct RestoreSource
{
    // The original place of the entries: the project's root folder.
    QString rootFolder;
    // The project's password, tried first on an encrypted archive.
    QByteArray password;
    // The project's archives from its history, newest first.
    QStringList archives;
    // Where the archive picker starts.
    QString backupFolder;
    // Show the tree as of the run of the archive opened first, when it is
    // an archive of a differential or incremental backup.
    bool asOfRun = false;
};

// Gets files back from one of the project's archives (or any archive the
// user picks): shows its entries as a tree with a filter, and restores the
// selected ones or all into the original place or a chosen folder. For an
// archive of a differential or incremental backup it can show the tree as
// of its run instead, each file restored from the archive of the chain
// that holds its version. The
// restore runs on a worker thread, so the window repaints and Cancel works;
// questions about existing files and passwords go through the prompter.
class RestoreWindow final : public QDialog
{
    Q_OBJECT
public:
    // Opens `archive`, or the project's newest one when it is empty.
    RestoreWindow(const RestoreSource &source, Prompter *prompter,
                  const QString &archive = QString(), QWidget *parent = nullptr);
    ~RestoreWindow() override;

    // The archive shown, empty when none could be opened.
    QString archive() const { return m_archivePath; }
    ArchiveTreeModel *model() const { return m_model; }
    // The tree as of the archive's run is shown (and restored).
    bool showsRun() const { return m_chain != nullptr; }
    bool isRestoring() const { return m_thread != nullptr; }
    // What the last restore did.
    const RestoreReport &lastReport() const { return m_report; }

    void reject() override;

signals:
    // A restore has ended (finished, failed or cancelled).
    void restoreEnded();

private:
    void openArchive(const QString &path);
    void onArchiveChosen(int index);
    // Shows the archive's own entries, or the tree as of its run.
    void onAsOfRunToggled(bool checked);
    void showEntries();
    void onPickArchive();
    void onPickFolder();
    void onFilterChanged(const QString &text);
    void onHelp();
    void restoreSelected();
    void restoreAll();
    void start(const QList<QByteArray> &selection);
    // Sets a password that opens the selected encrypted entries: the one
    // known, the project's, or one the user types; false when the user gave
    // up or the archive cannot be read.
    bool unlock(const QList<QByteArray> &selection);
    // Asks about an existing file (on the window's thread).
    ExistingDecision askExisting(const ExistingFile &file);
    void showProgress();
    // Each entry not restored, with its reason, for the list below the tree.
    static QStringList failureLines(const QList<RestoreFailure> &failures);
    void onFinished();
    void updateButtons();
    QString targetFolder() const;

    Prompter *m_prompter;
    RestoreSource m_source;
    std::unique_ptr<ArchiveRestore> m_restore;
    std::unique_ptr<ChainRestore> m_chain;
    QString m_archivePath;
    QByteArray m_password;
    bool m_passwordKnown = false;

    ArchiveTreeModel *m_model;
    QSortFilterProxyModel *m_filterModel;
    QComboBox *m_archiveBox;
    QCheckBox *m_asOfRun;
    // The archive may be one of a chain (m_asOfRun can be chosen).
    bool m_ofChain = false;
    QLineEdit *m_filter;
    QTreeView *m_tree;
    QRadioButton *m_toOriginal;
    QRadioButton *m_toFolder;
    QLineEdit *m_folder;
    QPushButton *m_browseFolder;
    QComboBox *m_existing;
    QProgressBar *m_progress;
    QLabel *m_status;
    QPlainTextEdit *m_notRestored;
    QPushButton *m_restoreSelected;
    QPushButton *m_restoreAll;
    QPushButton *m_cancel;
    QPushButton *m_pickArchive;

    // The running restore.
    QThread *m_thread = nullptr;
    std::atomic_bool m_cancelled{false};
    std::atomic_bool m_closing{false};
    std::atomic_bool m_progressPending{false};
    std::atomic<qint64> m_bytesDone{0};
    qint64 m_bytesTotal = 0;
    QMutex m_currentLock;
    QString m_current;
    RestoreReport m_report;
    ArchiveRestore::Result m_result = ArchiveRestore::Finished;
    QString m_error;
};
