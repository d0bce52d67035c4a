#pragma once

#include <QMainWindow>

// Stands in for the main window until the real one exists.
class PlaceholderWindow final : public QMainWindow
{
    Q_OBJECT
public:
    explicit PlaceholderWindow(const QString &projectFile, QWidget *parent = nullptr);
};
