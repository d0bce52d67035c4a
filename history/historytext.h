#pragma once

#include "history/backuprun.h"

#include <QCoreApplication>
#include <QString>

// Recorded runs in words for a person: the history window and the text
// form of "--history" show the same lines.
class HistoryText final
{
    Q_DECLARE_TR_FUNCTIONS(HistoryText)
public:
    static QString outcomeText(RunOutcome outcome);
    // Local time, "yyyy-MM-dd HH:mm:ss".
    static QString timeText(const QDateTime &time);
    // "H:mm:ss" from start to end.
    static QString durationText(const BackupRun &run);
    static QString sizeText(qint64 bytes);
    static QString verifiedText(bool verified);
    // Whether the run named an archive that is no longer where it was written.
    static bool archiveIsGone(const BackupRun &run);
    // The archive's path and size, or that there is none or it is gone.
    static QString archiveText(const BackupRun &run);
    // When, how it ended, the archive, what was stored, the cause and every
    // file left out, one item a line.
    static QString summary(const BackupRun &run);
    // The summary followed by the run's report.
    static QString details(const BackupRun &run);
};
