/*
 * Turns a recorded run into text for a person: small helpers put the outcome, times, duration,
 * sizes and the archive's state into words, summary joins them into indented lines, and details
 * adds the run's report below. Labels go through tr, so they follow the loaded translation.
 */
#include "history/historytext.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

QString HistoryText::outcomeText(RunOutcome outcome)
{
    switch (outcome) {
    case RunOutcome::Success:
        return tr("Success");
    case RunOutcome::Incomplete:
        return tr("Incomplete");
    case RunOutcome::Failed:
        return tr("Failed");
    case RunOutcome::Cancelled:
        return tr("Cancelled");
    }
    // Reached only by a value outside the four outcomes, which gives empty text.
    return QString();
}

QString HistoryText::timeText(const QDateTime &time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString HistoryText::durationText(const BackupRun &run)
{
    // A run whose end lies before its start counts as zero seconds, not as a negative duration.
    const qint64 seconds = qMax<qint64>(0, run.started.secsTo(run.ended));
    // Hours are not capped at 24: 90061 seconds gives "25:01:01".
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString HistoryText::sizeText(qint64 bytes)
{
    // The unit and the decimal sign follow the default locale.
    return QLocale().formattedDataSize(bytes);
}

QString HistoryText::verifiedText(bool verified)
{
    return verified ? tr("verified") : tr("not verified");
}

bool HistoryText::archiveIsGone(const BackupRun &run)
{
    // Checks the file system on each call. A run without an archive path is never gone; only a
    // named path that is missing now is.
    return !run.archivePath.isEmpty() && !QFileInfo::exists(run.archivePath);
}

QString HistoryText::archiveText(const BackupRun &run)
{
    if (run.archivePath.isEmpty())
        return tr("no archive");
    const QString path = QDir::toNativeSeparators(run.archivePath);
    if (archiveIsGone(run))
        return tr("%1 (no longer exists)").arg(path);
    return tr("%1 (%2)").arg(path, sizeText(run.archiveBytes));
}

QString HistoryText::summary(const BackupRun &run)
{
    QStringList lines;
    lines << tr("%1  %2 (exit code %3), %4")
                 .arg(timeText(run.started), outcomeText(run.outcome))
                 .arg(run.exitCode)
                 .arg(verifiedText(run.verified));
    lines << tr("Archive: %1").arg(archiveText(run));
    lines << tr("Files stored: %1 (%2)").arg(run.filesStored).arg(sizeText(run.bytesStored));
    lines << tr("Time taken: %1").arg(durationText(run));
    if (!run.cause.isEmpty())
        lines << tr("Cause: %1").arg(run.cause);
    // Each left-out file's line brings two spaces of its own, so after the join it stands four
    // spaces in, below its count line.
    if (!run.leftOut.isEmpty()) {
        lines << tr("Files left out: %1").arg(run.leftOut.size());
        for (const LeftOutFile &file : run.leftOut)
            lines << QStringLiteral("  %1: %2").arg(file.path, file.reason);
    }
    // Below the first line, each item is set in.
    return lines.join(QStringLiteral("\n  "));
}

QString HistoryText::details(const BackupRun &run)
{
    const QString text = summary(run);
    // Without a report, the details are just the summary.
    if (run.report.isEmpty())
        return text;
    return text + QStringLiteral("\n\n") + tr("Report:") + QLatin1Char('\n') + run.report;
}
