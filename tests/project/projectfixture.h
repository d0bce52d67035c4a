#pragma once

#include "testsupport.h"

#include <QString>

class VSettings;

// A private home with the program's settings object loaded from it, for the
// tests of the project model. Create one per test function (init/cleanup).
class ProjectFixture final
{
public:
    ProjectFixture();
    ~ProjectFixture();

    VSettings *settings() const { return m_settings; }
    // A path below the scratch folder "work" of the private home.
    QString path(const QString &relative) const;
    QString templatesFolder() const;

private:
    TestHome m_home;
    VSettings *m_settings = nullptr;
};
