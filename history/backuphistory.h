#pragma once

#include "history/backuprun.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QVariant>

// The record of every backup run of every project: one SQLite database,
// History.sqlite in the data folder, that window and silent runs of any
// number of processes write at the same time (write-ahead log, a busy
// timeout, one short write transaction per run).
//
// Nothing here throws, and a history that cannot be opened or is damaged
// never stops a backup: the operations return false with a text that the
// caller only logs. A damaged database file is moved aside under
// "<file>.damaged-<time>" and a new one started; the operation then goes
// on and its text says so. Each operation opens a connection of its own,
// so any thread may call it (a QCoreApplication must exist).
class BackupHistory final
{
    Q_DECLARE_TR_FUNCTIONS(BackupHistory)
public:
    // The schema this program reads and writes (PRAGMA user_version).
    static constexpr int kSchemaVersion = 2;

    explicit BackupHistory(const QString &databaseFile);

    // History.sqlite in the program's data folder.
    static QString defaultDatabaseFile();
    QString databaseFile() const { return m_file; }
    // The form in which the history knows a project file: absolute and
    // clean, with links resolved when the file exists.
    static QString projectKey(const QString &projectFile);

    // Adds one run. True when it is stored. `errorText` says why it is not,
    // and is also set when the run is stored but a damaged database had to
    // be replaced first; it is empty when there is nothing to say.
    bool record(const BackupRun &run, QString *errorText = nullptr);

    // The runs of `projectFile`, newest first; at most `limit` of them, all
    // when `limit` is 0 or less. No database yet means no runs. False when
    // the history could not be read; `errorText` as for record().
    bool runs(const QString &projectFile, int limit, QList<BackupRun> *runs,
              QString *errorText = nullptr) const;

    // The manifest recorded with the run `runId`; false when the history
    // cannot be read or holds none.
    bool manifest(const QByteArray &runId, QByteArray *manifest,
                  QString *errorText = nullptr) const;

    // The archive recorded for the run `runId` (a kept one); false when the
    // history cannot be read or records none.
    bool archiveOfRun(const QByteArray &runId, QString *archivePath,
                      QString *errorText = nullptr) const;

private:
    // The first column of the first row `query` gives with the run id
    // bound; false when there is none or the history cannot be read.
    bool valueOfRun(const QString &query, const QByteArray &runId, QVariant *value,
                    QString *errorText) const;

    QString m_file;
};
