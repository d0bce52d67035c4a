#pragma once

#include "ui/libraryversions.h"

#include <QDialog>
#include <memory>

namespace Ui {
class AboutForm;
}

// The about box: the program's name, version and a short text, and the
// versions of the libraries it runs on.
class AboutForm final : public QDialog
{
    Q_OBJECT
public:
    // Shows the versions of the libraries in use.
    explicit AboutForm(QWidget *parent = nullptr);
    // Shows the given versions (a null one as "unknown").
    explicit AboutForm(const LibraryVersions &versions, QWidget *parent = nullptr);
    ~AboutForm() override;

private:
    std::unique_ptr<Ui::AboutForm> m_ui;
};
