#include "history/backuphistory.h"

#include <QCoreApplication>
#include <cstdio>

// historywriter DATABASE PROJECT COUNT TAG
// Records COUNT runs of PROJECT into the history DATABASE, the i-th with the
// cause "TAG i" and two files left out. Exits 0 when every run was stored
// without a word from the history, 1 otherwise, 64 on a wrong command line.
int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (argc != 5)
        return 64;
    BackupHistory history(QString::fromLocal8Bit(argv[1]));
    const QString project = QString::fromLocal8Bit(argv[2]);
    const int count = QByteArray(argv[3]).toInt();
    const QString tag = QString::fromLocal8Bit(argv[4]);
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        BackupRun run;
        run.projectFile = project;
        run.started = QDateTime::currentDateTimeUtc();
        run.ended = run.started.addSecs(1);
        run.outcome = RunOutcome::Incomplete;
        run.exitCode = 5;
        run.cause = tag + QLatin1Char(' ') + QString::number(i);
        run.leftOut = {{QStringLiteral("a.txt"), tag}, {QStringLiteral("b.txt"), tag}};
        QString text;
        if (!history.record(run, &text) || !text.isEmpty()) {
            std::fprintf(stderr, "run %d: %s\n", i, qPrintable(text));
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
