/*
 * Compares the four value records and the whole project record field by field, and copies a
 * project record. The copy constructor and copy assignment both go through copyValues. It copies
 * only the stored values and then calls rebuildLists, which splits the four rule texts into the
 * four lists that rule matching reads. So the lists of any copy come from its rule texts, never
 * from the source's lists, and equality never looks at the lists.
 */
#include "project/projectrecord.h"

#include "project/commalist.h"

bool ProjectInfo::operator==(const ProjectInfo &other) const
{
    return FormatVersion == other.FormatVersion && Title == other.Title &&
           Comment == other.Comment && BaseTemplate == other.BaseTemplate;
}

// Counter and PrevSavedFile are part of the comparison, so advancing the counter makes a record
// unequal to its earlier copy.
bool NamingRecord::operator==(const NamingRecord &other) const
{
    return Pattern == other.Pattern && Counter == other.Counter && AutoReset == other.AutoReset &&
           Target == other.Target && PrevSavedFile == other.PrevSavedFile;
}

bool RuleRecord::operator==(const RuleRecord &other) const
{
    return FolderNest == other.FolderNest && IncludeSystems == other.IncludeSystems &&
           Excludes == other.Excludes && ExcludeFolders == other.ExcludeFolders &&
           Includes == other.Includes && IncludeFolders == other.IncludeFolders;
}

// Password is compared too, so two records that differ only in the password are unequal.
bool ArchiveRecord::operator==(const ArchiveRecord &other) const
{
    return Archiver == other.Archiver && SelfExtract == other.SelfExtract &&
           Encryption == other.Encryption && EncryptionMethod == other.EncryptionMethod &&
           Platform == other.Platform && Password == other.Password && Verify == other.Verify &&
           NotifySuccess == other.NotifySuccess && Type == other.Type &&
           FullEvery == other.FullEvery && FullEveryDays == other.FullEveryDays;
}

ProjectRecord::ProjectRecord(const ProjectRecord &other)
{
    // Default member initialisation runs first; copyValues then overwrites every stored value and
    // fills the lists.
    copyValues(other);
}

ProjectRecord &ProjectRecord::operator=(const ProjectRecord &other)
{
    // On self-assignment the record is left exactly as it is.
    if (this != &other)
        copyValues(other);
    return *this;
}

void ProjectRecord::copyValues(const ProjectRecord &other)
{
    info = other.info;
    RootFolder = other.RootFolder;
    BackupFolder = other.BackupFolder;
    naming = other.naming;
    rule = other.rule;
    archive = other.archive;
    retention = other.retention;
    // Must come after the rule assignment, because rebuildLists reads rule; called earlier, it
    // would split the previous texts.
    rebuildLists();
}

void ProjectRecord::rebuildLists()
{
    // Each list comes only from its own text: Excludes gives excludeList, ExcludeFolders gives
    // excludeFolderList, and so on.
    excludeList = CommaList::split(rule.Excludes);
    excludeFolderList = CommaList::split(rule.ExcludeFolders);
    includeFolderList = CommaList::split(rule.IncludeFolders);
    includeList = CommaList::split(rule.Includes);
}

bool ProjectRecord::operator==(const ProjectRecord &other) const
{
    // retention is compared through RetentionRecord's inline operator; the four lists are left
    // out.
    return info == other.info && RootFolder == other.RootFolder &&
           BackupFolder == other.BackupFolder && naming == other.naming && rule == other.rule &&
           archive == other.archive && retention == other.retention;
}
