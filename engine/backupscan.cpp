#include "engine/backupscan.h"

#include "engine/backupreport.h"
#include "project/rulematcher.h"

BackupScan::BackupScan(const RuleMatcher &rules, QList<QByteArray> *list, BackupReport *report)
    : m_rules(rules), m_list(list), m_report(report)
{
    // Files directly in the root folder: in unless a file pattern says no.
    m_folders.append({QString(), 0, int(RuleStatus::Normal)});
}

void BackupScan::enterFolder(const QByteArray &relative)
{
    const QString text = QString::fromUtf8(relative);
    m_folders.append({text, relative.size(), m_rules.folderStatus(text)});
}

void BackupScan::leaveFolder()
{
    if (m_folders.size() > 1)
        m_folders.removeLast();
}

QString BackupScan::fileText(const QByteArray &relative) const
{
    const Folder &folder = m_folders.constLast();
    return folder.text +
           QString::fromUtf8(relative.constData() + folder.bytes, relative.size() - folder.bytes);
}

int BackupScan::fileStatus(const QByteArray &relative) const
{
    return m_rules.fileStatus(fileText(relative), m_folders.constLast().status);
}

void BackupScan::file(const QByteArray &relative)
{
    if (fileStatus(relative) != RuleStatus::Exclude)
        m_list->append(relative);
}

bool BackupScan::mayHoldKeptFiles(const QByteArray &relative) const
{
    return relative.isEmpty() ||
           m_rules.folderStatus(QString::fromUtf8(relative)) != RuleStatus::Exclude ||
           m_rules.takesFilesBack();
}

void BackupScan::unreadable(const QByteArray &relative, bool isFolder, const QString &reason)
{
    if (isFolder ? mayHoldKeptFiles(relative) : fileStatus(relative) != RuleStatus::Exclude)
        m_report->addMissing(relative, reason);
}

void BackupScan::notEntered(const QByteArray &relative, const QString &reason)
{
    if (mayHoldKeptFiles(relative))
        m_report->addNote(relative, reason);
}

void BackupScan::special(const QByteArray &relative, const QString &reason)
{
    if (fileStatus(relative) != RuleStatus::Exclude)
        m_report->addNote(relative, reason);
}
