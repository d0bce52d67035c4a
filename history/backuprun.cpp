/*
 * Converts run outcomes to and from their stored names, compares runs field by field, and turns a
 * run into the JSON object scripts read. Both name functions scan the one table kOutcomeNames, so
 * an entry added there works in both directions.
 */
#include "history/backuprun.h"

#include <QJsonArray>

namespace {
// Pairs an outcome with the name it is stored and scripted under; the table below holds one entry
// per outcome.
struct OutcomeName
{
    RunOutcome outcome;
    const char *name;
};

const OutcomeName kOutcomeNames[] = {{RunOutcome::Success, "success"},
                                     {RunOutcome::Incomplete, "incomplete"},
                                     {RunOutcome::Failed, "failed"},
                                     {RunOutcome::Cancelled, "cancelled"}};

// Converts to UTC before formatting, so a local time in any zone comes out with a trailing "Z" and
// milliseconds, such as "T12:05:00.000Z".
QString isoText(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}
} // namespace

QString outcomeName(RunOutcome outcome)
{
    for (const OutcomeName &entry : kOutcomeNames) {
        if (entry.outcome == outcome)
            return QLatin1String(entry.name);
    }
    // An outcome that is not in the table gives an empty name.
    return QString();
}

bool outcomeFromName(const QString &name, RunOutcome *outcome)
{
    for (const OutcomeName &entry : kOutcomeNames) {
        // Matching is case-sensitive: "Success" is not found, and *outcome is left as it was.
        if (name == QLatin1String(entry.name)) {
            *outcome = entry.outcome;
            return true;
        }
    }
    return false;
}

// The manifest is not compared, so two runs that differ only in their manifest count as equal.
bool BackupRun::operator==(const BackupRun &other) const
{
    return projectFile == other.projectFile && projectTitle == other.projectTitle &&
           started == other.started && ended == other.ended && outcome == other.outcome &&
           exitCode == other.exitCode && archivePath == other.archivePath &&
           archiveBytes == other.archiveBytes && filesStored == other.filesStored &&
           bytesStored == other.bytesStored && leftOut == other.leftOut &&
           verified == other.verified && cause == other.cause && report == other.report &&
           backupType == other.backupType && runId == other.runId && baseId == other.baseId;
}

QJsonObject BackupRun::toJson() const
{
    QJsonArray left;
    for (const LeftOutFile &file : leftOut)
        left.append(QJsonObject{{QStringLiteral("path"), file.path},
                                {QStringLiteral("reason"), file.reason}});
    // runId, baseId and the manifest are not written, and an empty backup type is written as "F",
    // so every object carries a type.
    return QJsonObject{
        {QStringLiteral("project"), projectFile},
        {QStringLiteral("title"), projectTitle},
        {QStringLiteral("start"), isoText(started)},
        {QStringLiteral("end"), isoText(ended)},
        {QStringLiteral("outcome"), outcomeName(outcome)},
        {QStringLiteral("exitCode"), exitCode},
        {QStringLiteral("archive"), archivePath},
        {QStringLiteral("archiveBytes"), archiveBytes},
        {QStringLiteral("files"), filesStored},
        {QStringLiteral("bytes"), bytesStored},
        {QStringLiteral("leftOut"), left},
        {QStringLiteral("verified"), verified},
        {QStringLiteral("cause"), cause},
        {QStringLiteral("report"), report},
        {QStringLiteral("type"), backupType.isEmpty() ? QStringLiteral("F") : backupType}};
}
