/*
 * Holds the open project's ProjectRecord, the RuleMatcher compiled from it and a cache of path
 * statuses for colouring. newProject, load and setRecord all replace the record and go through
 * rulesReplaced, which clears the cache and recompiles the matcher. Rule edits change a list and
 * its text together and recompile as well. Saving writes the record through ProjectFile and
 * remembers the path in the settings. backup runs a VBackupper on the calling thread and keeps its
 * report, manifest and archiver code.
 */
#include "project/vproject.h"

#include "engine/vbackupper.h"
#include "platform/iapplication.h"
#include "platform/platform.h"
#include "project/commalist.h"
#include "project/hfilenaming.h"
#include "project/projectfile.h"
#include "project/ruletemplate.h"
#include "settings/vsettings.h"

#include <QFileInfo>

VProject::VProject(const QString &fileName, VSettings *settings, QObject *parent)
    : QObject(parent), m_cipher(PasswordCipher::ProgramKey), m_settings(settings)
{
    Q_ASSERT(m_settings);
    if (!fileName.isEmpty()) {
        // load returns true even for a missing file, so newProject runs here only if load reports
        // failure.
        if (!load(fileName))
            newProject();
        return;
    }
    const SettingsData &options = m_settings->data();
    const QString previous = options.prevProjectFile;
    // The isFile check matters because load accepts a missing file: without it, a previous project
    // that was deleted would reopen as an empty project under its old name.
    if (options.loadPrevProject && !previous.isEmpty() && QFileInfo(previous).isFile() &&
        load(previous))
        return;
    newProject();
}

VProject::~VProject() = default;

bool VProject::newProject()
{
    const SettingsData &options = m_settings->data();
    ProjectRecord r;
    r.info.BaseTemplate = options.defaultTemplateFile;
    r.info.Comment = tr("My document");
    r.info.FormatVersion = QStringLiteral("2.0");
    r.info.Title = ProjectFile::defaultTitle();
    r.RootFolder = Platform::instance()->documentsFolder();
    r.BackupFolder = options.defaultBackupFolder;
    r.naming.AutoReset = true;
    r.naming.Counter = 0;
    r.naming.Pattern = QStringLiteral("Backup<%Y%M%D>-<%n>");
    // No default template leaves the rule texts empty and keeps the comment "My document".
    if (!options.defaultTemplateFile.isEmpty()) {
        // The template's comment replaces "My document" even when it has none.
        const RuleTemplate base = RuleTemplate::read(
            RuleTemplate::path(options.templateFolder, options.defaultTemplateFile));
        r.info.Comment = base.Comment;
        r.rule = base.rule;
    }
    // r.rule was replaced after r was built; without this call the lists would stay empty while
    // the texts hold rules, and the matcher reads only the lists.
    r.rebuildLists();
    r.archive.Archiver = 1;
    r.archive.EncryptionMethod = ArchiveRecord::Cipher::Aes256;
    r.archive.Platform = ArchiveRecord::SfxPlatform::Windows;

    m_record = r;
    markModified();
    // Set after markModified, which clears it: the new project is modified yet untouched.
    m_untouched = true;
    m_hasFile = false;
    m_filePath.clear();
    m_loadProblem.clear();
    // Recompiled before Changed is emitted, so listeners already query the new rules.
    rulesReplaced();
    emit Changed();
    emit statusChanged(tr("A new project was created"));
    return true;
}

void VProject::markModified()
{
    m_modified = true;
    m_untouched = false;
}

bool VProject::load(const QString &fileName)
{
    // The path stays even for a file that does not exist: such a project
    // opens with default values under that name.
    m_filePath = fileName;
    const ProjectFile file(m_cipher);
    // problem is taken before read, and both read the same file name.
    m_loadProblem = file.problem(fileName);
    m_record = file.read(fileName);
    // A freshly loaded record counts as unmodified, even for a file that does not exist yet.
    m_modified = false;
    m_untouched = false;
    m_hasFile = true;
    rulesReplaced();
    rememberProjectFile();
    emit Changed();
    emit statusChanged(tr("Project [%1] loaded").arg(fileNameOfProject()));
    return true;
}

bool VProject::save()
{
    if (m_filePath.isEmpty()) {
        m_error = tr("The project has no file name yet.");
        return false;
    }
    ProjectFile file(m_cipher);
    // On failure m_modified keeps its value and m_error holds the ProjectFile reason.
    if (!file.write(m_filePath, m_record)) {
        m_error = file.errorString();
        return false;
    }
    m_error.clear();
    m_modified = false;
    m_untouched = false;
    m_hasFile = true;
    rememberProjectFile();
    emit statusChanged(tr("Project [%1] saved").arg(fileNameOfProject()));
    return true;
}

bool VProject::saveAs(const QString &fileName)
{
    const QString previous = m_filePath;
    // save reads m_filePath, so the new path is put in place first and restored if saving fails.
    m_filePath = fileName;
    if (save())
        return true;
    m_filePath = previous;
    return false;
}

void VProject::setRecord(const ProjectRecord &record)
{
    // The copy assignment rebuilds the lists, so record's own lists are not used.
    m_record = record; // the copy re-derives the lists from the texts
    markModified();
    rulesReplaced();
    emit Changed();
    emit statusChanged(tr("Project has changed"));
}

void VProject::setBackupFolder(const QString &folder)
{
    // Setting the same folder again leaves the modified flag as it is. No signal is emitted either
    // way.
    if (folder == m_record.BackupFolder)
        return;
    m_record.BackupFolder = folder;
    markModified();
}

int VProject::backupTargetState() const
{
    return m_record.BackupFolder.isEmpty() ? 3 : 0;
}

QString VProject::relativePath(const QString &path) const
{
    // Counts characters only: root "/home/a" (7) and path "/home/a/x.txt" (13) give 13 - 7 - 1 = 5
    // characters, that is "x.txt". The root itself gives -1, and so an empty string.
    const qsizetype count = path.size() - m_record.RootFolder.size() - 1;
    return count > 0 ? path.right(count) : QString();
}

int VProject::folderRuleStatus(const QString &relativeFolder) const
{
    return m_matcher.folderStatus(relativeFolder);
}

int VProject::ruleStatus(const QString &relativePath, const QFileInfo &info) const
{
    return m_matcher.status(relativePath, info.isDir());
}

int VProject::fileStatus(const QString &path, const QFileInfo &info) const
{
    const QString relative = relativePath(path);
    // The root folder itself is always Normal.
    if (relative.isEmpty())
        return RuleStatus::Normal;
    const int status = ruleStatus(relative, info);
    // Attribute colours show only where the rules say Normal; Exclude and Include take precedence
    // over ReadOnly, System and Hidden.
    return status == RuleStatus::Normal ? RuleMatcher::attributeStatus(info) : status;
}

QColor VProject::statusColor(const QString &path, const QFileInfo &info) const
{
    // The cache key is the full path, and `info` is read only on a cache miss. The cache is
    // cleared by rulesReplaced and by editRule.
    auto cached = m_statusCache.constFind(path);
    if (cached == m_statusCache.constEnd()) {
        ++m_statusClassifications;
        cached = m_statusCache.insert(path, fileStatus(path, info));
    }
    // The colours are read from the settings on every call, so a colour change applies without
    // clearing the cache.
    const SettingsData &colors = m_settings->data();
    switch (cached.value()) {
    case RuleStatus::Exclude:
        return colors.excludeColor;
    case RuleStatus::Include:
        return colors.includeColor;
    case RuleStatus::System:
        return colors.systemColor;
    case RuleStatus::Hidden:
        return colors.hiddenColor;
    case RuleStatus::ReadOnly:
        return colors.readOnlyColor;
    default:
        return colors.normalColor;
    }
}

bool VProject::addExclude(const QString &path, const QFileInfo &info)
{
    return editRule(RuleKind::Exclude, true, info, relativePath(path));
}

bool VProject::addExcludeExtension(const QString &path, const QFileInfo &info)
{
    return editExtensionRule(RuleKind::Exclude, true, path, info);
}

bool VProject::removeExclude(const QString &path, const QFileInfo &info)
{
    return editRule(RuleKind::Exclude, false, info, relativePath(path));
}

bool VProject::removeExcludeExtension(const QString &path, const QFileInfo &info)
{
    return editExtensionRule(RuleKind::Exclude, false, path, info);
}

bool VProject::addInclude(const QString &path, const QFileInfo &info)
{
    return editRule(RuleKind::Include, true, info, relativePath(path));
}

bool VProject::addIncludeExtension(const QString &path, const QFileInfo &info)
{
    return editExtensionRule(RuleKind::Include, true, path, info);
}

bool VProject::removeInclude(const QString &path, const QFileInfo &info)
{
    return editRule(RuleKind::Include, false, info, relativePath(path));
}

bool VProject::removeIncludeExtension(const QString &path, const QFileInfo &info)
{
    return editExtensionRule(RuleKind::Include, false, path, info);
}

QString VProject::extensionPattern(const QString &path)
{
    QString extension;
    Platform::instance()->splitPath(path, nullptr, nullptr, nullptr, &extension);
    // Given the dotted extension splitPath returns, "/a/report.pdf" gives "*.pdf", and a name
    // without an extension gives an empty string.
    return extension.isEmpty() ? QString() : QStringLiteral("*") + extension;
}

bool VProject::editExtensionRule(RuleKind kind, bool add, const QString &path,
                                 const QFileInfo &info)
{
    const QString pattern = extensionPattern(path);
    // Without an extension nothing is edited and the result is false.
    return !pattern.isEmpty() && editRule(kind, add, info, pattern);
}

bool VProject::editRule(RuleKind kind, bool add, const QFileInfo &info, const QString &rule)
{
    // A folder edits the folder list and text of the chosen kind; anything else edits the file
    // list and text.
    const bool folder = info.isDir();
    RuleRecord &rules = m_record.rule;
    QStringList *list;
    QString *text;
    if (kind == RuleKind::Exclude) {
        list = folder ? &m_record.excludeFolderList : &m_record.excludeList;
        text = folder ? &rules.ExcludeFolders : &rules.Excludes;
    } else {
        list = folder ? &m_record.includeFolderList : &m_record.includeList;
        text = folder ? &rules.IncludeFolders : &rules.Includes;
    }
    // Duplicates are refused and absent rules are not removed; letter case
    // counts in both comparisons.
    if (list->contains(rule) == add)
        return false;
    // Adding appends at the end; removing drops only the first equal entry.
    if (add)
        list->append(rule);
    else
        list->removeOne(rule);
    *text = CommaList::join(*list);
    markModified();
    // Every cached status may depend on the changed rule, so the whole cache is dropped before
    // recompiling.
    m_statusCache.clear();
    m_matcher.setRules(m_record);
    emit ChangedRule();
    emit statusChanged(add ? tr("a rule string [%1] added").arg(rule)
                           : tr("a rule string [%1] removed").arg(rule));
    return true;
}

QString VProject::backupFileName(bool *exists) const
{
    const QString &target = m_record.naming.Target;
    // The version is looked up only when a target file is set; otherwise an empty version is
    // passed on.
    const QString version =
        target.isEmpty() ? QString() : Platform::instance()->fileVersion(target);
    // HFileNaming reads this project and the clock set by setClock.
    HFileNaming naming(*this, m_clock);
    return naming.fileName(m_record.BackupFolder, archiveExtension(), exists, version);
}

QString VProject::archiveExtension() const
{
    return m_record.archive.SelfExtract ? QStringLiteral(".exe") : QStringLiteral(".zip");
}

bool VProject::advanceCounter(bool save)
{
    // Runs 0..65535 and wraps to 0; a counter entered beyond that range (or
    // at the top of int) wraps as well instead of overflowing.
    int &counter = m_record.naming.Counter;
    // For example, 7 becomes 8, while 65535 or an entered 70000 becomes 0.
    counter = counter >= 65535 ? 0 : counter + 1;
    markModified();
    // The result is save's result, so false means the write failed; without a path the counter
    // changes only in memory.
    if (save && !m_filePath.isEmpty())
        return this->save();
    return true;
}

void VProject::rulesReplaced()
{
    m_statusCache.clear();
    m_matcher.setRules(m_record);
}

void VProject::rememberProjectFile()
{
    m_settings->data().prevProjectFile = m_filePath;
}

QString VProject::fileNameOfProject() const
{
    QString name;
    QString extension;
    Platform::instance()->splitPath(m_filePath, nullptr, nullptr, &name, &extension);
    return name + extension;
}

int VProject::backup(const QString &archivePath)
{
    // Runs to completion inside run(); progress arrives through the connection below as status
    // texts.
    VBackupper backupper(this, IApplication::registeredMainWindowId(), archivePath);
    backupper.setArchiverLibrary(m_archiverLibrary);
    connect(&backupper, &VBackupper::onProgress, this, &VProject::onProgress);
    backupper.run();
    const int result = backupper.result();
    // Report, manifest and archiver code are copied before the local backupper goes out of scope.
    m_lastReport = backupper.report();
    m_lastManifest = backupper.manifest();
    m_lastArchiverCode = backupper.archiverCode();
    disconnect(&backupper, &VBackupper::onProgress, this, &VProject::onProgress);
    return result;
}

void VProject::setChainStep(const BackupChain::Step &step, const BackupManifest &base)
{
    // Only stored here; the next backup reads them through chainStep and chainBase.
    m_chainStep = step;
    m_chainBase = base;
}

QString VProject::progressText(int value)
{
    switch (value) {
    case BackupSucceeded:
        return tr("Successfully backuped");
    case NoEntryFile:
        return tr("No entry file in this project");
    case ArchiverCreateFailed:
        return tr("Archiver create failed");
    case ArchiveCanceled:
        return tr("Archive canceled");
    case ArchiverError:
        return tr("Archiver error");
    case CodecMissing:
        return tr("Codec doesn't installed");
    case InternalException:
        return tr("Internal Exception");
    case CreatingWorkingDrive:
        return tr("Creating working drive space");
    case CreatingFileList:
        return tr("Creating file list");
    case OpeningArchiver:
        return tr("Opninng archiver");
    case CreatingListFile:
        return tr("Creating list file for archive");
    case Archiving:
        return tr("Archiving");
    case CleaningUp:
        return tr("Cleanupping");
    case BackupIncomplete:
        return tr("Backuped, but some files could not be saved");
    case Verifying:
        return tr("Verifying the archive");
    default:
        // Values without a text yield an empty string, which onProgress does not announce.
        return QString();
    }
}

void VProject::onProgress(EBackupProgress value)
{
    const QString text = progressText(value);
    // No status text is sent for a value that has no text.
    if (!text.isEmpty())
        emit statusChanged(text);
}
