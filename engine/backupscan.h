#pragma once

#include "engine/treewalk.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>

class BackupReport;
class RuleMatcher;

// Collects the files of one backup while a TreeWalk goes through the root
// folder: every file the rules do not exclude, as its path below the root in
// bytes. What the rules keep but cannot be read goes into the report as
// missing; links not entered and special files as notes.
class BackupScan final : public TreeWalkVisitor
{
public:
    BackupScan(const RuleMatcher &rules, QList<QByteArray> *list, BackupReport *report);

    void enterFolder(const QByteArray &relative) override;
    void leaveFolder() override;
    void file(const QByteArray &relative) override;
    void unreadable(const QByteArray &relative, bool isFolder, const QString &reason) override;
    void notEntered(const QByteArray &relative, const QString &reason) override;
    void special(const QByteArray &relative, const QString &reason) override;

private:
    struct Folder
    {
        // The folder's path as text for the rules, with its trailing "/".
        QString text;
        qsizetype bytes = 0;
        int status = 0;
    };
    // The rules work on text; a name that is not UTF-8 is matched with its
    // undecodable bytes replaced.
    QString fileText(const QByteArray &relative) const;
    int fileStatus(const QByteArray &relative) const;
    // Whether files below this folder may be in the backup.
    bool mayHoldKeptFiles(const QByteArray &relative) const;

    const RuleMatcher &m_rules;
    QList<QByteArray> *m_list;
    BackupReport *m_report;
    QVector<Folder> m_folders;
};
