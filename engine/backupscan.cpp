/*
 * Visits a TreeWalk with a stack of Folder records, pushed by enterFolder and popped by
 * leaveFolder. Each record holds an open folder's rule status and where its path ends, both in the
 * raw bytes and in the reused folded path. Files are judged against the innermost folder's status.
 * Kept files go to the optional list and totals, and problem entries go to the optional report
 * only when the rules could keep them.
 */
#include "engine/backupscan.h"

#include "engine/backupreport.h"
#include "project/rulematcher.h"

#include <sys/stat.h>

BackupScan::BackupScan(const RuleMatcher &rules, PathList *list, BackupReport *report)
    : m_rules(rules), m_list(list), m_report(report)
{
    // Files directly in the root folder: in unless a file pattern says no.
    m_folders.append({0, 0, int(RuleStatus::Normal)});
}

void BackupScan::enterFolder(const QByteArray &relative)
{
    // A folder's path extends its parent's by the name and a "/"; "/" never
    // occurs inside a UTF-8 sequence, so folding the new part alone gives
    // what folding the whole path would.
    const Folder &parent = m_folders.constLast();
    // Cutting back to the parent's end drops whatever a sibling appended: a parent "a/" (2 bytes)
    // entering "a/b/" appends only "b/".
    m_path.truncate(parent.folded);
    m_path.appendUtf8(QByteArrayView(relative).sliced(parent.bytes));
    const int status = m_rules.folderStatus(m_path);
    if (m_totals != nullptr && status == RuleStatus::Exclude)
        ++m_totals->excludedFolders;
    m_folders.append({m_path.size(), relative.size(), status});
}

void BackupScan::leaveFolder()
{
    if (m_folders.size() > 1)
        m_folders.removeLast();
}

const FoldedText &BackupScan::filePath(const QByteArray &relative) const
{
    const Folder &folder = m_folders.constLast();
    m_path.truncate(folder.folded);
    m_path.appendUtf8(QByteArrayView(relative).sliced(folder.bytes));
    return m_path;
}

int BackupScan::fileStatus(const QByteArray &relative) const
{
    return m_rules.fileStatus(filePath(relative), m_folders.constLast().status);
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
    // fstatat follows links; a failed stat still counts the file but adds no bytes.
    if (::fstatat(folderFd, name, &info, 0) == 0)
        m_totals->bytes += info.st_size;
}

bool BackupScan::mayHoldKeptFiles(const QByteArray &relative) const
{
    // The root always may. Any other folder may when the rules do not exclude it, or when the
    // rules take files back.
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
