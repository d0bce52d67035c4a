/*
 * Sets up a private home with a data folder and a "work" scratch folder, loads settings from an
 * ini file in the data folder, and deletes them on destruction.
 */
#include "projectfixture.h"

#include "settings/vsettings.h"

#include <QDir>

ProjectFixture::ProjectFixture()
{
    QDir().mkpath(m_home.dataFolder());
    QDir().mkpath(m_home.path() + QStringLiteral("/work"));
    m_settings = VSettings::instance(m_home.dataFolder() + QStringLiteral("/Vaultwise.ini"));
    m_settings->load();
}

ProjectFixture::~ProjectFixture()
{
    delete m_settings;
}

QString ProjectFixture::path(const QString &relative) const
{
    return m_home.path() + QStringLiteral("/work/") + relative;
}

QString ProjectFixture::templatesFolder() const
{
    return m_settings->data().templateFolder;
}
