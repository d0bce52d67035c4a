#pragma once

#include "project/ruletemplate.h"
#include "projectfixture.h"

// A project fixture (private home, loaded settings) that also writes and
// reads template files in the templates folder, for the dialog tests.
class TemplateFixture final
{
public:
    VSettings *settings() const { return m_project.settings(); }
    QString templateFolder() const { return m_project.templatesFolder(); }
    QString templatePath(const QString &name) const;
    bool writeTemplate(const QString &name, const QString &comment, const RuleRecord &rules) const;
    RuleTemplate readTemplate(const QString &name) const;

private:
    ProjectFixture m_project;
};

// A rule record whose every value is derived from `tag`, so records made
// from different tags differ in every field.
RuleRecord rulesTagged(const QString &tag, bool switches);
