#pragma once

#include "engine/backupchain.h"
#include "engine/backupmanifest.h"
#include "engine/backupreport.h"
#include "engine/ebackupprogress.h"
#include "project/passwordcipher.h"
#include "project/projectrecord.h"
#include "project/rulematcher.h"

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QFileInfo;
class VSettings;

// The open project: its record of values, its project file, the answers to
// the rule questions of the file view and the backup scan, the rule edits of
// the main window's commands, and the name of the next archive.
//
// Signals: Changed() when the project is new, loaded or its record replaced;
// ChangedRule() when a rule edit changed a rule list; statusChanged() with a
// status text for every change, each after the other signal.
class VProject final : public QObject
{
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    // Opens `fileName`; when that is empty, the settings' previous project if
    // it should be reopened and still exists; in every other case a new
    // project. `settings` must outlive the project.
    VProject(const QString &fileName, VSettings *settings, QObject *parent = nullptr);
    ~VProject() override;

    // Project file.
    bool newProject();
    bool load(const QString &fileName);
    // False when there is no file path or the file could not be written; the
    // project then stays modified and errorString() says why.
    bool save();
    // Saves under `fileName`; when that fails the previous path is kept.
    bool saveAs(const QString &fileName);
    QString errorString() const { return m_error; }

    // Values.
    const ProjectRecord &record() const { return m_record; }
    void setRecord(const ProjectRecord &record);
    QString filePath() const { return m_filePath; }
    bool isModified() const { return m_modified; }
    bool hasFile() const { return m_hasFile; }
    // A new project that nothing has changed since it was created: it holds
    // nothing the user could lose, so no save question is needed for it.
    bool isUntouched() const { return m_untouched; }
    QString title() const { return m_record.info.Title; }
    QString rootFolder() const { return m_record.RootFolder; }
    QString backupFolder() const { return m_record.BackupFolder; }
    void setBackupFolder(const QString &folder);
    // 3 while no backup folder is chosen, otherwise 0.
    int backupTargetState() const;
    // `path` without the root folder and the separator after it.
    QString relativePath(const QString &path) const;

    // Rule questions (values of RuleStatus).
    int folderRuleStatus(const QString &relativeFolder) const;
    int ruleStatus(const QString &relativePath, const QFileInfo &info) const;
    // The compiled rules behind the rule questions, for walks that classify
    // many paths.
    const RuleMatcher &ruleMatcher() const { return m_matcher; }
    int fileStatus(const QString &path, const QFileInfo &info) const;
    // The colour of the path's status, remembered until the rules change.
    QColor statusColor(const QString &path, const QFileInfo &info) const;
    // How many paths statusColor has classified (status cache misses); lets
    // a test see that repainting the file view classifies nothing again.
    int statusClassifications() const { return m_statusClassifications; }

    // Rule edits for the selected entry: a folder edits the folder lists, a
    // file the file lists. True when a list changed.
    bool addExclude(const QString &path, const QFileInfo &info);
    bool addExcludeExtension(const QString &path, const QFileInfo &info);
    bool removeExclude(const QString &path, const QFileInfo &info);
    bool removeExcludeExtension(const QString &path, const QFileInfo &info);
    bool addInclude(const QString &path, const QFileInfo &info);
    bool addIncludeExtension(const QString &path, const QFileInfo &info);
    bool removeInclude(const QString &path, const QFileInfo &info);
    bool removeIncludeExtension(const QString &path, const QFileInfo &info);
    // "*" and the path's extension with its dot; empty without extension.
    static QString extensionPattern(const QString &path);

    // Naming of the next archive.
    QString backupFileName(bool *exists) const;
    QString archiveExtension() const;
    // Advances the counter (65535 wraps to 0) and, when `save` is true and
    // the project has a file path, saves it. False only when that save failed.
    bool advanceCounter(bool save);
    // The clock the archive names read; the system's local time by default.
    void setClock(Clock clock) { m_clock = std::move(clock); }

    // Backs the project up into `archivePath` on the calling thread and
    // returns the EBackupProgress result (0 on success). Each step and the
    // result are announced as status texts.
    int backup(const QString &archivePath);
    // What the last backup could not save and what it noticed.
    const BackupReport &lastReport() const { return m_lastReport; }
    // What the next backup stores (see BackupChain) and, for a differential
    // or incremental one, the manifest of the run it builds on. The naming
    // token %T gives the step's type letter.
    void setChainStep(const BackupChain::Step &step, const BackupManifest &base);
    const BackupChain::Step &chainStep() const { return m_chainStep; }
    const BackupManifest &chainBase() const { return m_chainBase; }
    // The manifest the last backup wrote into its archive; empty when it
    // wrote none.
    const BackupManifest &lastManifest() const { return m_lastManifest; }
    // Why the file last loaded is not a sound project file (see
    // ProjectFile::problem); empty when it is.
    QString loadProblem() const { return m_loadProblem; }
    // The archiver library's return code in the last backup.
    int lastArchiverCode() const { return m_lastArchiverCode; }
    // The archiver library to load instead of the usual one (tests).
    void setArchiverLibrary(const QString &fileName) { m_archiverLibrary = fileName; }
    // The status text of a step or result; empty for other values.
    static QString progressText(int value);

signals:
    void Changed();
    void ChangedRule();
    void statusChanged(const QString &text);

public slots:
    void onProgress(EBackupProgress value);

private:
    enum class RuleKind
    {
        Exclude,
        Include
    };

    bool editRule(RuleKind kind, bool add, const QFileInfo &info, const QString &rule);
    bool editExtensionRule(RuleKind kind, bool add, const QString &path, const QFileInfo &info);
    void rulesReplaced();
    void markModified();
    void rememberProjectFile();
    QString fileNameOfProject() const;

    PasswordCipher m_cipher;
    VSettings *m_settings;
    QString m_filePath;
    bool m_modified = false;
    bool m_hasFile = false;
    bool m_untouched = false;
    mutable QHash<QString, int> m_statusCache;
    mutable int m_statusClassifications = 0;
    ProjectRecord m_record;
    RuleMatcher m_matcher;
    Clock m_clock;
    QString m_error;
    QString m_archiverLibrary;
    BackupReport m_lastReport;
    BackupChain::Step m_chainStep;
    BackupManifest m_chainBase;
    BackupManifest m_lastManifest;
    int m_lastArchiverCode = 0;
    QString m_loadProblem;
};
