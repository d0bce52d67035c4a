/*
 * Keeps one run's findings as display lines: missing entries (also kept as name and reason pairs),
 * notes, the archiver's raw text and an optional cause. text() joins them into counted sections.
 * missingEntries() and the stored counts parse the archiver text, so they rely on its "Left out"
 * heading, its entries indented by two spaces and one "Files: N, bytes: M" line.
 */
#include "engine/backupreport.h"

#include "engine/entryname.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace {

QString line(const QByteArray &name, const QString &reason)
{
    // An empty name is the root folder, shown by a translated label.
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
    m_missingEntries.append({EntryName::display(name), reason});
}

QList<QPair<QString, QString>> BackupReport::missingEntries() const
{
    QList<QPair<QString, QString>> entries = m_missingEntries;
    // The archiver lists its own under a heading, one "  name: reason" each.
    bool inList = false;
    const QStringList lines = m_archiver.split(QLatin1Char('\n'));
    for (const QString &text : lines) {
        if (text.startsWith(QLatin1String("Left out"))) {
            inList = true;
        } else if (inList && text.startsWith(QLatin1String("  "))) {
            const qsizetype colon = text.indexOf(QLatin1String(": "));
            // The name runs from after the two spaces to the first ": ". For "  a/b.txt: denied"
            // the colon is at 9, which gives the name "a/b.txt" and the reason "denied".
            entries.append({text.mid(2, colon - 2), text.mid(colon + 2)});
        } else {
            // Any line that is not indented ends the list until another "Left out" heading.
            inList = false;
        }
    }
    return entries;
}

namespace {

qint64 storedCount(const QString &report, int group)
{
    // Multiline, so ^ and $ match per line; the first matching line wins, and no match gives -1.
    static const QRegularExpression pattern(QStringLiteral("^Files: (\\d+), bytes: (\\d+)$"),
                                            QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = pattern.match(report);
    return match.hasMatch() ? match.captured(group).toLongLong() : -1;
}

} // namespace

qint64 BackupReport::filesStored() const
{
    const qint64 count = storedCount(m_archiver, 1);
    // The archiver counts the manifest as a file. Once the manifest's size is set, a positive
    // count loses one, so 5 becomes 4.
    return count > 0 && m_manifestBytes >= 0 ? count - 1 : count;
}

qint64 BackupReport::bytesStored() const
{
    const qint64 bytes = storedCount(m_archiver, 2);
    // The manifest's bytes come off the same way, clamped at 0: 1000 with a 120-byte manifest
    // gives 880.
    return bytes > 0 && m_manifestBytes >= 0 ? qMax<qint64>(0, bytes - m_manifestBytes) : bytes;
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

void BackupReport::archiveRenamed(const QString &written, const QString &named)
{
    m_archiver.replace(written, named);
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
