#pragma once

#include "engine/backupscan.h"

#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>
#include <QModelIndex>
#include <QString>
#include <memory>

class BackupPreview;
class Prompter;
class QLabel;
class QLineEdit;
class VFiler;
struct BackupOutcome;
class VProject;
class VSettings;
class VaultwiseApplication;

namespace Ui {
class VaultwiseClass;
}

// The main window: the current project's root folder as a coloured file
// tree, the project, rule and backup commands, and the status label.
//
// Every question and picker goes through the Prompter it is given. Closing
// runs the save question first (AtCloseQuery) and then AtClose, which writes
// the window layout and the settings file; a backup in progress keeps the
// window open until it has ended.
class Vaultwise final : public QMainWindow
{
    Q_OBJECT
public:
    // `settings` and `prompter` must outlive the window.
    Vaultwise(const QString &projectFile, VSettings *settings, Prompter *prompter,
              QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    ~Vaultwise() override;

    VProject *project() const { return m_project; }
    // Registers this window as the application's main window and answers the
    // application's close request (AtCloseQuery, then AtClose unless
    // cancelled) and end of session (AtClose alone).
    void registerWith(VaultwiseApplication *application);

signals:
    void statusChanged(const QString &text);

protected slots:
    void AtCloseQuery(long *cancel);
    void AtClose();
    void AtHelp();
    void AtExit();
    void AtAbout();
    void AtTemplate();
    void AtHistory();
    void AtRestore();
    // Opens the restore window on `archive` (the newest of the project's
    // when empty).
    void openRestore(const QString &archive, QWidget *parent);
    void AtSchedule();
    bool AtNew();
    bool AtOpen();
    bool AtSave();
    bool AtSaveAs();
    bool AtSaveAsTemplate();
    void AtModify();
    void AtBackup();
    void OnChangedRule();
    void OnChangedProject();
    void AtRefresh();
    void onTreeViewCurrentChanged(const QModelIndex &index);
    void AtSettings();
    void OnChangedSettings();
    void AtAddExcludes();
    void AtAddExcludeExtentions();
    void AtRemoveExcludes();
    void AtRemoveExcludeExtentions();
    void AtAddIncludes();
    void AtAddIncludeExtentions();
    void AtRemoveIncludes();
    void AtRemoveIncludeExtentions();
    void showFilerContextMenu(const QPoint &pos);
    void OnStatus(const QString &text);
    void OnPreview(const BackupScan::Totals &totals);

protected:
    void showEvent(QShowEvent *event) override;

private:
    using RuleEdit = bool (VProject::*)(const QString &, const QFileInfo &);

    void connectActions();
    QList<QAction *> ruleActions() const;
    bool hasUnsavedWork() const;
    bool querySave();
    bool confirmBackupFile(QString &path);
    bool currentEntry(QString &path, QFileInfo &info) const;
    void editRule(RuleEdit edit);
    QMessageBox::StandardButton ask(const QString &title, const QString &text,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton,
                                    const QString &informativeText = QString());
    // Saves the project (asking for a name when it has none); a failure is
    // shown when asked to.
    bool saveProject(bool warnOnFailure);
    bool saveProjectAs(bool warnOnFailure);
    // Warns when a project save failed and `warnOnFailure`; returns `ok`.
    bool saved(bool ok, bool warnOnFailure);
    // Warns when the project file just loaded is damaged.
    void warnLoadProblem();
    // The schedule needs a project file to name.
    void updateScheduleAction();
    // Counts again what a backup would hold under the current rules.
    void startPreview();
    // Presents how a backup ended.
    void showOutcome(const BackupOutcome &outcome);
    void warn(const QString &title, const QString &text, const QString &cause = QString());
    QString projectFileFilter() const;

    std::unique_ptr<Ui::VaultwiseClass> m_form;
    QLabel *m_statusLabel = nullptr;
    QLabel *m_previewLabel = nullptr;
    BackupPreview *m_preview = nullptr;
    VFiler *m_filer = nullptr;
    VSettings *m_settings;
    Prompter *m_prompter;
    VProject *m_project = nullptr;
    QLineEdit *m_rootFolderBox = nullptr;
    // A backup runs inside AtBackup while the archiver's progress dialog
    // keeps the event loop turning; these guard that time.
    bool m_backupRunning = false;
    bool m_closeAfterBackup = false;
    // Set while AtClose closes the window, so the close event it causes
    // neither asks again nor saves twice.
    bool m_closing = false;
};
