#pragma once

#include "history/backuprun.h"
#include "project/projectrecord.h"
#include "ui/templatefields.h"

#include <QDialog>
#include <memory>

class Prompter;
class QLineEdit;
class VSettings;

namespace Ui {
class ProjectEditor;
}

// Edits every setting of the open project on a private copy of its record.
// Nothing reaches the project until the user presses OK; the caller then
// reads record() and hands it to the project.
class ProjectEditor final : public QDialog
{
    Q_OBJECT
public:
    // `settings` (read for its templates folder) and `prompter` must outlive
    // the dialog.
    ProjectEditor(const ProjectRecord &record, VSettings *settings, Prompter *prompter,
                  QWidget *parent = nullptr);
    ~ProjectEditor() override;

    // The edited copy; complete once the dialog was accepted.
    const ProjectRecord &record() const { return m_record; }

    // Characters drawn from a cryptographically secure source out of the 32
    // characters "0123456789ACDEFGHJKMNPQRSTUVWXYZ": ten (50 bits) for
    // ZipCrypto, twenty (100 bits) for AES-256, whose strength would
    // otherwise be wasted.
    static QString generatedPassword(ArchiveRecord::Cipher cipher);
    // The project's recorded runs (newest first, as the history gives them),
    // from which the Retention page shows the archives its limits would
    // remove; `problem` says why there are none to show when the history
    // could not be read. Without a call the project has no runs.
    void setRuns(const QList<BackupRun> &runs, const QString &problem = QString());

    // Below this length the editor warns (and still accepts the password).
    static constexpr int kShortPassword = 12;

public slots:
    void accept() override;

private slots:
    void onBtnRootFolder();
    void onCmbBaseTemplateChanged(const QString &name);
    void onBtnBackupFolder();
    void onBtnExcludeFolders();
    void onBtnExcludes();
    void onBtnIncludeFolders();
    void onBtnIncludes();
    void onBtnTarget();
    void onCbSelfExtractToggled(bool checked);
    void onCbEncryptionToggled(bool checked);
    void onBtnAuto();
    // The line under the password: which tools open the chosen method, and
    // the warning about a short password.
    void showEncryptionNotes();
    // The archives the Retention page's limits would remove now, from the
    // recorded runs; nothing is removed here.
    void showRemovable();
    // The full-backup limits count only for differential and incremental
    // backups.
    void showBackupType();
    void onHelp();

private:
    void connectControls();
    void fillControls();
    void fillBaseTemplates();
    TemplateFields fields() const;
    void pickFolder(QLineEdit *edit, const QString &caption);
    void pickInto(QLineEdit *edit, const QString &start, const QString &answer);
    ArchiveRecord::Cipher chosenCipher() const;

    std::unique_ptr<Ui::ProjectEditor> m_ui;
    VSettings *m_settings;
    Prompter *m_prompter;
    ProjectRecord m_record;
    // The comment the last base template load put into the comment box;
    // empty when the box shows the project's own comment.
    QString m_templateComment;
    QList<BackupRun> m_runs;
    QString m_runsProblem;
};
