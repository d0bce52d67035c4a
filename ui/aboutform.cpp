/*
 * Fills the about dialog built from its designer form: a fixed text in a text box, the program
 * icon in a graphics view, blue labels, and version labels for the program and three libraries.
 * The one-argument constructor passes LibraryVersions::current() on to the other one, and OK
 * closes the dialog.
 */
#include "ui/aboutform.h"

#include "app/vaultwiseapplication.h"
#include "ui_aboutform.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>

namespace {
void setTextColor(QWidget *widget)
{
    QPalette palette = widget->palette();
    // A strong blue, RGB 16, 16, 255, used for the window text.
    palette.setColor(QPalette::WindowText, QColor(0x10, 0x10, 0xff));
    widget->setPalette(palette);
}

// "[ Ver, <version> ]"; a null version (a library that was not found) leaves
// the label's text as it is.
void showVersion(QLabel *label, const QString &version)
{
    // An empty but not null version still replaces the text, giving "[ Ver,  ]".
    if (!version.isNull())
        label->setText(QStringLiteral("[ Ver, ") + version + QStringLiteral(" ]"));
}
} // namespace

AboutForm::AboutForm(QWidget *parent) : AboutForm(LibraryVersions::current(), parent) {}

AboutForm::AboutForm(const LibraryVersions &versions, QWidget *parent)
    : QDialog(parent), m_ui(new Ui::AboutForm)
{
    Ui::AboutForm *ui = m_ui.get();
    ui->setupUi(this);
    const QString text =
        QStringList{tr("Thank you very much for you are using Vaultwise."),
                    tr("Vaultwise is easy and powerful backup tool."),
                    tr("The authors accept no liability for any damage resulting from the use of "
                       "this software."),
                    tr("Please tell us about problems and wishes through our web site."),
                    tr("We hope your computer life will be more better.")}
            .join(QLatin1Char('\n'));

    // Parented to the dialog, so the scene is deleted with it.
    auto *scene = new QGraphicsScene(this);
    scene->addPixmap(QPixmap(QStringLiteral(":/Vaultwise/Resources/vaultwise-64px.png")));
    ui->grphIcon->setScene(scene);

    setTextColor(ui->labelTitle);
    setTextColor(ui->labelVersion);
    setTextColor(ui->labelWebSite);
    // The sentences above, one per line.
    ui->listText->setPlainText(text);
    showVersion(ui->labelVersion, VaultwiseApplication::versionText());
    // The program has no web site of its own: the label stays empty and hidden.
    ui->labelWebSite->clear();
    ui->labelWebSite->hide();

    // Each library label keeps its designer text when its version is null.
    showVersion(ui->lblVerQt, versions.toolkit);
    showVersion(ui->lblVer7z, versions.engine);
    showVersion(ui->lblVer7zip32, versions.archiver);

    // OK closes the dialog.
    connect(ui->btnOK, &QPushButton::clicked, this, &AboutForm::close);
}

AboutForm::~AboutForm() = default;
