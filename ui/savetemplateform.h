#pragma once

#include <QDialog>
#include <memory>

class Prompter;
class VProject;
class VSettings;

namespace Ui {
class SaveTemplateForm;
}

// Saves the open project's rules (the two switches and the four rule texts)
// with a comment typed here as a template file, normally in the templates
// folder, and can make that file the default template for new projects.
class SaveTemplateForm final : public QDialog
{
    Q_OBJECT
public:
    // The project is only read. `settings`, `project` and `prompter` must
    // outlive the dialog.
    SaveTemplateForm(VSettings *settings, const VProject *project, Prompter *prompter,
                     QWidget *parent = nullptr);
    ~SaveTemplateForm() override;

public slots:
    // Writes the template; every refusal keeps the dialog open.
    void accept() override;

private slots:
    void onBtnFileName();

private:
    bool confirm(const QString &title, const QString &text);
    void warn(const QString &title, const QString &text);

    std::unique_ptr<Ui::SaveTemplateForm> m_ui;
    VSettings *m_settings;
    const VProject *m_project;
    Prompter *m_prompter;
};
