#pragma once

#include "project/projectrecord.h"

#include <QString>

class IniStore;

// The six rule keys as project files and template files store them, in
// writing order: FolderNest, IncludeSystems, Excludes, ExcludeFolders,
// Includes, IncludeFolders. Missing keys read as false and empty texts.
namespace RuleGroup {
RuleRecord read(const IniStore &store, const QString &group);
void write(IniStore &store, const QString &group, const RuleRecord &rule);
} // namespace RuleGroup
