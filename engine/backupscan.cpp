#include "engine/backupscan.h"

#include "engine/backupreport.h"
#include "project/rulematcher.h"

#include <sys/stat.h>

BackupScan::BackupScan(const RuleMatcher &rules, PathList *list, BackupReport *report)
    : m_rules(rules), m_list(list), m_report(report)
{
    // Files directly in the root folder: in unless a file pattern says no.
    m_folders.append({QString(), 0, int(RuleStatus::Normal)});
}

void BackupScan::enterFolder(const QByteArray &relative)
{
    const QString text = QString::fromUtf8(relative);
    const int status = m_rules.folderStatus(text);
    if (m_totals != nullptr && status == RuleStatus::Exclude)
        ++m_totals->excludedFolders;
    m_folders.append({text, relative.size(), status});
    ++m_folderChange;
}

void BackupScan::leaveFolder()
{
    if (m_folders.size() > 1)
        m_folders.removeLast();
    ++m_folderChange;
}

const QString &BackupScan::fileText(const QByteArray &relative) const
{
    const Folder &folder = m_folders.constLast();
    if (m_textFolder != m_folderChange) {
        m_text.resize(0);
        m_text.append(folder.text);
        m_textFolder = m_folderChange;
    }
    m_text.truncate(folder.text.size());
    const QByteArrayView name(relative.constData() + folder.bytes, relative.size() - folder.bytes);
    bool ascii = true;
    for (const char c : name) {
        if (uchar(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        m_text.append(QLatin1StringView(name.data(), name.size()));
    else
        m_text.append(QString::fromUtf8(name));
    return m_text;
}

int BackupScan::fileStatus(const QByteArray &relative) const
{
    return m_rules.fileStatus(fileText(relative), m_folders.constLast().status);
}

void BackupScan::file(const QByteArray &relative, int folderFd, const char *name)
{
    const bool kept = fileStatus(relative) != RuleStatus::Exclude;
    if (kept && m_list != nullptr)
        m_list->append(relative);
    if (m_totals == nullptr)
        return;
    if (!kept) {
        ++m_totals->excludedFiles;
        return;
    }
    ++m_totals->files;
    struct stat info;
    if (::fstatat(folderFd, name, &info, 0) == 0)
        m_totals->bytes += info.st_size;
}

bool BackupScan::mayHoldKeptFiles(const QByteArray &relative) const
{
    return relative.isEmpty() ||
           m_rules.folderStatus(QString::fromUtf8(relative)) != RuleStatus::Exclude ||
           m_rules.takesFilesBack();
}

void BackupScan::unreadable(const QByteArray &relative, bool isFolder, const QString &reason)
{
    if (m_report == nullptr)
        return;
    if (isFolder ? mayHoldKeptFiles(relative) : fileStatus(relative) != RuleStatus::Exclude)
        m_report->addMissing(relative, reason);
}

void BackupScan::notEntered(const QByteArray &relative, const QString &reason)
{
    if (m_report != nullptr && mayHoldKeptFiles(relative))
        m_report->addNote(relative, reason);
}

void BackupScan::special(const QByteArray &relative, const QString &reason)
{
    if (m_report != nullptr && fileStatus(relative) != RuleStatus::Exclude)
        m_report->addNote(relative, reason);
}
