#include "history/backuphistory.h"

#include "platform/platform.h"

#include <QAtomicInteger>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>
#include <functional>
#include <memory>

namespace {
// How long one process waits for another's write before it gives up.
constexpr int kBusyTimeoutMs = 10000;
// SQLite's primary result codes that mean the file holds no sound database.
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteNotADatabase = 26;

QAtomicInteger<quint64> g_connectionNumber;

// The statements that bring the schema from version i to version i + 1.
const QList<QStringList> &migrations()
{
    static const QList<QStringList> steps = {
        {QStringLiteral("CREATE TABLE IF NOT EXISTS runs ("
                        " id INTEGER PRIMARY KEY,"
                        " project_file TEXT NOT NULL,"
                        " project_title TEXT NOT NULL DEFAULT '',"
                        " started_ms INTEGER NOT NULL,"
                        " ended_ms INTEGER NOT NULL,"
                        " outcome TEXT NOT NULL,"
                        " exit_code INTEGER NOT NULL,"
                        " archive_path TEXT NOT NULL DEFAULT '',"
                        " archive_bytes INTEGER NOT NULL DEFAULT 0,"
                        " files_stored INTEGER NOT NULL DEFAULT 0,"
                        " bytes_stored INTEGER NOT NULL DEFAULT 0,"
                        " verified INTEGER NOT NULL DEFAULT 0,"
                        " cause TEXT NOT NULL DEFAULT '',"
                        " report TEXT NOT NULL DEFAULT '')"),
         QStringLiteral("CREATE INDEX IF NOT EXISTS runs_by_project"
                        " ON runs (project_file, started_ms, id)"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS left_out ("
                        " run_id INTEGER NOT NULL REFERENCES runs (id) ON DELETE CASCADE,"
                        " position INTEGER NOT NULL,"
                        " path TEXT NOT NULL,"
                        " reason TEXT NOT NULL DEFAULT '')"),
         QStringLiteral("CREATE INDEX IF NOT EXISTS left_out_by_run"
                        " ON left_out (run_id, position)")},
        // Differential and incremental backups: the run's type, its id and
        // its base's, and its manifest.
        {QStringLiteral("ALTER TABLE runs ADD COLUMN backup_type TEXT NOT NULL DEFAULT ''"),
         QStringLiteral("ALTER TABLE runs ADD COLUMN run_uid TEXT NOT NULL DEFAULT ''"),
         QStringLiteral("ALTER TABLE runs ADD COLUMN base_uid TEXT NOT NULL DEFAULT ''"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS manifests ("
                        " run_uid TEXT PRIMARY KEY,"
                        " content BLOB NOT NULL)")}};
    return steps;
}

// SQLITE_BUSY and SQLITE_LOCKED: another connection holds the file.
bool isBusy(const QSqlError &error)
{
    const int code = error.nativeErrorCode().toInt() & 0xff;
    return code == 5 || code == 6;
}

bool isDamage(const QSqlError &error)
{
    const int code = error.nativeErrorCode().toInt() & 0xff;
    return code == kSqliteCorrupt || code == kSqliteNotADatabase;
}

// Takes the query's failure into `error` and `damaged`; always false.
bool failed(const QSqlQuery &query, QString *error, bool *damaged)
{
    *error = query.lastError().text();
    if (damaged)
        *damaged = isDamage(query.lastError());
    return false;
}

enum class OpenResult
{
    Open,
    Damaged,
    Failed
};

// One connection for one operation on the calling thread; it is closed and
// unregistered when the object goes, after every query made on it.
class Connection final
{
public:
    explicit Connection(const QString &file)
        : m_name(
              QStringLiteral("vaultwise-history-%1").arg(g_connectionNumber.fetchAndAddRelaxed(1)))
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        m_db.setDatabaseName(file);
        m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    }
    ~Connection()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    QSqlDatabase &database() { return m_db; }
    // Whether the last failure was another connection holding the file.
    bool wasBusy() const { return m_busy; }

    // Opens the file, checks it and brings its schema up to date.
    OpenResult open(QString *error);

    // Runs one statement; on failure `error` holds the database's text and
    // `damaged` whether the failure means a damaged file.
    bool prepare(QSqlQuery &query, const QString &statement, QString *error);
    bool exec(QSqlQuery &query, QString *error, bool *damaged = nullptr);
    // Prepares and runs `statement` on `query`, or on a query of its own.
    bool exec(QSqlQuery &query, const QString &statement, QString *error, bool *damaged = nullptr);
    bool exec(const QString &statement, QString *error, bool *damaged = nullptr);
    // Runs `work` in one transaction that the statement `begin` opens:
    // committed when `work` succeeds, rolled back otherwise.
    bool transaction(const QString &begin, const std::function<bool(QString *)> &work,
                     QString *error);

private:
    bool migrate(QString *error);
    bool migrateFrom(int version, QString *error);
    int schemaVersion(QString *error);

    QString m_name;
    QSqlDatabase m_db;
    bool m_busy = false;
};

bool Connection::prepare(QSqlQuery &query, const QString &statement, QString *error)
{
    return query.prepare(statement) || failed(query, error, nullptr);
}

bool Connection::exec(QSqlQuery &query, QString *error, bool *damaged)
{
    if (query.exec())
        return true;
    m_busy = isBusy(query.lastError());
    return failed(query, error, damaged);
}

bool Connection::exec(QSqlQuery &query, const QString &statement, QString *error, bool *damaged)
{
    if (query.exec(statement))
        return true;
    m_busy = isBusy(query.lastError());
    return failed(query, error, damaged);
}

bool Connection::exec(const QString &statement, QString *error, bool *damaged)
{
    QSqlQuery query(m_db);
    return exec(query, statement, error, damaged);
}

int Connection::schemaVersion(QString *error)
{
    QSqlQuery query(m_db);
    if (!exec(query, QStringLiteral("PRAGMA user_version"), error) || !query.next())
        return -1;
    return query.value(0).toInt();
}

OpenResult Connection::open(QString *error)
{
    if (!m_db.isValid()) {
        *error = BackupHistory::tr("The database driver %1 is missing.")
                     .arg(QStringLiteral("QSQLITE (libqt6sql6-sqlite)"));
        return OpenResult::Failed;
    }
    if (!m_db.open()) {
        m_busy = isBusy(m_db.lastError());
        *error = m_db.lastError().text();
        return isDamage(m_db.lastError()) ? OpenResult::Damaged : OpenResult::Failed;
    }
    // A file that is no database fails the first statement; one with broken
    // pages answers the check with something other than "ok".
    QSqlQuery check(m_db);
    bool damaged = false;
    if (!exec(check, QStringLiteral("PRAGMA quick_check"), error, &damaged))
        return damaged ? OpenResult::Damaged : OpenResult::Failed;
    if (!check.next() || check.value(0).toString() != QLatin1String("ok")) {
        *error = check.value(0).toString();
        return OpenResult::Damaged;
    }
    check.finish();
    // Readers and one writer at the same time, across processes.
    QSqlQuery journal(m_db);
    if (!exec(journal, QStringLiteral("PRAGMA journal_mode = WAL"), error, &damaged))
        return damaged ? OpenResult::Damaged : OpenResult::Failed;
    journal.finish();
    return migrate(error) ? OpenResult::Open : OpenResult::Failed;
}

bool Connection::transaction(const QString &begin, const std::function<bool(QString *)> &work,
                             QString *error)
{
    if (!exec(begin, error))
        return false;
    if (work(error) && exec(QStringLiteral("COMMIT"), error))
        return true;
    QString ignored;
    exec(QStringLiteral("ROLLBACK"), &ignored);
    return false;
}

bool Connection::migrateFrom(int version, QString *error)
{
    if (version < 0)
        return false;
    if (version > BackupHistory::kSchemaVersion) {
        *error = BackupHistory::tr("It was written by a newer version of Vaultwise (schema %1).")
                     .arg(version);
        return false;
    }
    Q_ASSERT(migrations().size() == BackupHistory::kSchemaVersion);
    for (int step = version; step < BackupHistory::kSchemaVersion; ++step) {
        for (const QString &statement : migrations().at(step)) {
            if (!exec(statement, error))
                return false;
        }
    }
    return exec(QStringLiteral("PRAGMA user_version = %1").arg(BackupHistory::kSchemaVersion),
                error);
}

bool Connection::migrate(QString *error)
{
    const int version = schemaVersion(error);
    if (version == BackupHistory::kSchemaVersion)
        return true;
    if (version < 0)
        return false;
    // Another process may be migrating the same file: the write lock comes
    // first, then the version is read again.
    return transaction(
        QStringLiteral("BEGIN IMMEDIATE"),
        [this](QString *text) { return migrateFrom(schemaVersion(text), text); }, error);
}

// A free name beside `file` for its damaged copy.
QString damagedName(const QString &file)
{
    const QString base =
        file + QStringLiteral(".damaged-") +
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = base;
    for (int n = 2; QFileInfo::exists(name) || QFileInfo::exists(name + QStringLiteral("-wal"));
         ++n)
        name = base + QLatin1Char('-') + QString::number(n);
    return name;
}

// Moves a damaged database with its log files aside. Another process may
// have found the same damage and replaced the file already: under a lock
// the file is checked again and only moved when it is still damaged.
// `movedTo` stays empty when there was nothing left to move.
bool moveDamagedAside(const QString &file, QString *movedTo, QString *error)
{
    QLockFile lock(file + QStringLiteral(".lock"));
    if (!lock.tryLock(kBusyTimeoutMs)) {
        *error = BackupHistory::tr("Another program holds %1.").arg(lock.fileName());
        return false;
    }
    {
        Connection again(file);
        QString ignored;
        if (again.open(&ignored) != OpenResult::Damaged)
            return true;
    }
    const QString target = damagedName(file);
    if (!QFile::rename(file, target)) {
        *error = BackupHistory::tr("It could not be moved to %1.").arg(target);
        return false;
    }
    // The log files belong to the damaged file; under the matching names
    // SQLite finds them beside its copy.
    for (const char *suffix : {"-wal", "-shm"}) {
        const QString log = file + QLatin1String(suffix);
        if (QFileInfo::exists(log) && !QFile::rename(log, target + QLatin1String(suffix)))
            QFile::remove(log);
    }
    *movedTo = target;
    return true;
}

// Opens the history for one operation, replacing a damaged file first.
// Null when it cannot be opened; `note` says why, or that a damaged file
// was replaced.
std::unique_ptr<Connection> openHistory(const QString &file, QString *note)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    // Processes opening a new file at once can meet where SQLite answers
    // "locked" at once instead of waiting (while the file turns to WAL, or
    // where waiting could deadlock): such an open is tried again.
    const QDeadlineTimer deadline(kBusyTimeoutMs);
    std::unique_ptr<Connection> connection;
    QString error;
    OpenResult result;
    for (;;) {
        connection = std::make_unique<Connection>(file);
        result = connection->open(&error);
        if (result != OpenResult::Failed || !connection->wasBusy() || deadline.hasExpired())
            break;
        connection.reset();
        QThread::msleep(20);
    }
    if (result == OpenResult::Open)
        return connection;
    connection.reset();
    if (result == OpenResult::Failed) {
        *note = BackupHistory::tr("The backup history %1 could not be opened: %2")
                    .arg(QDir::toNativeSeparators(file), error);
        return nullptr;
    }
    QString movedTo;
    if (!moveDamagedAside(file, &movedTo, &error)) {
        *note = BackupHistory::tr("The backup history %1 is damaged: %2")
                    .arg(QDir::toNativeSeparators(file), error);
        return nullptr;
    }
    if (!movedTo.isEmpty())
        *note = BackupHistory::tr("The backup history %1 was damaged; it was moved to %2 and a new "
                                  "history was started.")
                    .arg(QDir::toNativeSeparators(file), QDir::toNativeSeparators(movedTo));
    connection = std::make_unique<Connection>(file);
    if (connection->open(&error) != OpenResult::Open) {
        *note = BackupHistory::tr("The backup history %1 could not be opened: %2")
                    .arg(QDir::toNativeSeparators(file), error);
        return nullptr;
    }
    return connection;
}

void appendNote(QString *text, const QString &note)
{
    if (!text || note.isEmpty())
        return;
    if (!text->isEmpty())
        text->append(QLatin1Char('\n'));
    text->append(note);
}

// A null text binds as SQL NULL; the columns hold empty texts instead.
QString notNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// Opens the history for one public operation: `errorText` starts empty and
// takes what opening had to say.
std::unique_ptr<Connection> openForOperation(const QString &file, QString *errorText)
{
    if (errorText)
        errorText->clear();
    QString note;
    std::unique_ptr<Connection> connection = openHistory(file, &note);
    appendNote(errorText, note);
    return connection;
}

bool insertRun(Connection &connection, const BackupRun &run, QString *error)
{
    QSqlQuery insert(connection.database());
    if (!connection.prepare(
            insert,
            QStringLiteral(
                "INSERT INTO runs (project_file, project_title, started_ms, ended_ms, outcome, "
                "exit_code,"
                " archive_path, archive_bytes, files_stored, bytes_stored, verified, cause, report,"
                " backup_type, run_uid, base_uid)"
                " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            error))
        return false;
    const QVariantList values = {notNull(BackupHistory::projectKey(run.projectFile)),
                                 notNull(run.projectTitle),
                                 run.started.toMSecsSinceEpoch(),
                                 run.ended.toMSecsSinceEpoch(),
                                 outcomeName(run.outcome),
                                 run.exitCode,
                                 notNull(run.archivePath),
                                 run.archiveBytes,
                                 run.filesStored,
                                 run.bytesStored,
                                 run.verified ? 1 : 0,
                                 notNull(run.cause),
                                 notNull(run.report),
                                 notNull(run.backupType),
                                 notNull(QString::fromLatin1(run.runId)),
                                 notNull(QString::fromLatin1(run.baseId))};
    for (const QVariant &value : values)
        insert.addBindValue(value);
    if (!connection.exec(insert, error))
        return false;
    const qint64 id = insert.lastInsertId().toLongLong();
    if (!run.runId.isEmpty() && !run.manifest.isEmpty()) {
        QSqlQuery manifest(connection.database());
        if (!connection.prepare(
                manifest,
                QStringLiteral("INSERT OR REPLACE INTO manifests (run_uid, content) VALUES (?, ?)"),
                error))
            return false;
        manifest.addBindValue(QString::fromLatin1(run.runId));
        manifest.addBindValue(run.manifest);
        if (!connection.exec(manifest, error))
            return false;
    }
    QSqlQuery file(connection.database());
    if (!connection.prepare(
            file,
            QStringLiteral(
                "INSERT INTO left_out (run_id, position, path, reason) VALUES (?, ?, ?, ?)"),
            error))
        return false;
    for (int i = 0; i < run.leftOut.size(); ++i) {
        file.addBindValue(id);
        file.addBindValue(i);
        file.addBindValue(notNull(run.leftOut.at(i).path));
        file.addBindValue(notNull(run.leftOut.at(i).reason));
        if (!connection.exec(file, error))
            return false;
    }
    return true;
}

bool readRuns(Connection &connection, const QString &projectFile, int limit, QList<BackupRun> *runs,
              QString *error)
{
    QSqlQuery select(connection.database());
    if (!connection.prepare(
            select,
            QStringLiteral(
                "SELECT id, project_file, project_title, started_ms, ended_ms, outcome, exit_code,"
                " archive_path, archive_bytes, files_stored, bytes_stored, verified, cause, report,"
                " backup_type, run_uid, base_uid"
                " FROM runs WHERE project_file = ? ORDER BY started_ms DESC, id DESC LIMIT ?"),
            error))
        return false;
    select.addBindValue(BackupHistory::projectKey(projectFile));
    select.addBindValue(limit > 0 ? limit : -1);
    if (!connection.exec(select, error))
        return false;
    QSqlQuery files(connection.database());
    if (!connection.prepare(
            files,
            QStringLiteral("SELECT path, reason FROM left_out WHERE run_id = ? ORDER BY position"),
            error))
        return false;
    while (select.next()) {
        BackupRun run;
        run.projectFile = select.value(1).toString();
        run.projectTitle = select.value(2).toString();
        run.started = QDateTime::fromMSecsSinceEpoch(select.value(3).toLongLong(), Qt::UTC);
        run.ended = QDateTime::fromMSecsSinceEpoch(select.value(4).toLongLong(), Qt::UTC);
        // A name this version does not know reads as a failure.
        if (!outcomeFromName(select.value(5).toString(), &run.outcome))
            run.outcome = RunOutcome::Failed;
        run.exitCode = select.value(6).toInt();
        run.archivePath = select.value(7).toString();
        run.archiveBytes = select.value(8).toLongLong();
        run.filesStored = select.value(9).toLongLong();
        run.bytesStored = select.value(10).toLongLong();
        run.verified = select.value(11).toInt() != 0;
        run.cause = select.value(12).toString();
        run.report = select.value(13).toString();
        run.backupType = select.value(14).toString();
        run.runId = select.value(15).toString().toLatin1();
        run.baseId = select.value(16).toString().toLatin1();
        files.addBindValue(select.value(0));
        if (!connection.exec(files, error))
            return false;
        while (files.next())
            run.leftOut.append({files.value(0).toString(), files.value(1).toString()});
        runs->append(run);
    }
    return true;
}
} // namespace

BackupHistory::BackupHistory(const QString &databaseFile) : m_file(databaseFile) {}

QString BackupHistory::defaultDatabaseFile()
{
    Platform *platform = Platform::instance();
    return platform->makePath(QString(), platform->applicationDataFolder(),
                              QStringLiteral("History.sqlite"), QString());
}

QString BackupHistory::projectKey(const QString &projectFile)
{
    if (projectFile.isEmpty())
        return QString();
    const QFileInfo info(projectFile);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

bool BackupHistory::record(const BackupRun &run, QString *errorText)
{
    const std::unique_ptr<Connection> connection = openForOperation(m_file, errorText);
    if (!connection)
        return false;
    // The write lock is taken at the start, so that a second writer waits
    // for it instead of failing when it turns from reading to writing.
    QString error;
    if (connection->transaction(
            QStringLiteral("BEGIN IMMEDIATE"),
            [&](QString *text) { return insertRun(*connection, run, text); }, &error))
        return true;
    appendNote(errorText, tr("The backup history %1 could not be written: %2")
                              .arg(QDir::toNativeSeparators(m_file), error));
    return false;
}

bool BackupHistory::runs(const QString &projectFile, int limit, QList<BackupRun> *runs,
                         QString *errorText) const
{
    runs->clear();
    // Reading never creates the database.
    if (!QFileInfo::exists(m_file)) {
        if (errorText)
            errorText->clear();
        return true;
    }
    const std::unique_ptr<Connection> connection = openForOperation(m_file, errorText);
    if (!connection)
        return false;
    // One read transaction sees every run with all of its files.
    QString error;
    if (connection->transaction(
            QStringLiteral("BEGIN"),
            [&](QString *text) { return readRuns(*connection, projectFile, limit, runs, text); },
            &error))
        return true;
    runs->clear();
    appendNote(errorText, tr("The backup history %1 could not be read: %2")
                              .arg(QDir::toNativeSeparators(m_file), error));
    return false;
}

bool BackupHistory::manifest(const QByteArray &runId, QByteArray *manifest,
                             QString *errorText) const
{
    QVariant value;
    const bool found = valueOfRun(QStringLiteral("SELECT content FROM manifests WHERE run_uid = ?"),
                                  runId, &value, errorText);
    *manifest = found ? value.toByteArray() : QByteArray();
    return found;
}

bool BackupHistory::archiveOfRun(const QByteArray &runId, QString *archivePath,
                                 QString *errorText) const
{
    QVariant value;
    const bool found =
        valueOfRun(QStringLiteral("SELECT archive_path FROM runs WHERE run_uid = ? AND "
                                  "archive_path <> '' ORDER BY id DESC LIMIT 1"),
                   runId, &value, errorText);
    *archivePath = found ? value.toString() : QString();
    return found;
}

bool BackupHistory::valueOfRun(const QString &query, const QByteArray &runId, QVariant *value,
                               QString *errorText) const
{
    if (runId.isEmpty() || !QFileInfo::exists(m_file))
        return false;
    const std::unique_ptr<Connection> connection = openForOperation(m_file, errorText);
    if (!connection)
        return false;
    QSqlQuery select(connection->database());
    QString error;
    if (!connection->prepare(select, query, &error)) {
        appendNote(errorText, error);
        return false;
    }
    select.addBindValue(QString::fromLatin1(runId));
    if (!connection->exec(select, &error)) {
        appendNote(errorText, error);
        return false;
    }
    if (!select.next())
        return false;
    *value = select.value(0);
    return true;
}
