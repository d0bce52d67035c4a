#pragma once

#include "project/wildcardlist.h"

#include <QStringView>

class ProjectRecord;
class QFileInfo;

// Status of a path. The rules decide Normal, Exclude or Include; the file
// attributes add System, Hidden and ReadOnly for display. A backup leaves out
// exactly the files with Exclude.
namespace RuleStatus {
enum : int
{
    Normal = 0,
    Exclude = 1,
    Include = 2,
    System = 3,
    Hidden = 4,
    ReadOnly = 5
};
} // namespace RuleStatus

// The rules of one project, compiled once: the four pattern lists as
// wildcard lists, each pattern without the blanks around it, and the
// FolderNest switch. Built again whenever the rules
// change; classifying a path compiles nothing.
class RuleMatcher final
{
public:
    RuleMatcher() = default;
    explicit RuleMatcher(const ProjectRecord &record);

    // Compiles the record's four derived lists and takes its FolderNest.
    void setRules(const ProjectRecord &record);

    // Normal, Exclude or Include for a folder path relative to the root
    // ("work/temp", or "work/temp/" as the folder part of a file's path).
    int folderStatus(QStringView relativeFolder) const;
    int folderStatus(const FoldedText &relativeFolder) const;
    // Normal, Exclude or Include for a relative path of a folder or a file.
    int status(QStringView relativePath, bool isDir) const;
    // The same for a file whose folder status is already known (Normal for a
    // file directly in the root folder): lets a walk classify a folder once
    // for all of its files.
    int fileStatus(QStringView relativePath, int folderStatus) const;
    // The same for a path already folded (a walk folds each folder's part
    // once for all of its files).
    int fileStatus(const FoldedText &relativePath, int folderStatus) const;

    // Whether an Include Files pattern can take a file back into the backup
    // even from an excluded folder.
    bool takesFilesBack() const { return !m_includes.isEmpty(); }

    // ReadOnly, System or Hidden as the entry's attributes say (the later
    // ones win), or Normal. "Not writable" means no write permission bit at
    // all, so that a read-only file shows as such also for the superuser.
    static int attributeStatus(const QFileInfo &info);

private:
    // An excluded path that matches an include pattern is taken back in.
    int takeBackIncluded(const FoldedText &relativePath, int status) const;

    bool m_folderNest = false;
    WildcardList m_excludeFolders;
    WildcardList m_includeFolders;
    WildcardList m_excludes;
    WildcardList m_includes;
};
