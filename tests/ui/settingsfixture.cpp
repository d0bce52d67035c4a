/*
 * Builds the private home and program settings for one test and writes template files into the
 * templates folder. m_home is declared before m_settings, so the environment points into the
 * temporary folder before the settings file is loaded.
 */
#include "settingsfixture.h"

#include "settings/vsettings.h"

#include <QDir>

SettingsFixture::SettingsFixture()
{
    // The fixture owns this settings object and deletes it before the private home is torn down.
    m_settings = VSettings::instance(m_home.dataFolder() + QStringLiteral("/Vaultwise.ini"));
    m_settings->load();
}

SettingsFixture::~SettingsFixture()
{
    delete m_settings;
}

QString SettingsFixture::templateFolder() const
{
    return m_settings->data().templateFolder;
}

QString SettingsFixture::templatePath(const QString &name) const
{
    return RuleTemplate::path(templateFolder(), name);
}

bool SettingsFixture::writeTemplate(const QString &name, const QString &comment,
                                    const RuleRecord &rules) const
{
    RuleTemplate t;
    t.Comment = comment;
    t.rule = rules;
    return t.write(templatePath(name));
}

RuleTemplate SettingsFixture::readTemplate(const QString &name) const
{
    return RuleTemplate::read(templatePath(name));
}

RuleRecord rulesTagged(const QString &tag, bool switches)
{
    RuleRecord r;
    r.FolderNest = switches;
    r.IncludeSystems = switches;
    // For tag "a": excludes "*.a,~a*", excluded folders "a-out", includes "keep.a", and included
    // folders "a-in,,a/deep", which holds an empty middle entry.
    r.Excludes = QStringLiteral("*.%1,~%1*").arg(tag);
    r.ExcludeFolders = QStringLiteral("%1-out").arg(tag);
    r.Includes = QStringLiteral("keep.%1").arg(tag);
    r.IncludeFolders = QStringLiteral("%1-in,,%1/deep").arg(tag);
    return r;
}
