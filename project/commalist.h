#pragma once

#include <QString>
#include <QStringList>

// The comma-separated lists of a project's rules ("*.tmp,*.bak") as lists:
// empty items kept, nothing trimmed, and join(split(t)) == t for every t.
class CommaList final
{
public:
    static QStringList split(const QString &text);
    static QString join(const QStringList &list);
};
