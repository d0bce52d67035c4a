#pragma once

#include "project/projectrecord.h"

#include <QString>
#include <QStringList>

// A reusable rule set kept in a template file (".tmpl"): a comment, the two
// rule switches and the four rule texts. This is the one reader and writer of
// the format; new projects, the project editor, the template editor and the
// save-as-template dialog all go through it.
//
// File layout, in writing order: [TEMPLATE] Comment; [RULE] FolderNest,
// IncludeSystems, Excludes, ExcludeFolders, Includes, IncludeFolders. Group
// and key names are matched without regard to letter case; unknown groups
// and keys stay in the file when it is written again.
struct RuleTemplate
{
    QString Comment;
    RuleRecord rule;

    // A missing file, or one that holds neither group, reads as all
    // defaults: empty comment, both switches false, no rules.
    static RuleTemplate read(const QString &path);
    // False, with the reason in *error when given, when the file could not
    // be written. A missing file is created.
    bool write(const QString &path, QString *error = nullptr) const;

    // ".tmpl"
    static QString extension();
    // `name` with ".tmpl" appended when it has no extension; any other
    // extension is kept as typed.
    static QString withExtension(const QString &name);
    // The path of the template `name` (extension included) in `folder`.
    static QString path(const QString &folder, const QString &name);
    // The names (extension included) of the templates in `folder`: every
    // regular file, whatever its extension, in name order without regard to
    // letter case; empty when the folder is missing.
    static QStringList fileNames(const QString &folder);

    bool operator==(const RuleTemplate &other) const;
    bool operator!=(const RuleTemplate &other) const { return !(*this == other); }
};
