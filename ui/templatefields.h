#pragma once

#include "project/ruletemplate.h"

class QCheckBox;
class QLineEdit;

// The widgets of a dialog form that show one rule template: the comment,
// the two rule switches and the four rule texts. The project editor and the
// template editor fill and read their forms through it.
struct TemplateFields
{
    QLineEdit *comment = nullptr;
    QCheckBox *folderNest = nullptr;
    QCheckBox *includeSystems = nullptr;
    QLineEdit *excludes = nullptr;
    QLineEdit *excludeFolders = nullptr;
    QLineEdit *includes = nullptr;
    QLineEdit *includeFolders = nullptr;

    // Replaces what the widgets show, comment included.
    void show(const RuleTemplate &value) const;
    // Replaces the two switches and the four rule texts only.
    void showRules(const RuleRecord &rules) const;
    RuleTemplate value() const;
    RuleRecord rules() const;
};
