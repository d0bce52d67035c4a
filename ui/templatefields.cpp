/*
 * Copies a rule template between the form's widgets and its value types in both directions: show
 * and showRules write values into the widgets, while value and rules read them back. All seven
 * widget pointers must be set before any call, because none of them is checked for null.
 */
#include "ui/templatefields.h"

#include <QCheckBox>
#include <QLineEdit>

void TemplateFields::show(const RuleTemplate &value) const
{
    comment->setText(value.Comment);
    showRules(value.rule);
}

void TemplateFields::showRules(const RuleRecord &rules) const
{
    folderNest->setChecked(rules.FolderNest);
    includeSystems->setChecked(rules.IncludeSystems);
    excludes->setText(rules.Excludes);
    excludeFolders->setText(rules.ExcludeFolders);
    includes->setText(rules.Includes);
    includeFolders->setText(rules.IncludeFolders);
}

RuleTemplate TemplateFields::value() const
{
    RuleTemplate t;
    t.Comment = comment->text();
    // value reuses rules, so the six rule widgets are read in one place only.
    t.rule = rules();
    return t;
}

RuleRecord TemplateFields::rules() const
{
    RuleRecord r;
    r.FolderNest = folderNest->isChecked();
    r.IncludeSystems = includeSystems->isChecked();
    r.Excludes = excludes->text();
    r.ExcludeFolders = excludeFolders->text();
    r.Includes = includes->text();
    r.IncludeFolders = includeFolders->text();
    return r;
}
