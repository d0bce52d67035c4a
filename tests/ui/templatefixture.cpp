/*
 * Writes and reads template files in the templates folder of the wrapped project fixture, whose
 * private home and settings the dialog tests use.
 */
#include "templatefixture.h"

QString TemplateFixture::templatePath(const QString &name) const
{
    return RuleTemplate::path(templateFolder(), name);
}

bool TemplateFixture::writeTemplate(const QString &name, const QString &comment,
                                    const RuleRecord &rules) const
{
    RuleTemplate t;
    t.Comment = comment;
    t.rule = rules;
    // False when the template file could not be written; the file name is placed under the
    // templates folder by RuleTemplate::path.
    return t.write(templatePath(name));
}

RuleTemplate TemplateFixture::readTemplate(const QString &name) const
{
    return RuleTemplate::read(templatePath(name));
}

RuleRecord rulesTagged(const QString &tag, bool switches)
{
    RuleRecord r;
    r.FolderNest = switches;
    r.IncludeSystems = switches;
    // With tag "b" this gives "*.b,~b*", which the editor tests expect split into the two
    // patterns.
    r.Excludes = QStringLiteral("*.%1,~%1*").arg(tag);
    r.ExcludeFolders = QStringLiteral("%1-out").arg(tag);
    r.Includes = QStringLiteral("keep.%1").arg(tag);
    r.IncludeFolders = QStringLiteral("%1-in,,%1/deep").arg(tag);
    return r;
}
