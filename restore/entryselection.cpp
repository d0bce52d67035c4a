/*
 * Decides by set lookups whether an entry is chosen: all when no names are given, else the name
 * itself or, unless exact, a folder above it.
 */
#include "restore/entryselection.h"

EntrySelection::EntrySelection(const QList<QByteArray> &names, bool exact)
    : m_all(names.isEmpty()), m_exact(exact)
{
    m_names.reserve(names.size());
    for (QByteArray name : names) {
        if (!exact) {
            // "docs/" is kept as "docs"; a lone "/" stays.
            while (name.size() > 1 && name.endsWith('/'))
                name.chop(1);
        }
        m_names.insert(name);
    }
}

bool EntrySelection::contains(const QByteArray &name) const
{
    if (m_all || m_names.contains(name))
        return true;
    if (m_exact)
        return false;
    // Each folder above the entry, as a name of its own.
    for (qsizetype slash = name.indexOf('/'); slash >= 0; slash = name.indexOf('/', slash + 1)) {
        if (m_names.contains(QByteArray::fromRawData(name.constData(), slash)))
            return true;
    }
    return false;
}
