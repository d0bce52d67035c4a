#include "engine/backupreport.h"

#include "engine/entryname.h"

#include <QCoreApplication>

namespace {

QString line(const QByteArray &name, const QString &reason)
{
    const QString shown = name.isEmpty()
                              ? QCoreApplication::translate("BackupReport", "(the root folder)")
                              : EntryName::display(name);
    return shown + QStringLiteral(": ") + reason;
}

void appendSection(QString *text, const QString &title, const QStringList &lines)
{
    if (lines.isEmpty())
        return;
    *text += title + QLatin1Char('\n');
    for (const QString &entry : lines)
        *text += QStringLiteral("  ") + entry + QLatin1Char('\n');
}

} // namespace

void BackupReport::clear()
{
    *this = BackupReport();
}

void BackupReport::addMissing(const QByteArray &name, const QString &reason)
{
    m_missing.append(line(name, reason));
}

void BackupReport::addNote(const QByteArray &name, const QString &reason)
{
    m_notes.append(line(name, reason));
}

void BackupReport::setArchiverReport(const QString &text, bool filesMissing)
{
    m_archiver = text;
    m_archiverMissing = filesMissing;
}

QString BackupReport::text() const
{
    QString text;
    if (!m_cause.isEmpty())
        text += m_cause + QLatin1Char('\n');
    appendSection(
        &text, QCoreApplication::translate("BackupReport", "Not saved (%1):").arg(m_missing.size()),
        m_missing);
    appendSection(&text,
                  QCoreApplication::translate("BackupReport", "Notes (%1):").arg(m_notes.size()),
                  m_notes);
    if (!m_archiver.trimmed().isEmpty()) {
        text += QCoreApplication::translate("BackupReport", "Archiver:") + QLatin1Char('\n') +
                m_archiver;
        if (!text.endsWith(QLatin1Char('\n')))
            text += QLatin1Char('\n');
    }
    return text;
}
