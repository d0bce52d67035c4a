/*
 * Maps a RuleRecord to the six keys of a caller-named group of an IniStore and back, so that
 * project files and template files share one key layout. Neither function touches the disk: the
 * caller saves.
 */
#include "project/rulegroup.h"

#include "settings/inistore.h"

namespace RuleGroup {

RuleRecord read(const IniStore &store, const QString &group)
{
    RuleRecord rule;
    // Both switches default to false when their key is absent.
    rule.FolderNest = store.boolValue(group, QStringLiteral("FolderNest"), false);
    rule.IncludeSystems = store.boolValue(group, QStringLiteral("IncludeSystems"), false);
    rule.Excludes = store.value(group, QStringLiteral("Excludes"));
    rule.ExcludeFolders = store.value(group, QStringLiteral("ExcludeFolders"));
    rule.Includes = store.value(group, QStringLiteral("Includes"));
    rule.IncludeFolders = store.value(group, QStringLiteral("IncludeFolders"));
    return rule;
}

void write(IniStore &store, const QString &group, const RuleRecord &rule)
{
    // Every key is set, including false switches and empty texts, so whatever the group held
    // before is overwritten.
    store.setBool(group, QStringLiteral("FolderNest"), rule.FolderNest);
    store.setBool(group, QStringLiteral("IncludeSystems"), rule.IncludeSystems);
    store.setValue(group, QStringLiteral("Excludes"), rule.Excludes);
    store.setValue(group, QStringLiteral("ExcludeFolders"), rule.ExcludeFolders);
    store.setValue(group, QStringLiteral("Includes"), rule.Includes);
    store.setValue(group, QStringLiteral("IncludeFolders"), rule.IncludeFolders);
}

} // namespace RuleGroup
