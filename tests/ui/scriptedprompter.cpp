#include "scriptedprompter.h"

QStringList ScriptedPrompter::messageTitles() const
{
    QStringList titles;
    for (const Call &call : calls) {
        if (call.kind == QLatin1String("message"))
            titles << call.title;
    }
    return titles;
}

QMessageBox::StandardButton ScriptedPrompter::message(QWidget *, QMessageBox::Icon icon,
                                                      const QString &title, const QString &text,
                                                      QMessageBox::StandardButtons buttons,
                                                      QMessageBox::StandardButton defaultButton)
{
    Call call;
    call.kind = QStringLiteral("message");
    call.icon = icon;
    call.title = title;
    call.text = text;
    call.buttons = buttons;
    call.defaultButton = defaultButton;
    calls << call;
    return this->buttons.isEmpty() ? defaultButton : this->buttons.takeFirst();
}

QString ScriptedPrompter::nextPath(const QString &kind, const QString &caption,
                                   const QString &folder, const QString &filter)
{
    Call call;
    call.kind = kind;
    call.title = caption;
    call.folder = folder;
    call.filter = filter;
    calls << call;
    return paths.isEmpty() ? QString() : paths.takeFirst();
}

QString ScriptedPrompter::openFileName(QWidget *, const QString &caption, const QString &folder,
                                       const QString &filter)
{
    return nextPath(QStringLiteral("open"), caption, folder, filter);
}

QString ScriptedPrompter::saveFileName(QWidget *, const QString &caption, const QString &folder,
                                       const QString &filter)
{
    return nextPath(QStringLiteral("save"), caption, folder, filter);
}

QString ScriptedPrompter::existingFolder(QWidget *, const QString &caption, const QString &folder)
{
    return nextPath(QStringLiteral("folder"), caption, folder, QString());
}

QColor ScriptedPrompter::color(QWidget *, const QColor &initial, const QString &title)
{
    Call call;
    call.kind = QStringLiteral("color");
    call.title = title;
    call.initial = initial;
    calls << call;
    return colors.isEmpty() ? QColor() : colors.takeFirst();
}
