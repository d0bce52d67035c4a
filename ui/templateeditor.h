#pragma once

#include "ui/templatefields.h"

#include <QDialog>
#include <memory>

class Prompter;
class VSettings;

namespace Ui {
class TemplateEditor;
}

// Manages the rule templates of the templates folder: shows one template
// file at a time, saves edits into it (after asking), saves it under another
// name, deletes it, and chooses the default template for new projects. The
// files are written directly; the default template reaches the settings on
// OK only.
class TemplateEditor final : public QDialog
{
    Q_OBJECT
public:
    // `settings` and `prompter` must outlive the dialog.
    TemplateEditor(VSettings *settings, Prompter *prompter, QWidget *parent = nullptr);
    ~TemplateEditor() override;

    // The file name of the template shown, under which edits are saved.
    QString currentFileName() const { return m_currentName; }
    // The default template chosen so far.
    QString defaultName() const { return m_defaultName; }
    // True when the form differs from the file of the current name.
    bool isChanged() const { return m_changed; }

public slots:
    void accept() override;

private slots:
    void onCmbFileNameChanged(const QString &name);
    void onBtnExcludeFolders();
    void onBtnExcludes();
    void onBtnIncludeFolders();
    void onBtnIncludes();
    void onCbDefaltChecked(bool checked);
    void onSaveAs();
    void onDelete();
    void onHelp();
    void onValueChanged();

private:
    void connectControls();
    void askToSave();
    void save();
    void fillFileList();
    TemplateFields fields() const;

    std::unique_ptr<Ui::TemplateEditor> m_ui;
    VSettings *m_settings;
    Prompter *m_prompter;
    QString m_folder;
    QString m_currentName;
    QString m_defaultName;
    bool m_ready = false;   // false while the form is filled from a file
    bool m_changed = false; // the form differs from the current file
};
