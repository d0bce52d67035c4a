#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>

// Which archive entries a restore chooses: all of them when no name is
// given; else each name given and, unless the names are exact, everything
// below a name given as a folder ("docs" or "docs/" chooses "docs/a.txt").
// Kept as a set, so that a selection of many names (a restore as of a run
// hands each archive thousands) costs a lookup per entry and per folder
// above it, not a pass over the names.
class EntrySelection final
{
public:
    explicit EntrySelection(const QList<QByteArray> &names, bool exact = false);

    bool contains(const QByteArray &name) const;

private:
    QSet<QByteArray> m_names;
    bool m_all = false;
    bool m_exact = false;
};
