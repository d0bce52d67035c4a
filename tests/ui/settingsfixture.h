#pragma once

#include "project/ruletemplate.h"
#include "testsupport.h"

class VSettings;

// A private home with loaded program settings and an empty templates folder,
// for one test function (create it in init(), drop it in cleanup()).
class SettingsFixture final
{
public:
    SettingsFixture();
    ~SettingsFixture();

    VSettings *settings() const { return m_settings; }
    QString templateFolder() const;
    QString templatePath(const QString &name) const;
    // Writes a template file into the templates folder.
    bool writeTemplate(const QString &name, const QString &comment, const RuleRecord &rules) const;
    RuleTemplate readTemplate(const QString &name) const;

private:
    TestHome m_home;
    VSettings *m_settings = nullptr;
};

// A rule record whose every value is derived from `tag`, so records made
// from different tags differ in every field.
RuleRecord rulesTagged(const QString &tag, bool switches);
