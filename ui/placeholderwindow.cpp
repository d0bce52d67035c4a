/*
 * Shows the project file path, or a note that none is open, centred in a titled main window.
 */
#include "placeholderwindow.h"

#include <QLabel>

PlaceholderWindow::PlaceholderWindow(const QString &projectFile, QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Vaultwise"));
    auto *label = new QLabel(projectFile.isEmpty() ? tr("No project opened") : projectFile, this);
    label->setAlignment(Qt::AlignCenter);
    setCentralWidget(label);
    resize(640, 400);
}
