/*
 * Reads and writes template files by means of an IniStore: the comment sits under TEMPLATE and the
 * rule keys under RULE, both handled by RuleGroup. It also builds template file names and paths
 * and lists the templates in a folder.
 */
#include "project/ruletemplate.h"

#include "platform/platform.h"
#include "project/rulegroup.h"
#include "settings/inistore.h"

#include <QDir>

namespace {
const QString kTemplate = QStringLiteral("TEMPLATE");
const QString kRule = QStringLiteral("RULE");
} // namespace

RuleTemplate RuleTemplate::read(const QString &path)
{
    // Only reads; nothing is written back when the file is missing.
    const IniStore store(path);
    RuleTemplate t;
    t.Comment = store.value(kTemplate, QStringLiteral("Comment"));
    t.rule = RuleGroup::read(store, kRule);
    return t;
}

bool RuleTemplate::write(const QString &path, QString *error) const
{
    IniStore store(path);
    store.setValue(kTemplate, QStringLiteral("Comment"), Comment);
    RuleGroup::write(store, kRule, rule);
    // setValue and RuleGroup::write only change the store in memory; this call writes the file.
    const bool ok = store.save();
    if (error)
        *error = ok ? QString() : store.errorString();
    return ok;
}

QString RuleTemplate::extension()
{
    return QStringLiteral(".tmpl");
}

QString RuleTemplate::withExtension(const QString &name)
{
    QString ext;
    Platform::instance()->splitPath(name, nullptr, nullptr, nullptr, &ext);
    // For example, "office" becomes "office.tmpl", while "office.ini" stays "office.ini".
    return ext.isEmpty() ? name + extension() : name;
}

QString RuleTemplate::path(const QString &folder, const QString &name)
{
    // `name` is joined to `folder` exactly as given: no extension is added here.
    return Platform::instance()->makePath(QString(), folder, name, QString());
}

QStringList RuleTemplate::fileNames(const QString &folder)
{
    // Name order keeps the list stable on file systems whose directory order
    // is not.
    return QDir(folder).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
}

bool RuleTemplate::operator==(const RuleTemplate &other) const
{
    return Comment == other.Comment && rule == other.rule;
}
