/*
 * Writes archive files into a backup folder inside a private TestHome and returns, for each, the
 * BackupRun of a verified, successful run that wrote it the given number of days before the moment
 * fixed at construction.
 */
#include "writtenarchives.h"

#include <QDir>
#include <QFile>
#include <utime.h>

WrittenArchives::WrittenArchives()
    : m_folder(m_home.path() + QStringLiteral("/backup")), m_now(QDateTime::currentDateTimeUtc())
{
    m_valid = m_home.isValid() && QDir().mkpath(m_folder);
}

BackupRun WrittenArchives::write(const QString &name, int daysAgo) const
{
    BackupRun run;
    run.projectFile = QStringLiteral("/p/daily.vwp");
    run.outcome = RunOutcome::Success;
    run.exitCode = 0;
    run.verified = true;
    run.archivePath = m_folder + QLatin1Char('/') + name;
    const QByteArray content = "archive " + name.toUtf8();
    writeFile(run.archivePath, content);
    run.archiveBytes = content.size();
    const QDateTime when = m_now.addDays(-daysAgo);
    run.started = when.addSecs(-5);
    run.ended = when;
    // The file's time is one second before the run's end and four after its start, so it falls
    // inside the run.
    const struct utimbuf times = {time_t(when.toSecsSinceEpoch() - 1),
                                  time_t(when.toSecsSinceEpoch() - 1)};
    ::utime(QFile::encodeName(run.archivePath).constData(), &times);
    return run;
}
