#pragma once

#include "history/backuprun.h"
#include "testsupport.h"

#include <QDateTime>
#include <QString>

// A backup folder in a private home with archives written in the past, each
// with the history's record of the run that wrote it.
class WrittenArchives final
{
public:
    WrittenArchives();

    bool isValid() const { return m_valid; }
    QString folder() const { return m_folder; }
    QDateTime now() const { return m_now; }

    // Writes the archive `name` as a verified run `daysAgo` days ago did,
    // with the file's time inside the run, and returns that run.
    BackupRun write(const QString &name, int daysAgo) const;

private:
    TestHome m_home;
    QString m_folder;
    QDateTime m_now;
    bool m_valid = false;
};
