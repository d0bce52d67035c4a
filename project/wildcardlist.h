#pragma once

#include "project/foldedtext.h"

#include <QSharedPointer>
#include <QStringList>
#include <QStringView>
#include <QVector>

// A list of rule patterns compiled once, matched many times. Pattern language:
// "*" matches any run of characters ("/" included, none included), "?" exactly
// one character, "[set]" one character of the set ("[^set]" one not in it,
// ranges as "a-z"; a "]" right after "[" or "[^" belongs to the set); every
// other character, the backslash included, stands for itself. Letter case is
// ignored. Empty patterns never match; blanks are part of a pattern. A pattern
// with an unclosed "[" or a reversed range ("[z-a]") matches nothing.
class WildcardList final
{
public:
    WildcardList() = default;
    explicit WildcardList(const QStringList &patterns);

    void setPatterns(const QStringList &patterns);
    // True when no pattern can match: the list is empty or holds only empty or
    // malformed patterns.
    bool isEmpty() const;

    // Index of the first pattern that matches the whole of `text`, or -1.
    int matchWhole(QStringView text) const;
    // Index of the first pattern found anywhere inside `text`, or -1.
    int findInside(QStringView text) const;
    // The same for a text already folded, which several lists can share.
    int matchWhole(const FoldedText &text) const;
    int findInside(const FoldedText &text) const;

private:
    struct Compiled;
    int firstMatch(const FoldedText &text, bool whole) const;

    QStringList m_patterns;
    // One entry per pattern, in list order; null for a pattern that can never
    // match. Shared, so copies of the list are cheap.
    QVector<QSharedPointer<const Compiled>> m_compiled;
    bool m_empty = true;
};
