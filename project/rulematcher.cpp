#include "project/rulematcher.h"

#include "project/projectrecord.h"

#include <QFileInfo>

namespace {
// Blanks around a comma-separated pattern are layout ("*.bak, *.xlsx"), not
// part of a name; the stored rule text keeps them as typed. A name that
// really begins or ends with a blank is still reached with "?".
QStringList trimmedPatterns(const QStringList &patterns)
{
    QStringList trimmed;
    trimmed.reserve(patterns.size());
    for (const QString &pattern : patterns)
        trimmed << pattern.trimmed();
    return trimmed;
}
} // namespace

RuleMatcher::RuleMatcher(const ProjectRecord &record)
{
    setRules(record);
}

void RuleMatcher::setRules(const ProjectRecord &record)
{
    m_folderNest = record.rule.FolderNest;
    m_excludeFolders.setPatterns(trimmedPatterns(record.excludeFolderList));
    m_includeFolders.setPatterns(trimmedPatterns(record.includeFolderList));
    m_excludes.setPatterns(trimmedPatterns(record.excludeList));
    m_includes.setPatterns(trimmedPatterns(record.includeList));
}

int RuleMatcher::folderStatus(QStringView relativeFolder) const
{
    return folderStatus(FoldedText(relativeFolder));
}

int RuleMatcher::folderStatus(const FoldedText &relativeFolder) const
{
    // Without FolderNest every folder is out unless an include-folder pattern
    // takes it back; with it a folder is in unless an exclude-folder pattern
    // matches.
    int result = RuleStatus::Exclude;
    if (m_folderNest && m_excludeFolders.findInside(relativeFolder) < 0)
        result = RuleStatus::Normal;
    if (result == RuleStatus::Exclude && m_includeFolders.findInside(relativeFolder) >= 0)
        result = RuleStatus::Include;
    return result;
}

int RuleMatcher::status(QStringView relativePath, bool isDir) const
{
    if (isDir) {
        const FoldedText folded(relativePath);
        return takeBackIncluded(folded, folderStatus(folded));
    }
    // The folder part keeps its trailing "/"; a file directly in the root has
    // none and is excluded only by a file pattern. Only "/" separates folders
    // here: a backslash is an ordinary file name character.
    const QStringView folder = relativePath.left(relativePath.lastIndexOf(u'/') + 1);
    return fileStatus(relativePath,
                      folder.isEmpty() ? int(RuleStatus::Normal) : folderStatus(folder));
}

int RuleMatcher::fileStatus(QStringView relativePath, int folderStatus) const
{
    return fileStatus(FoldedText(relativePath), folderStatus);
}

int RuleMatcher::fileStatus(const FoldedText &relativePath, int folderStatus) const
{
    int result = folderStatus;
    if (result != RuleStatus::Exclude && m_excludes.matchWhole(relativePath) >= 0)
        result = RuleStatus::Exclude;
    return takeBackIncluded(relativePath, result);
}

int RuleMatcher::takeBackIncluded(const FoldedText &relativePath, int status) const
{
    if (status == RuleStatus::Exclude && m_includes.matchWhole(relativePath) >= 0)
        return RuleStatus::Include;
    return status;
}

int RuleMatcher::attributeStatus(const QFileInfo &info)
{
    constexpr QFileDevice::Permissions anyWrite =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    int status = RuleStatus::Normal;
    if (!(info.permissions() & anyWrite))
        status = RuleStatus::ReadOnly;
    if (info.isSymLink())
        status = RuleStatus::System;
    if (info.isHidden())
        status = RuleStatus::Hidden;
    return status;
}
