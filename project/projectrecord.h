#pragma once

#include <QString>
#include <QStringList>

// Descriptive values of a project ("Project" group of the project file).
struct ProjectInfo
{
    QString FormatVersion;
    QString Title;
    QString Comment;
    QString BaseTemplate; // file name of the template the project was made from

    bool operator==(const ProjectInfo &other) const;
    bool operator!=(const ProjectInfo &other) const { return !(*this == other); }
};

// How archive names are made ("Naming" group).
struct NamingRecord
{
    QString Pattern;
    int Counter = 0; // the counter advance keeps it in 0..65535; any value is accepted
    bool AutoReset = false;
    QString Target; // file whose version text the %v token shows
    QString PrevSavedFile;

    bool operator==(const NamingRecord &other) const;
    bool operator!=(const NamingRecord &other) const { return !(*this == other); }
};

// The rules ("Rule" group of project files, "RULE" group of template files).
// The four texts are comma lists of wildcard patterns.
struct RuleRecord
{
    bool FolderNest = false;
    bool IncludeSystems = false;
    QString Excludes;
    QString ExcludeFolders;
    QString Includes;
    QString IncludeFolders;

    bool operator==(const RuleRecord &other) const;
    bool operator!=(const RuleRecord &other) const { return !(*this == other); }
};

// Archive options ("Archive" group).
struct ArchiveRecord
{
    int Archiver = 0; // archiver kind; carried, never interpreted
    bool SelfExtract = false;
    bool Encryption = false;
    QString Password; // plain text in memory only
    // Read the archive back completely before it counts as written.
    bool Verify = true;
    // How an encrypted archive is encrypted. ZipCrypto is what older project
    // files meant; new projects get AES-256 (VProject::newProject).
    enum class Cipher
    {
        ZipCrypto,
        Aes256
    };
    Cipher EncryptionMethod = Cipher::ZipCrypto;
    // Where a self-extracting archive runs: its stub is the Windows program
    // (7z.sfx) or the Linux one (7zlinux.sfx). Linux is what older project
    // files made; new projects get Windows (VProject::newProject), since an
    // ".exe" is meant for Windows.
    enum class SfxPlatform
    {
        Linux,
        Windows
    };
    SfxPlatform Platform = SfxPlatform::Linux;
    // A silent run tells the desktop also when it succeeds.
    bool NotifySuccess = false;
    // What a backup stores: every file, what changed since the last full
    // backup, or what changed since the last backup of any type. Full is
    // what older project files meant.
    enum class BackupType
    {
        Full,
        Differential,
        Incremental
    };
    BackupType Type = BackupType::Full;
    // A full backup at least every FullEvery backups and every FullEveryDays
    // days; 0 never forces one.
    int FullEvery = 0;
    int FullEveryDays = 0;

    bool operator==(const ArchiveRecord &other) const;
    bool operator!=(const ArchiveRecord &other) const { return !(*this == other); }
};

// Which of a project's own verified archives are kept ("Retention" group);
// 0 means no limit.
struct RetentionRecord
{
    int KeepLast = 0;
    int KeepDays = 0;

    bool isSet() const { return KeepLast > 0 || KeepDays > 0; }
    bool operator==(const RetentionRecord &other) const
    {
        return KeepLast == other.KeepLast && KeepDays == other.KeepDays;
    }
};

// Every persistent setting of a project. The rule texts are what is stored
// and edited; the four lists are derived from them (rebuildLists) and are
// what the rule matching reads. A copy re-derives its lists from the texts.
class ProjectRecord final
{
public:
    ProjectRecord() = default;
    ProjectRecord(const ProjectRecord &other);
    ProjectRecord &operator=(const ProjectRecord &other);

    // Re-derives the four lists from the four rule texts.
    void rebuildLists();

    // Compares the stored values; the derived lists follow from them.
    bool operator==(const ProjectRecord &other) const;
    bool operator!=(const ProjectRecord &other) const { return !(*this == other); }

    QStringList excludeList;
    QStringList excludeFolderList;
    QStringList includeFolderList;
    QStringList includeList;
    ProjectInfo info;
    QString RootFolder;
    QString BackupFolder;
    NamingRecord naming;
    RuleRecord rule;
    ArchiveRecord archive;
    RetentionRecord retention;

private:
    void copyValues(const ProjectRecord &other);
};
