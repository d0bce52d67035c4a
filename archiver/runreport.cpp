/*
 * Builds the short text report of one run and copies it into a caller's fixed-size byte buffer.
 * Callers count files and collect left-out and damaged names while the run goes on, then call
 * text(). text() picks a single outcome line, adds the archive, the totals and the two lists, and
 * copyTo then writes it as UTF-8 with a closing zero byte.
 */
#include "runreport.h"

#include "engine/entryname.h"

#include <cstring>

namespace {

// A heading and one indented line per item, nothing for no items.
void appendList(QString *text, const QString &heading, const QStringList &lines)
{
    // An empty list adds no heading either.
    if (lines.isEmpty())
        return;
    *text += heading + QLatin1Char('\n');
    for (const QString &line : lines)
        *text += QLatin1String("  ") + line + QLatin1Char('\n');
}

} // namespace

void RunReport::addFile(qint64 bytes)
{
    ++m_files;
    m_bytes += bytes;
}

void RunReport::addLeftOut(const QByteArray &name, const QString &reason)
{
    m_leftOut.append(EntryName::display(name) + QLatin1String(": ") + reason);
}

void RunReport::addDamaged(const QByteArray &name, const QString &reason)
{
    m_damaged.append(EntryName::display(name) + QLatin1String(": ") + reason);
}

QString RunReport::text() const
{
    QString text;
    // The order sets priority: a cancel hides an error, and an error hides the left-out warning.
    // Damaged entries never change this first line.
    if (m_cancelled)
        text = QStringLiteral("Cancelled\n");
    else if (!m_error.isEmpty())
        text = QStringLiteral("Error: ") + m_error + QLatin1Char('\n');
    else if (!m_leftOut.isEmpty())
        text = QStringLiteral("Warning: %1 file(s) left out or not saved exactly\n")
                   .arg(m_leftOut.size());
    else
        text = QStringLiteral("Everything is Ok\n");
    if (!m_archive.isEmpty())
        text += QStringLiteral("Archive: ") + m_archive + QLatin1Char('\n');
    text += QStringLiteral("Files: %1, bytes: %2\n").arg(m_files).arg(m_bytes);
    // -1 means no size was set, so a real size of 0 still prints.
    if (m_archiveBytes >= 0)
        text += QStringLiteral("Archive size: %1 bytes\n").arg(m_archiveBytes);
    appendList(&text, QStringLiteral("Left out or not saved exactly:"), m_leftOut);
    appendList(&text, QStringLiteral("Damaged:"), m_damaged);
    return text;
}

void RunReport::copyTo(const QString &text, char *output, unsigned long size)
{
    if (output == nullptr || size == 0)
        return;
    const QByteArray bytes = text.toUtf8();
    // One byte is kept for the closing zero. The 0x7FFFFFFF cap keeps the count within qsizetype
    // on 32-bit builds.
    qsizetype length =
        qMin<qsizetype>(bytes.size(), qsizetype(qMin<unsigned long>(size - 1, 0x7FFFFFFF)));
    // Do not end inside a multi-byte character.
    if (length < bytes.size()) {
        // Moves back over UTF-8 continuation bytes. For example, with size 4 and "ab€" (61 62 E2
        // 82 AC), length starts at 3, where byte 0x82 is a continuation byte. It steps back to 2
        // at the lead byte E2, so only "ab" is copied.
        while (length > 0 && (uchar(bytes.at(length)) & 0xC0) == 0x80)
            --length;
    }
    std::memcpy(output, bytes.constData(), size_t(length));
    output[length] = '\0';
}
