/*
 * Maps a project record to the INI groups of the project file and back through IniStore. read
 * fills every field from its key, or from a default that keeps older files meaning what they
 * meant, parses the enum keys case-insensitively, and deciphers the password through the shared
 * PasswordCipher. write stores every field, enciphering a non-empty password, and saves once at
 * the end. problem checks a file before it is read, because read itself never reports failure. The
 * text helpers write exactly the names that the matching readers accept.
 */
#include "project/projectfile.h"

#include "platform/platform.h"
#include "project/passwordcipher.h"
#include "project/rulegroup.h"
#include "settings/inistore.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace {
// Group names of the file; each key is read and written under the same one of these, so a key
// moved between groups would be lost on reading.
const QString kProject = QStringLiteral("Project");
const QString kRoot = QStringLiteral("Root");
const QString kWrite = QStringLiteral("Write");
const QString kNaming = QStringLiteral("Naming");
const QString kRule = QStringLiteral("Rule");
const QString kArchive = QStringLiteral("Archive");
const QString kRetention = QStringLiteral("Retention");
const QString kEncryptionMethod = QStringLiteral("EncryptionMethod");
const QString kAes256 = QStringLiteral("AES256");
const QString kSfxPlatform = QStringLiteral("SfxPlatform");
const QString kWindows = QStringLiteral("Windows");

// "Windows" is the Windows stub; anything else, the missing key included,
// the Linux one that older files made.
ArchiveRecord::SfxPlatform platformFromText(const QString &text)
{
    // Compared without case, so "windows" and "WINDOWS" also select the Windows stub.
    return text.compare(kWindows, Qt::CaseInsensitive) == 0 ? ArchiveRecord::SfxPlatform::Windows
                                                            : ArchiveRecord::SfxPlatform::Linux;
}

QString platformText(ArchiveRecord::SfxPlatform platform)
{
    return platform == ArchiveRecord::SfxPlatform::Windows ? kWindows : QStringLiteral("Linux");
}

// "AES256" is AES-256; anything else, the missing key included, ZipCrypto.
ArchiveRecord::Cipher cipherFromText(const QString &text)
{
    return text.compare(kAes256, Qt::CaseInsensitive) == 0 ? ArchiveRecord::Cipher::Aes256
                                                           : ArchiveRecord::Cipher::ZipCrypto;
}

QString cipherText(ArchiveRecord::Cipher cipher)
{
    return cipher == ArchiveRecord::Cipher::Aes256 ? kAes256 : QStringLiteral("ZipCrypto");
}
// Key of the backup type inside the Archive group.
const QString kBackupType = QStringLiteral("BackupType");

// A missing or unknown type reads as Full, what every older file meant.
ArchiveRecord::BackupType backupTypeFromText(const QString &text)
{
    if (text.compare(QLatin1String("Differential"), Qt::CaseInsensitive) == 0)
        return ArchiveRecord::BackupType::Differential;
    if (text.compare(QLatin1String("Incremental"), Qt::CaseInsensitive) == 0)
        return ArchiveRecord::BackupType::Incremental;
    return ArchiveRecord::BackupType::Full;
}

QString backupTypeText(ArchiveRecord::BackupType type)
{
    // Full breaks out to the text after the switch; an out-of-range value also writes "Full", the
    // same value backupTypeFromText gives unknown text.
    switch (type) {
    case ArchiveRecord::BackupType::Differential:
        return QStringLiteral("Differential");
    case ArchiveRecord::BackupType::Incremental:
        return QStringLiteral("Incremental");
    case ArchiveRecord::BackupType::Full:
        break;
    }
    return QStringLiteral("Full");
}
} // namespace

ProjectFile::ProjectFile(PasswordCipher &cipher) : m_cipher(cipher) {}

QString ProjectFile::defaultTitle()
{
    // Translated in the "VProject" context, so its catalogue entry lives with that class's strings
    // and not ProjectFile's.
    return QCoreApplication::translate("VProject", "$empty");
}

QString ProjectFile::defaultPattern()
{
    return QStringLiteral("backup<%Y%M%D>-<%n>");
}

ProjectRecord ProjectFile::read(const QString &fileName) const
{
    const IniStore store(fileName);
    ProjectRecord r;

    // FormatVersion is kept as text and defaults to "2.0"; read does not compare it against
    // anything.
    r.info.FormatVersion =
        store.value(kProject, QStringLiteral("FormatVersion"), QStringLiteral("2.0"));
    r.info.Title = store.value(kProject, QStringLiteral("Title"), defaultTitle());
    r.info.Comment = store.value(kProject, QStringLiteral("Comment"));
    r.info.BaseTemplate = store.value(kProject, QStringLiteral("BaseTemplate"));

    // Without RootFolder the user's documents folder is backed up, which is why problem treats the
    // missing key as a damaged file.
    r.RootFolder =
        store.value(kRoot, QStringLiteral("RootFolder"), Platform::instance()->documentsFolder());
    r.BackupFolder = store.value(kWrite, QStringLiteral("BackupFolder"));

    r.naming.Pattern = store.value(kNaming, QStringLiteral("Pattern"), defaultPattern());
    // The counter starts at 0 in a file without one and feeds the %N, %n and similar naming
    // tokens.
    r.naming.Counter = store.intValue(kNaming, QStringLiteral("Counter"), 0);
    r.naming.AutoReset = store.boolValue(kNaming, QStringLiteral("AutoReset"), true);
    r.naming.Target = store.value(kNaming, QStringLiteral("Target"));
    r.naming.PrevSavedFile = store.value(kNaming, QStringLiteral("PrevSavedFile"));

    // rebuildLists runs right after the rules are replaced, so whatever it builds reflects the
    // rules just read rather than the empty record's.
    r.rule = RuleGroup::read(store, kRule);
    r.rebuildLists();

    // Archiver defaults to 1 when the key is missing.
    r.archive.Archiver = store.intValue(kArchive, QStringLiteral("Archiver"), 1);
    r.archive.SelfExtract = store.boolValue(kArchive, QStringLiteral("SelfExtract"), false);
    r.archive.Encryption = store.boolValue(kArchive, QStringLiteral("Encryption"), false);
    // Files written before AES-256 existed (no key) keep meaning ZipCrypto.
    r.archive.EncryptionMethod = cipherFromText(store.value(kArchive, kEncryptionMethod));
    // Files written before the Windows stub existed keep making Linux ones.
    r.archive.Platform = platformFromText(store.value(kArchive, kSfxPlatform));
    // Files written before verification existed get it.
    r.archive.Verify = store.boolValue(kArchive, QStringLiteral("Verify"), true);
    r.archive.NotifySuccess = store.boolValue(kArchive, QStringLiteral("NotifySuccess"), false);
    // Older files made full backups only, and no full one was ever forced.
    r.archive.Type = backupTypeFromText(store.value(kArchive, kBackupType));
    // qMax clamps a negative count to 0: a stored -3 reads the same as no forced full backup.
    r.archive.FullEvery = qMax(0, store.intValue(kArchive, QStringLiteral("FullEvery"), 0));
    r.archive.FullEveryDays = qMax(0, store.intValue(kArchive, QStringLiteral("FullEveryDays"), 0));
    // No limits unless the file sets them: older files keep every archive.
    r.retention.KeepLast = qMax(0, store.intValue(kRetention, QStringLiteral("KeepLast"), 0));
    // Clamped like the other counts, so a negative limit reads as no limit.
    r.retention.KeepDays = qMax(0, store.intValue(kRetention, QStringLiteral("KeepDays"), 0));
    // A value that does not decipher reads as the empty password.
    const QString password = store.value(kArchive, QStringLiteral("Password"));
    // The password is deciphered only when stored; decryptToText gives empty text for anything
    // that does not decipher.
    r.archive.Password = password.isEmpty() ? QString() : m_cipher.decryptToText(password);
    return r;
}

QString ProjectFile::problem(const QString &fileName) const
{
    const QFileInfo info(fileName);
    // QFileInfo::exists is false for a dangling symbolic link, so isSymLink keeps it from passing
    // as a new project; it then fails to open below.
    if (!info.exists() && !info.isSymLink())
        return QString();
    if (info.isDir())
        return tr("%1 is a folder, not a project file.").arg(fileName);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return tr("%1 cannot be read: %2").arg(fileName, file.errorString());
    // Opened only to learn whether it is readable and why not; IniStore reads the file again by
    // name.
    file.close();
    const IniStore store(fileName);
    // These two keys are required because write always stores both, so a file lacking either was
    // not fully written.
    const QList<QPair<QString, QString>> required = {{kRoot, QStringLiteral("RootFolder")},
                                                     {kWrite, QStringLiteral("BackupFolder")}};
    for (const auto &key : required) {
        if (!store.contains(key.first, key.second)) {
            return tr("%1 lacks the key %2 of the group [%3]; it may have been cut short.")
                .arg(fileName, key.second, key.first);
        }
    }
    const QString password = store.value(kArchive, QStringLiteral("Password"));
    // write never stores an enciphered empty password, so stored text that deciphers to nothing
    // means the value is damaged or foreign.
    if (!password.isEmpty() && m_cipher.decrypt(password).isEmpty())
        return tr("The password stored in %1 cannot be deciphered.").arg(fileName);
    return QString();
}

bool ProjectFile::write(const QString &fileName, const ProjectRecord &r)
{
    // Every key is written even when it equals its default, so reading the file back yields the
    // same record.
    IniStore store(fileName);

    store.setValue(kProject, QStringLiteral("FormatVersion"), r.info.FormatVersion);
    store.setValue(kProject, QStringLiteral("Title"), r.info.Title);
    store.setValue(kProject, QStringLiteral("Comment"), r.info.Comment);
    store.setValue(kProject, QStringLiteral("BaseTemplate"), r.info.BaseTemplate);

    store.setValue(kRoot, QStringLiteral("RootFolder"), r.RootFolder);
    store.setValue(kWrite, QStringLiteral("BackupFolder"), r.BackupFolder);

    store.setValue(kNaming, QStringLiteral("Pattern"), r.naming.Pattern);
    store.setInt(kNaming, QStringLiteral("Counter"), r.naming.Counter);
    store.setBool(kNaming, QStringLiteral("AutoReset"), r.naming.AutoReset);
    store.setValue(kNaming, QStringLiteral("Target"), r.naming.Target);
    store.setValue(kNaming, QStringLiteral("PrevSavedFile"), r.naming.PrevSavedFile);

    RuleGroup::write(store, kRule, r.rule);

    store.setInt(kArchive, QStringLiteral("Archiver"), r.archive.Archiver);
    store.setBool(kArchive, QStringLiteral("SelfExtract"), r.archive.SelfExtract);
    store.setBool(kArchive, QStringLiteral("Encryption"), r.archive.Encryption);
    store.setValue(kArchive, kEncryptionMethod, cipherText(r.archive.EncryptionMethod));
    store.setValue(kArchive, kSfxPlatform, platformText(r.archive.Platform));
    // An empty password is stored as empty text, which read maps back to empty without touching
    // the cipher.
    store.setValue(kArchive, QStringLiteral("Password"),
                   r.archive.Password.isEmpty() ? QString()
                                                : m_cipher.encryptToText(r.archive.Password));
    store.setBool(kArchive, QStringLiteral("Verify"), r.archive.Verify);
    store.setBool(kArchive, QStringLiteral("NotifySuccess"), r.archive.NotifySuccess);
    store.setValue(kArchive, kBackupType, backupTypeText(r.archive.Type));
    store.setInt(kArchive, QStringLiteral("FullEvery"), r.archive.FullEvery);
    store.setInt(kArchive, QStringLiteral("FullEveryDays"), r.archive.FullEveryDays);
    store.setInt(kRetention, QStringLiteral("KeepLast"), r.retention.KeepLast);
    store.setInt(kRetention, QStringLiteral("KeepDays"), r.retention.KeepDays);

    // Nothing reaches the file before save; on failure the store's error text is kept for
    // errorString.
    if (!store.save()) {
        m_error = store.errorString();
        return false;
    }
    // Cleared on success so an error from an earlier failed write is not reported later.
    m_error.clear();
    return true;
}
