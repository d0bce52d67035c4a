/*
 * Checks how VProject classifies real entries under a project root. A scratch tree holds plain,
 * read-only, hidden and linked files and a read-only folder, and each test compares fileStatus,
 * ruleStatus or statusColor with the expected status or colour. init builds the fixture and
 * project afresh for each test function and cleanup releases them.
 */
#include "project/vproject.h"
#include "projectfixture.h"
#include "settings/vsettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <memory>

namespace {

// Builds a rule record with only the folder-nesting flag and the comma-separated exclude masks
// set; other fields keep their defaults.
RuleRecord rules(bool folderNest, const QString &excludes)
{
    RuleRecord r;
    r.FolderNest = folderNest;
    r.Excludes = excludes;
    return r;
}

constexpr QFile::Permissions kReadOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
// Folders also keep their execute bits so they can still be entered while write permission is off.
constexpr QFile::Permissions kReadOnlyDir =
    kReadOnly | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;

} // namespace

class TestFileStatus : public QObject
{
    Q_OBJECT

private:
    QString entry(const QString &relative) const { return m_root + u'/' + relative; }
    // Rules change by copying the whole record, replacing its rule part and handing it back
    // through setRecord, the path by which the project takes in the change.
    void setRules(const RuleRecord &rule)
    {
        ProjectRecord record = m_project->record();
        record.rule = rule;
        m_project->setRecord(record);
    }

    std::unique_ptr<ProjectFixture> m_fx;
    std::unique_ptr<VProject> m_project;
    QString m_root;

private slots:
    // Classification of real entries, with their attributes.
    void init()
    {
        m_fx = std::make_unique<ProjectFixture>();
        m_root = m_fx->path(QStringLiteral("root"));
        writeFile(entry(QStringLiteral("plain.txt")), "p");
        writeFile(entry(QStringLiteral("readonly.txt")), "r");
        writeFile(entry(QStringLiteral(".hidden")), "h");
        writeFile(entry(QStringLiteral(".hidden-ro")), "h");
        writeFile(entry(QStringLiteral(".secret.bak")), "s");
        QDir().mkpath(entry(QStringLiteral("rodir")));
        QFile::link(entry(QStringLiteral("plain.txt")), entry(QStringLiteral("link")));
        QFile::link(entry(QStringLiteral("readonly.txt")), entry(QStringLiteral("link-ro")));
        QFile::link(entry(QStringLiteral("plain.txt")), entry(QStringLiteral(".hidden-link")));
        QFile::setPermissions(entry(QStringLiteral("readonly.txt")), kReadOnly);
        QFile::setPermissions(entry(QStringLiteral(".hidden-ro")), kReadOnly);
        QFile::setPermissions(entry(QStringLiteral("rodir")), kReadOnlyDir);

        // The project has no file of its own; only its root folder is set, so names are classified
        // against the scratch tree.
        m_project = std::make_unique<VProject>(QString(), m_fx->settings());
        ProjectRecord r = m_project->record();
        r.RootFolder = m_root;
        m_project->setRecord(r);
        setRules(rules(true, QStringLiteral("*.bak")));
    }
    void cleanup()
    {
        // rootIsNormal takes write permission away from the root; giving the owner write back lets
        // entries under it be removed again.
        QFile::setPermissions(m_root, kReadOnlyDir | QFile::WriteOwner);
        m_project.reset();
        m_fx.reset();
    }

    // The rows fix the precedence: an exclude rule beats hidden, hidden beats a symbolic link
    // (System), a link beats read-only, and read-only beats a plain entry.
    void fileStatus_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("expected");
        QTest::newRow("plain file") << "plain.txt" << int(RuleStatus::Normal);
        QTest::newRow("read-only file") << "readonly.txt" << int(RuleStatus::ReadOnly);
        QTest::newRow("read-only folder") << "rodir" << int(RuleStatus::ReadOnly);
        QTest::newRow("hidden file") << ".hidden" << int(RuleStatus::Hidden);
        QTest::newRow("hidden wins over read-only") << ".hidden-ro" << int(RuleStatus::Hidden);
        QTest::newRow("symbolic link") << "link" << int(RuleStatus::System);
        QTest::newRow("link wins over read-only") << "link-ro" << int(RuleStatus::System);
        QTest::newRow("hidden wins over link") << ".hidden-link" << int(RuleStatus::Hidden);
        QTest::newRow("rule wins over attributes") << ".secret.bak" << int(RuleStatus::Exclude);
    }
    void fileStatus()
    {
        QFETCH(QString, name);
        QFETCH(int, expected);
        const QString path = entry(name);
        QCOMPARE(m_project->fileStatus(path, QFileInfo(path)), expected);
    }

    void rootIsNormal()
    {
        // A read-only root still reports Normal, and ruleStatus, given a name relative to the
        // root, reports Normal for the read-only rodir.
        QFile::setPermissions(m_root, kReadOnlyDir);
        QCOMPARE(m_project->fileStatus(m_root, QFileInfo(m_root)), int(RuleStatus::Normal));
        QCOMPARE(m_project->ruleStatus(QStringLiteral("rodir"),
                                       QFileInfo(entry(QStringLiteral("rodir")))),
                 int(RuleStatus::Normal));
        // With folder nesting off and no excludes, a sub-folder is excluded by rule.
        setRules(rules(false, QString()));
        QCOMPARE(m_project->folderRuleStatus(QStringLiteral("rodir")), int(RuleStatus::Exclude));
    }

    void statusColorCached()
    {
        SettingsData &colors = m_fx->settings()->data();
        colors.normalColor = QColor(1, 1, 1);
        colors.excludeColor = QColor(2, 2, 2);
        colors.includeColor = QColor(3, 3, 3);
        colors.readOnlyColor = QColor(6, 6, 6);
        const QString path = entry(QStringLiteral("plain.txt"));
        const auto color = [&] { return m_project->statusColor(path, QFileInfo(path)); };

        QCOMPARE(color(), colors.normalColor);
        // A change on disk shows only after the next rule or project change.
        QFile::setPermissions(path, kReadOnly);
        QCOMPARE(color(), colors.normalColor);
        QVERIFY(m_project->addExclude(path, QFileInfo(path)));
        QCOMPARE(color(), colors.excludeColor);
        QVERIFY(m_project->addInclude(path, QFileInfo(path)));
        QCOMPARE(color(), colors.includeColor);
        // Removing the exclude gives the read-only colour, not the include one: the rule change
        // made the status be worked out again, so the permission set earlier is now seen.
        QVERIFY(m_project->removeExclude(path, QFileInfo(path)));
        QCOMPARE(color(), colors.readOnlyColor);

        QFile::setPermissions(path, kReadOnly | QFile::WriteOwner);
        // Setting the same record again counts as a project change and drops the cached status, so
        // the restored write permission shows as Normal.
        m_project->setRecord(m_project->record());
        QCOMPARE(color(), colors.normalColor);
        const QString hidden = entry(QStringLiteral(".hidden"));
        QCOMPARE(m_project->statusColor(hidden, QFileInfo(hidden)), colors.hiddenColor);
    }
};

QTEST_GUILESS_MAIN(TestFileStatus)
#include "tst_filestatus.moc"
