#pragma once

#include <QStringList>
#include <QStringView>

// A list of rule patterns compiled once, matched many times. Pattern language:
// "*" matches any run of characters ("/" included, none included), "?" exactly
// one character, "[set]" one character of the set ("[^set]" one not in it,
// ranges as "a-z"); every other character, the backslash included, stands for
// itself. Letter case is ignored. Empty patterns never match; blanks are part
// of a pattern. A pattern with an unclosed "[" matches nothing.
class WildcardList
{
public:
    WildcardList() = default;
    explicit WildcardList(const QStringList &patterns);

    void setPatterns(const QStringList &patterns);
    bool isEmpty() const;

    // Index of the first pattern that matches the whole of `text`, or -1.
    int matchWhole(QStringView text) const;
    // Index of the first pattern found anywhere inside `text`, or -1.
    int findInside(QStringView text) const;

private:
    struct Compiled;
    // Implementation-defined compiled form (shared, so copies are cheap).
    QStringList m_patterns;
    QVector<QSharedPointer<const Compiled>> m_compiled;
};
