/*
 * Tests VProject, with a fresh ProjectFixture for each test: init creates it and clears the signal
 * log, and cleanup drops it. Most tests build a VProject on the fixture's settings and act on it.
 * They then compare its record, file path, the hasFile and isModified flags, the settings'
 * prevProjectFile, and the signal texts that recordSignals collects into m_log. Rule-edit tests
 * start from projectOnTree, which builds a real folder tree and saves the project so that it
 * begins unmodified. They call the edit under test by name through the member-function table in
 * ruleEdit.
 */
#include "platform/platform.h"
#include "project/commalist.h"
#include "project/vproject.h"
#include "projectfixture.h"
#include "settings/vsettings.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTest>
#include <memory>

namespace {

using RuleEdit = bool (VProject::*)(const QString &, const QFileInfo &);

// Maps a data-table name to a pointer to one of the eight VProject rule edits, so that ruleEdits
// and ruleEditRefused can share one set of rows. QHash::value returns a null pointer for an
// unknown name, and calling that through ->* is undefined, so every "edit" column value must equal
// one of these keys exactly.
RuleEdit ruleEdit(const QString &name)
{
    // Static, so the table is built once, on the first call, and reused by every later row.
    static const QHash<QString, RuleEdit> edits = {
        {QStringLiteral("addExclude"), &VProject::addExclude},
        {QStringLiteral("addExcludeExtension"), &VProject::addExcludeExtension},
        {QStringLiteral("removeExclude"), &VProject::removeExclude},
        {QStringLiteral("removeExcludeExtension"), &VProject::removeExcludeExtension},
        {QStringLiteral("addInclude"), &VProject::addInclude},
        {QStringLiteral("addIncludeExtension"), &VProject::addIncludeExtension},
        {QStringLiteral("removeInclude"), &VProject::removeInclude},
        {QStringLiteral("removeIncludeExtension"), &VProject::removeIncludeExtension},
    };
    return edits.value(name);
}

// The four rule texts, in the order Excludes, ExcludeFolders, Includes,
// IncludeFolders.
QStringList ruleTexts(const ProjectRecord &r)
{
    // Index 0 to 3 here is the "changed" column of ruleEdits_data and the position in the derived
    // lists that ruleEdits compares.
    return {r.rule.Excludes, r.rule.ExcludeFolders, r.rule.Includes, r.rule.IncludeFolders};
}

} // namespace

// Each private slot is a QtTest test function; a slot ending in _data supplies the rows that its
// namesake reads with QFETCH.
class TestVProject : public QObject
{
    Q_OBJECT

private:
    // Collects the project's signals in the order they arrive.
    void recordSignals(VProject &project)
    {
        // Changed and ChangedRule log their own names, and statusChanged logs its message, so one
        // list shows both which signals fired and in what order, for example {"Changed", "Project
        // has changed"}.
        connect(&project, &VProject::Changed, this, [this] { m_log << QStringLiteral("Changed"); });
        connect(&project, &VProject::ChangedRule, this,
                [this] { m_log << QStringLiteral("ChangedRule"); });
        connect(&project, &VProject::statusChanged, this,
                [this](const QString &text) { m_log << text; });
    }
    // Returns the full scratch-area path. The result of writeFile is ignored here, so a failed
    // write only shows up later as a failed comparison.
    QString writeProject(const QString &name, const QByteArray &content)
    {
        const QString path = m_fx->path(name);
        writeFile(path, content);
        return path;
    }
    // A saved project (not modified) whose root is the folder "root" of the
    // scratch area, holding a.txt, noext, sub/b.tar.gz and the folder x.doc.
    std::unique_ptr<VProject> projectOnTree(const QString &ruleText)
    {
        // Every file is written under the fixture's scratch folder, so each test gets a fresh tree
        // because init makes a new fixture.
        const QString root = m_fx->path(QStringLiteral("root"));
        writeFile(root + QStringLiteral("/a.txt"), "a");
        writeFile(root + QStringLiteral("/noext"), "n");
        writeFile(root + QStringLiteral("/sub/b.tar.gz"), "b");
        // x.doc is a folder with an extension, so extension edits on a folder can be checked
        // against the folder rule texts (index 1 and 3).
        QDir().mkpath(root + QStringLiteral("/x.doc"));
        auto project = std::make_unique<VProject>(QString(), m_fx->settings());
        ProjectRecord r = project->record();
        r.RootFolder = root;
        // All four rule texts get the same value, so a test can see which one an edit changed: the
        // other three must still equal ruleText.
        r.rule.Excludes = r.rule.ExcludeFolders = r.rule.Includes = r.rule.IncludeFolders =
            ruleText;
        project->setRecord(r);
        // Saving clears the modified flag, so a later isModified() reflects only the edit under
        // test. On failure the caller gets null, which QVERIFY(project) catches.
        if (!project->saveAs(m_fx->path(QStringLiteral("tree.vwp"))))
            return nullptr;
        // Signals are connected only after the save, so its status message never reaches m_log.
        recordSignals(*project);
        return project;
    }

    // Owned per test: init replaces it and cleanup resets it, so no files or settings carry over
    // between rows.
    std::unique_ptr<ProjectFixture> m_fx;
    QStringList m_log;

private slots:
    void init()
    {
        m_fx = std::make_unique<ProjectFixture>();
        m_log.clear();
    }
    void cleanup() { m_fx.reset(); }

    // The rows fix the order of choice: a command-line path wins even if the file does not exist.
    // Otherwise the previous project is reopened only when loadPrevProject is on and the file
    // exists. In every other case the result is a new project.
    void construction_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<bool>("loadPrevProject");
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("opened"); // empty: a new project

        QTest::newRow("argument file") << "arg.vwp" << true << "prev.vwp"
                                       << "arg.vwp";
        QTest::newRow("argument file that does not exist") << "gone.vwp" << true << "prev.vwp"
                                                           << "gone.vwp";
        QTest::newRow("previous project") << "" << true << "prev.vwp"
                                          << "prev.vwp";
        QTest::newRow("previous project gone") << "" << true << "gone.vwp"
                                               << "";
        QTest::newRow("reopening off") << "" << false << "prev.vwp"
                                       << "";
        QTest::newRow("no previous project") << "" << true << ""
                                             << "";
    }
    void construction()
    {
        QFETCH(QString, argument);
        QFETCH(bool, loadPrevProject);
        QFETCH(QString, previous);
        QFETCH(QString, opened);
        // Both candidate files exist in every row; only the name gone.vwp points to a file that is
        // absent.
        writeProject(QStringLiteral("arg.vwp"), "[Project]\nTitle=Argument\n");
        writeProject(QStringLiteral("prev.vwp"), "[Project]\nTitle=Previous\n");
        // An empty name stays a null QString instead of becoming the scratch folder's own path.
        const auto full = [this](const QString &name) {
            return name.isEmpty() ? QString() : m_fx->path(name);
        };
        m_fx->settings()->data().loadPrevProject = loadPrevProject;
        m_fx->settings()->data().prevProjectFile = full(previous);

        VProject project(full(argument), m_fx->settings());

        // A project opened from a path counts as saved even if the file is missing, while a new
        // project has no file, counts as modified and carries the default comment.
        QCOMPARE(project.filePath(), full(opened));
        QCOMPARE(project.hasFile(), !opened.isEmpty());
        QCOMPARE(project.isModified(), opened.isEmpty());
        // When a file was opened, the test expects the project to record its path as
        // prevProjectFile in the settings.
        if (opened.isEmpty())
            QCOMPARE(project.record().info.Comment, QStringLiteral("My document"));
        else
            QCOMPARE(m_fx->settings()->data().prevProjectFile, full(opened));
    }

    // Loads a project full of non-default values, then checks that newProject resets each field
    // instead of keeping the loaded one. The backup folder is the exception: it comes from the
    // settings' defaultBackupFolder.
    void newProjectValues()
    {
        const QString file =
            writeProject(QStringLiteral("old.vwp"),
                         "[Project]\nTitle=Old\n[Naming]\nCounter=9\nTarget=/t\nPrevSavedFile=/p\n"
                         "[Rule]\nFolderNest=true\nExcludes=\"*.a,*.b\"\nIncludes=x\n"
                         "[Archive]\nArchiver=4\nSelfExtract=true\nEncryption=true\n");
        m_fx->settings()->data().defaultBackupFolder = QStringLiteral("/backups");
        VProject project(file, m_fx->settings());
        // Before newProject the loaded values are in effect: the counter from the file, and
        // ZipCrypto for a file that sets Encryption=true but names no method.
        QCOMPARE(project.record().naming.Counter, 9);
        QCOMPARE(project.record().archive.EncryptionMethod, ArchiveRecord::Cipher::ZipCrypto);
        // It made Linux self-extractors, and keeps making them.
        QCOMPARE(project.record().archive.Platform, ArchiveRecord::SfxPlatform::Linux);

        QVERIFY(project.newProject());

        const ProjectRecord &r = project.record();
        QCOMPARE(r.info.FormatVersion, QStringLiteral("2.0"));
        QCOMPARE(r.info.Title, QStringLiteral("$empty"));
        QCOMPARE(r.info.Comment, QStringLiteral("My document"));
        QCOMPARE(r.info.BaseTemplate, QString());
        QCOMPARE(r.RootFolder, Platform::instance()->documentsFolder());
        QCOMPARE(r.BackupFolder, QStringLiteral("/backups"));
        QCOMPARE(r.naming.Pattern, QStringLiteral("Backup<%Y%M%D>-<%n>"));
        QCOMPARE(r.naming.Counter, 0);
        QCOMPARE(r.naming.AutoReset, true);
        QCOMPARE(r.naming.Target, QString());
        QCOMPARE(r.naming.PrevSavedFile, QString());
        // The whole rule group is compared against a default RuleRecord, and the derived lists
        // must be emptied along with the texts.
        QCOMPARE(r.rule, RuleRecord());
        QVERIFY(r.excludeList.isEmpty() && r.includeList.isEmpty());
        QCOMPARE(r.archive.Archiver, 1);
        QCOMPARE(r.archive.SelfExtract, false);
        QCOMPARE(r.archive.Encryption, false);
        // The old project read as ZipCrypto (it names no method); a new one
        // encrypts with AES-256 once encryption is switched on.
        QCOMPARE(r.archive.EncryptionMethod, ArchiveRecord::Cipher::Aes256);
        // A new project's self-extractor is for Windows, where an ".exe" runs.
        QCOMPARE(r.archive.Platform, ArchiveRecord::SfxPlatform::Windows);
        QCOMPARE(r.archive.Password, QString());
        // A new project has no file, so it starts out modified and without a path.
        QVERIFY(project.isModified());
        QVERIFY(!project.hasFile());
        QCOMPARE(project.filePath(), QString());
        // A new project does not forget the last project file.
        QCOMPARE(m_fx->settings()->data().prevProjectFile, file);
    }

    // A null content means no template file is written. The rows show that group and key names are
    // matched without regard to letter case, and that absent groups or keys leave the defaults.
    void newProjectTemplate_data()
    {
        QTest::addColumn<QByteArray>("content"); // null: no template file
        QTest::addColumn<QString>("comment");
        QTest::addColumn<bool>("folderNest");
        QTest::addColumn<bool>("includeSystems");
        QTest::addColumn<QStringList>(
            "texts"); // Excludes, ExcludeFolders, Includes, IncludeFolders

        QTest::newRow("full template")
            << QByteArray("[TEMPLATE]\nComment=Web site\n[RULE]\nFolderNest=true\n"
                          "IncludeSystems=true\nExcludes=\"*.bak,*.tmp\"\nExcludeFolders=cache\n"
                          "Includes=keep.bak\nIncludeFolders=docs\n")
            << "Web site" << true << true
            << QStringList{"*.bak,*.tmp", "cache", "keep.bak", "docs"};
        QTest::newRow("groups in other letter case")
            << QByteArray("[Template]\ncomment=mixed\n[rule]\nEXCLUDES=*.o\n") << "mixed" << false
            << false << QStringList{"*.o", "", "", ""};
        QTest::newRow("rule group only") << QByteArray("[RULE]\nFolderNest=true\nIncludes=*.doc\n")
                                         << "" << true << false << QStringList{"", "", "*.doc", ""};
        // QByteArray() is null, unlike an empty literal, so this is the only row where
        // newProjectTemplate skips writing the file.
        QTest::newRow("template file missing")
            << QByteArray() << "" << false << false << QStringList{"", "", "", ""};
    }
    void newProjectTemplate()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, comment);
        QFETCH(bool, folderNest);
        QFETCH(bool, includeSystems);
        QFETCH(QStringList, texts);
        const QString name = QStringLiteral("Base.tmpl");
        // Only the bare file name goes into the settings; the file itself lives in the fixture's
        // templates folder.
        if (!content.isNull())
            QVERIFY(writeFile(m_fx->templatesFolder() + u'/' + name, content));
        m_fx->settings()->data().defaultTemplateFile = name;

        VProject project(QString(), m_fx->settings());

        const ProjectRecord &r = project.record();
        // BaseTemplate is expected to hold the configured name even in the row where the template
        // file is missing.
        QCOMPARE(r.info.BaseTemplate, name);
        QCOMPARE(r.info.Comment, comment);
        QCOMPARE(r.rule.FolderNest, folderNest);
        QCOMPARE(r.rule.IncludeSystems, includeSystems);
        QCOMPARE(ruleTexts(r), texts);
        // The exclude and include lists must be the comma split of the Excludes and Includes
        // texts, so they follow whatever the template set.
        QCOMPARE(r.excludeList, CommaList::split(texts.at(0)));
        QCOMPARE(r.includeList, CommaList::split(texts.at(2)));
    }

    // Pins the exact signal sequence of each operation. A status text always follows Changed,
    // except after saveAs, which emits only its status. setRecord emits even when the record it
    // gets is identical.
    void signalsInOrder()
    {
        VProject project(QString(), m_fx->settings());
        recordSignals(project);
        const QString file = m_fx->path(QStringLiteral("order.vwp"));

        project.newProject();
        QCOMPARE(m_log, QStringList({"Changed", "A new project was created"}));
        m_log.clear();
        QVERIFY(project.saveAs(file));
        QCOMPARE(m_log, QStringList({"Project [order.vwp] saved"}));
        m_log.clear();
        project.load(file);
        QCOMPARE(m_log, QStringList({"Changed", "Project [order.vwp] loaded"}));
        m_log.clear();
        project.setRecord(project.record());
        QCOMPARE(m_log, QStringList({"Changed", "Project has changed"}));
    }

    // Loading a path that does not exist still succeeds: the project adopts the path, counts as
    // unmodified, uses default values and does not create the file. Its naming pattern starts with
    // lowercase "backup", unlike the "Backup" of newProject.
    void loadMissingFile()
    {
        VProject project(QString(), m_fx->settings());
        const QString file = m_fx->path(QStringLiteral("missing.vwp"));
        QVERIFY(project.load(file));
        QCOMPARE(project.filePath(), file);
        QVERIFY(project.hasFile());
        QVERIFY(!project.isModified());
        QCOMPARE(project.record().naming.Pattern, QStringLiteral("backup<%Y%M%D>-<%n>"));
        QCOMPARE(m_fx->settings()->data().prevProjectFile, file);
        QVERIFY(!QFileInfo::exists(file));
    }

    // A successful saveAs writes the file, adopts the path, clears the modified flag and records
    // the path as prevProjectFile.
    void saveFlags()
    {
        VProject project(QString(), m_fx->settings());
        const QString file = m_fx->path(QStringLiteral("saved.vwp"));
        QVERIFY(project.saveAs(file));
        QVERIFY(QFileInfo::exists(file));
        QVERIFY(project.hasFile());
        QVERIFY(!project.isModified());
        QCOMPARE(project.filePath(), file);
        QCOMPARE(m_fx->settings()->data().prevProjectFile, file);
    }

    // Sets every field to a non-default value, including a comma inside the title, a counter of
    // 65535 and a trailing comma in a rule text. It then saves and reloads and expects an
    // identical record. The braced lists fill the fields in their declared order.
    void saveThenLoadRestoresEverything()
    {
        VProject project(QString(), m_fx->settings());
        ProjectRecord r = project.record();
        r.info = {QStringLiteral("2.5"), QStringLiteral("T, with comma"), QStringLiteral("c"),
                  QStringLiteral("B.tmpl")};
        r.RootFolder = QStringLiteral("/data/root");
        r.BackupFolder = QStringLiteral("/data/backup");
        r.naming = {QStringLiteral("n<%N>"), 65535, false, QStringLiteral("/t.exe"),
                    QStringLiteral("/p.zip")};
        r.rule = {true,
                  true,
                  QStringLiteral("*.a,*.b"),
                  QStringLiteral("tmp,"),
                  QStringLiteral("k.a"),
                  QStringLiteral("docs")};
        r.archive = {3, true, true, QStringLiteral("geheim")};
        project.setRecord(r);
        const QString file = m_fx->path(QStringLiteral("every.vwp"));
        QVERIFY(project.saveAs(file));

        VProject loaded(file, m_fx->settings());

        QCOMPARE(loaded.record(), project.record());
        QCOMPARE(loaded.record().excludeList, QStringList({"*.a", "*.b"}));
        // The trailing comma of "tmp," survives as an empty last entry instead of being dropped.
        QCOMPARE(loaded.record().excludeFolderList, QStringList({"tmp", ""}));
        QCOMPARE(loaded.record().archive.Password, QStringLiteral("geheim"));
    }

    // Malformed values plus 2048 random bytes must still load. The fixed seed 3 makes the bytes
    // the same on every run. The test expects an overflowing counter to read as 0 and "maybe" to
    // read as true for FolderNest. The "*" among the Excludes still excludes a file, while the
    // unreadable naming pattern yields an empty backup name.
    void garbageProjectStillWorks()
    {
        QByteArray content("[Naming]\nPattern=<%Y\nCounter=99999999999999\n"
                           "[Rule]\nFolderNest=maybe\nExcludes=\"[abc,a[,<<,*\"\n");
        QRandomGenerator random(3);
        for (int i = 0; i < 2048; ++i)
            content += char(random.bounded(256));
        const QString file = writeProject(QStringLiteral("garbage.vwp"), content);

        VProject project(file, m_fx->settings());

        QCOMPARE(project.filePath(), file);
        QCOMPARE(project.record().naming.Counter, 0);
        QVERIFY(project.record().rule.FolderNest);
        bool exists = true;
        QCOMPARE(project.backupFileName(&exists), QString());
        QVERIFY(exists);
        // Excludes splits into "[abc", "a[", "<<" and "*", and the last of these fits any file, so
        // the file is excluded.
        QCOMPARE(project.ruleStatus(QStringLiteral("sub/a.txt"), QFileInfo()),
                 int(RuleStatus::Exclude));
        QCOMPARE(project.folderRuleStatus(QStringLiteral("sub")), int(RuleStatus::Normal));
        QVERIFY(project.advanceCounter(true));
        // A second VProject reads the file again, which shows that advanceCounter(true) saved the
        // new counter, going from 0 to 1.
        QCOMPARE(VProject(file, m_fx->settings()).record().naming.Counter, 1);
    }

    void saveFailure_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("missing folder") << "nofolder/p.vwp";
        QTest::newRow("folder is a file") << "plain/p.vwp";
    }
    void saveFailure()
    {
        QFETCH(QString, target);
        // Creates a plain file named "plain", so "plain/p.vwp" asks for a folder where a file
        // stands.
        writeFile(m_fx->path(QStringLiteral("plain")), "x");
        const QString file = m_fx->path(target);
        VProject project(QString(), m_fx->settings());
        recordSignals(project);

        // A failed saveAs leaves the project without a path and sets an error text.
        QVERIFY(!project.saveAs(file));
        QVERIFY(project.filePath().isEmpty());
        QVERIFY(!project.errorString().isEmpty());

        // A project that has this path already (loaded from it) keeps its
        // edits marked as unsaved.
        project.load(file);
        project.setBackupFolder(QStringLiteral("/elsewhere"));
        m_log.clear();
        // The failed save must leave the edit marked unsaved, emit nothing and create no file.
        QVERIFY(!project.save());
        QVERIFY(project.isModified());
        QVERIFY(m_log.isEmpty());
        QVERIFY(!QFileInfo::exists(file));
    }

    // With no path, save() fails without any signal and the project still has no file.
    void saveWithoutPath()
    {
        VProject project(QString(), m_fx->settings());
        recordSignals(project);
        QVERIFY(!project.save());
        QVERIFY(m_log.isEmpty());
        QVERIFY(!project.hasFile());
    }

    // Files go to the file texts (index 0 or 2) and folders to the folder texts (1 or 3), both
    // chosen from the QFileInfo of the real entry. An extension rule takes only the last suffix,
    // so b.tar.gz gives "*.gz". The status text names the rule string.
    void ruleEdits_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("entry");  // relative to the root
        QTest::addColumn<QString>("before"); // all four rule texts
        QTest::addColumn<int>("changed");    // index in ruleTexts()
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("status");

        QTest::newRow("exclude a file into an empty list") << "addExclude"
                                                           << "a.txt"
                                                           << "" << 0 << "a.txt"
                                                           << "a rule string [a.txt] added";
        QTest::newRow("exclude a file") << "addExclude"
                                        << "sub/b.tar.gz"
                                        << "k" << 0 << "k,sub/b.tar.gz"
                                        << "a rule string [sub/b.tar.gz] added";
        QTest::newRow("exclude a folder") << "addExclude"
                                          << "sub"
                                          << "k" << 1 << "k,sub"
                                          << "a rule string [sub] added";
        QTest::newRow("exclude a file's extension") << "addExcludeExtension"
                                                    << "sub/b.tar.gz"
                                                    << "k" << 0 << "k,*.gz"
                                                    << "a rule string [*.gz] added";
        QTest::newRow("exclude a folder's extension") << "addExcludeExtension"
                                                      << "x.doc"
                                                      << "k" << 1 << "k,*.doc"
                                                      << "a rule string [*.doc] added";
        QTest::newRow("include a file") << "addInclude"
                                        << "a.txt"
                                        << "k" << 2 << "k,a.txt"
                                        << "a rule string [a.txt] added";
        QTest::newRow("include a folder") << "addInclude"
                                          << "x.doc"
                                          << "k" << 3 << "k,x.doc"
                                          << "a rule string [x.doc] added";
        QTest::newRow("include a file's extension") << "addIncludeExtension"
                                                    << "a.txt"
                                                    << "k" << 2 << "k,*.txt"
                                                    << "a rule string [*.txt] added";
        QTest::newRow("include a folder's extension") << "addIncludeExtension"
                                                      << "x.doc"
                                                      << "" << 3 << "*.doc"
                                                      << "a rule string [*.doc] added";
        // The root folder is a folder, so it lands in ExcludeFolders, and its relative path is
        // empty, so an empty entry is appended after "k,".
        QTest::newRow("the root folder adds an empty rule") << "addExclude"
                                                            << ""
                                                            << "k" << 1 << "k,"
                                                            << "a rule string [] added";
        // With the entry listed twice, one removal leaves one copy: "k,a.txt,a.txt" becomes
        // "k,a.txt".
        QTest::newRow("remove an excluded file") << "removeExclude"
                                                 << "a.txt"
                                                 << "k,a.txt,a.txt" << 0 << "k,a.txt"
                                                 << "a rule string [a.txt] removed";
        QTest::newRow("remove an excluded folder") << "removeExclude"
                                                   << "sub"
                                                   << "sub,k" << 1 << "k"
                                                   << "a rule string [sub] removed";
        QTest::newRow("remove an excluded extension") << "removeExcludeExtension"
                                                      << "a.txt"
                                                      << "*.txt" << 0 << ""
                                                      << "a rule string [*.txt] removed";
        QTest::newRow("remove an excluded folder extension") << "removeExcludeExtension"
                                                             << "x.doc"
                                                             << "*.doc,k" << 1 << "k"
                                                             << "a rule string [*.doc] removed";
        QTest::newRow("remove an included file") << "removeInclude"
                                                 << "sub/b.tar.gz"
                                                 << "sub/b.tar.gz,k" << 2 << "k"
                                                 << "a rule string [sub/b.tar.gz] removed";
        QTest::newRow("remove an included folder") << "removeInclude"
                                                   << "sub"
                                                   << "k,sub" << 3 << "k"
                                                   << "a rule string [sub] removed";
        QTest::newRow("remove an included extension") << "removeIncludeExtension"
                                                      << "sub/b.tar.gz"
                                                      << "*.gz" << 2 << ""
                                                      << "a rule string [*.gz] removed";
        QTest::newRow("remove an included folder extension") << "removeIncludeExtension"
                                                             << "x.doc"
                                                             << "k,*.doc" << 3 << "k"
                                                             << "a rule string [*.doc] removed";
    }
    // Runs one edit that should succeed, then checks that only the chosen text changed, that its
    // derived list follows, that the project is modified, and the signals that fired.
    void ruleEdits()
    {
        QFETCH(QString, edit);
        QFETCH(QString, entry);
        QFETCH(QString, before);
        QFETCH(int, changed);
        QFETCH(QString, after);
        QFETCH(QString, status);
        auto project = projectOnTree(before);
        QVERIFY(project);
        const QString root = project->rootFolder();
        // An empty entry means the root itself, not root plus "/".
        const QString path = entry.isEmpty() ? root : root + u'/' + entry;

        // Calls the edit through the member-function pointer; the QFileInfo comes from the real
        // tree so the project can tell files from folders.
        QVERIFY((project.get()->*ruleEdit(edit))(path, QFileInfo(path)));

        // Uses a default record only to get a four-element list, fills it with before and replaces
        // the changed slot. For example, before "k", changed 1 and after "k,sub" give {"k",
        // "k,sub", "k", "k"}.
        QStringList expected = ruleTexts(ProjectRecord());
        expected.fill(before);
        expected[changed] = after;
        QCOMPARE(ruleTexts(project->record()), expected);
        const ProjectRecord &r = project->record();
        const QList<QStringList> lists = {r.excludeList, r.excludeFolderList, r.includeList,
                                          r.includeFolderList};
        QCOMPARE(lists.at(changed), CommaList::split(after));
        QVERIFY(project->isModified());
        // Rule edits emit ChangedRule, not Changed, followed by their status text.
        QCOMPARE(m_log, QStringList({"ChangedRule", status}));
    }

    // Rows that must be refused: adding an entry already present, removing one that is absent,
    // removal that differs only in letter case, and extension edits on a file without an
    // extension, even when "*" is listed.
    void ruleEditRefused_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("before");

        QTest::newRow("duplicate rule") << "addExclude"
                                        << "a.txt"
                                        << "k,a.txt";
        QTest::newRow("duplicate extension") << "addIncludeExtension"
                                             << "a.txt"
                                             << "*.txt";
        QTest::newRow("remove an absent rule") << "removeExclude"
                                               << "a.txt"
                                               << "k";
        QTest::newRow("remove in other letter case") << "removeInclude"
                                                     << "a.txt"
                                                     << "A.TXT";
        QTest::newRow("add an extension of a file without one") << "addExcludeExtension"
                                                                << "noext"
                                                                << "";
        QTest::newRow("remove an extension of a file without one") << "removeIncludeExtension"
                                                                   << "noext"
                                                                   << "*";
    }
    // A refused edit returns false and leaves the texts, the modified flag and the signal log
    // untouched.
    void ruleEditRefused()
    {
        QFETCH(QString, edit);
        QFETCH(QString, entry);
        QFETCH(QString, before);
        auto project = projectOnTree(before);
        QVERIFY(project);
        const QString path = project->rootFolder() + u'/' + entry;

        QVERIFY(!(project.get()->*ruleEdit(edit))(path, QFileInfo(path)));

        QStringList unchanged = ruleTexts(ProjectRecord());
        unchanged.fill(before);
        QCOMPARE(ruleTexts(project->record()), unchanged);
        QVERIFY(!project->isModified());
        QVERIFY(m_log.isEmpty());
    }

    // setRecord ignores the excludeList it is given and rebuilds it from Excludes, so the "stale"
    // entry disappears. It keeps the file path and marks the project modified.
    void setRecord()
    {
        auto project = projectOnTree(QString());
        QVERIFY(project);
        const QString file = project->filePath();
        ProjectRecord r = project->record();
        r.rule.Excludes = QStringLiteral("*.bak,*.tmp");
        r.excludeList = QStringList{QStringLiteral("stale")};

        project->setRecord(r);

        QCOMPARE(project->record().excludeList, QStringList({"*.bak", "*.tmp"}));
        QVERIFY(project->isModified());
        QVERIFY(project->hasFile());
        QCOMPARE(project->filePath(), file);
        QCOMPARE(m_log, QStringList({"Changed", "Project has changed"}));
    }

    void setBackupFolder()
    {
        auto project = projectOnTree(QString());
        QVERIFY(project);
        // projectOnTree never sets a backup folder, so the test expects it to be empty here.
        QCOMPARE(project->backupFolder(), QString());
        QCOMPARE(project->backupTargetState(), 3);
        // Setting the value the project already has must not mark it modified.
        project->setBackupFolder(QString());
        QVERIFY(!project->isModified());
        project->setBackupFolder(QStringLiteral("/b"));
        QVERIFY(project->isModified());
        QCOMPARE(project->backupFolder(), QStringLiteral("/b"));
        QCOMPARE(project->backupTargetState(), 0);
        // setBackupFolder emits none of the recorded signals.
        QVERIFY(m_log.isEmpty());
    }

    // A trailing separator on the root and a path shorter than the root both give an empty
    // relative path; the root is /r/root, set in relativePath.
    void relativePath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("relative");
        QTest::newRow("root itself") << "/r/root"
                                     << "";
        QTest::newRow("root with separator") << "/r/root/"
                                             << "";
        QTest::newRow("shorter than root") << "/r"
                                           << "";
        QTest::newRow("file in root") << "/r/root/a.txt"
                                      << "a.txt";
        QTest::newRow("deeper file") << "/r/root/sub/b"
                                     << "sub/b";
    }
    // setRecord is used only to set the root folder before relativePath is queried.
    void relativePath()
    {
        QFETCH(QString, path);
        QFETCH(QString, relative);
        VProject project(QString(), m_fx->settings());
        ProjectRecord r = project.record();
        r.RootFolder = QStringLiteral("/r/root");
        project.setRecord(r);
        QCOMPARE(project.relativePath(path), relative);
    }
};

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestVProject)
#include "tst_vproject.moc"
