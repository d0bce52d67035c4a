/*
 * Records each prompt and answers it from a queue of answers set in advance. Every message, picker
 * and password call appends a Call, then takes the next answer in order. Message boxes read an
 * answer as a button number, pickers read it as text, and the password box accepts only a text
 * answer. reset clears both the record and the queue between tests.
 */
#include "scriptedprompter.h"

QStringList ScriptedPrompter::summary() const
{
    QStringList lines;
    for (const Call &call : m_calls)
        lines << call.kind + QStringLiteral(": ") + call.title;
    return lines;
}

void ScriptedPrompter::reset()
{
    m_calls.clear();
    m_answers.clear();
}

QVariant ScriptedPrompter::next()
{
    // Answers are used first in, first out; an empty queue gives an invalid QVariant, which each
    // caller maps to its cancelled result.
    return m_answers.isEmpty() ? QVariant() : m_answers.takeFirst();
}

QMessageBox::StandardButton ScriptedPrompter::message(QWidget *, QMessageBox::Icon icon,
                                                      const QString &title, const QString &text,
                                                      QMessageBox::StandardButtons buttons,
                                                      QMessageBox::StandardButton defaultButton,
                                                      const QString &informativeText)
{
    m_calls << Call{QStringLiteral("message"),
                    icon,
                    title,
                    text,
                    buttons,
                    defaultButton,
                    QString(),
                    informativeText};
    const QVariant reply = next();
    // Button answers are stored as ints, so toInt gives the button back; no answer left gives
    // NoButton.
    return reply.isValid() ? QMessageBox::StandardButton(reply.toInt()) : QMessageBox::NoButton;
}

QString ScriptedPrompter::pick(const QString &kind, const QString &caption, const QString &folder,
                               const QString &filter)
{
    // Picker calls put the start folder in the text field and have no icon, buttons or informative
    // text.
    m_calls << Call{kind, QMessageBox::NoIcon,   caption, folder,
                    {},   QMessageBox::NoButton, filter,  {}};
    // An invalid answer converts to the empty string, which callers of a picker take as cancelled.
    return next().toString();
}

QString ScriptedPrompter::openFileName(QWidget *, const QString &caption, const QString &folder,
                                       const QString &filter)
{
    return pick(QStringLiteral("open"), caption, folder, filter);
}

QString ScriptedPrompter::saveFileName(QWidget *, const QString &caption, const QString &folder,
                                       const QString &filter)
{
    return pick(QStringLiteral("save"), caption, folder, filter);
}

QString ScriptedPrompter::existingFolder(QWidget *, const QString &caption, const QString &folder)
{
    return pick(QStringLiteral("folder"), caption, folder, QString());
}

QColor ScriptedPrompter::color(QWidget *, const QColor &initial, const QString &title)
{
    // The initial colour is recorded by its #rrggbb name; an empty answer makes an invalid QColor.
    return QColor(pick(QStringLiteral("color"), title, initial.name(), QString()));
}

bool ScriptedPrompter::password(QWidget *, const QString &title, const QString &label,
                                QString *password)
{
    m_calls << Call{QStringLiteral("password"), QMessageBox::NoIcon, title, label, {},
                    QMessageBox::NoButton,      QString(),           {}};
    const QVariant reply = next();
    // Only a string answer fills the password; a button answer is still used up, but the box
    // counts as cancelled and *password is left as it was.
    if (reply.typeId() != QMetaType::QString)
        return false;
    *password = reply.toString();
    return true;
}
