#pragma once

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

    // Ten characters drawn from a cryptographically secure source out of the
    // 32 characters "0123456789ACDEFGHJKMNPQRSTUVWXYZ".
    static QString generatedPassword();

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
    void onHelp();

private:
    void connectControls();
    void fillControls();
    void fillBaseTemplates();
    TemplateFields fields() const;
    void pickFolder(QLineEdit *edit, const QString &caption);
    void pickInto(QLineEdit *edit, const QString &start, const QString &answer);

    std::unique_ptr<Ui::ProjectEditor> m_ui;
    VSettings *m_settings;
    Prompter *m_prompter;
    ProjectRecord m_record;
    // The comment the last base template load put into the comment box;
    // empty when the box shows the project's own comment.
    QString m_templateComment;
};
