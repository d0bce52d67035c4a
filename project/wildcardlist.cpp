#include "wildcardlist.h"

#include <string>
#include <string_view>
#include <vector>

// Matching works on UTF-16 code units folded to lower case. A pattern is split
// at its stars into segments of fixed length; a segment that the pattern does
// not start with a star is anchored at the start of the text, one it does not
// end with a star at the end, and every other segment is placed at its
// leftmost occurrence after the previous one. Leftmost placement never loses a
// match, so a text is scanned once per segment and no pattern can make the
// matching backtrack exponentially.

namespace {

char16_t upperCase(char16_t c)
{
    if (c < 0x80)
        return char16_t(unsigned(c - u'a') < 26u ? c - 32 : c);
    return char16_t(QChar::toUpper(c));
}

struct CharRange
{
    char16_t first;
    char16_t last;
};

// A "[...]" set. Letter case is ignored as a case-insensitive regular
// expression does: a text character is in the set when its lower- or
// upper-case form lies in a range; a negated set wants neither form in it.
struct CharSet
{
    bool negated = false;
    std::vector<CharRange> ranges;

    bool containsRaw(char16_t c) const
    {
        for (const CharRange &range : ranges) {
            if (c >= range.first && c <= range.last)
                return true;
        }
        return false;
    }
    // `c` is already folded to lower case.
    bool matches(char16_t c) const
    {
        const bool inside = containsRaw(c) || containsRaw(upperCase(c));
        return inside != negated;
    }
};

struct Token
{
    enum Kind : quint8
    {
        Literal,
        AnyChar,
        Set
    };
    Kind kind;
    char16_t ch; // folded character of a Literal
    quint32 set; // index into the pattern's sets for a Set
};

// A run of single-character tokens between two stars.
struct Segment
{
    std::vector<Token> tokens;
    bool literal = true; // only Literal tokens: `text` holds them
    std::u16string text;

    qsizetype length() const { return qsizetype(tokens.size()); }
};

// Parses the set that starts after the "[" at `pos`. On success appends it to
// `sets`, moves `pos` past the closing "]" and returns true.
bool parseSet(QStringView pattern, qsizetype &pos, std::vector<CharSet> &sets)
{
    const qsizetype size = pattern.size();
    qsizetype i = pos;
    CharSet set;
    if (i < size && pattern[i] == u'^') {
        set.negated = true;
        ++i;
    }
    qsizetype close = i;
    if (close < size && pattern[close] == u']')
        ++close;
    while (close < size && pattern[close] != u']')
        ++close;
    if (close >= size)
        return false;

    while (i < close) {
        const char16_t first = pattern[i].unicode();
        if (i + 2 < close && pattern[i + 1] == u'-') {
            const char16_t last = pattern[i + 2].unicode();
            if (first > last)
                return false;
            set.ranges.push_back({first, last});
            i += 3;
        } else {
            set.ranges.push_back({first, first});
            ++i;
        }
    }
    sets.push_back(std::move(set));
    pos = close + 1;
    return true;
}

} // namespace

struct WildcardList::Compiled
{
    // False when the pattern begins with "*": no segment is tied to the start.
    bool anchoredStart = true;
    // False when the pattern ends with "*".
    bool anchoredEnd = true;
    qsizetype minLength = 0;
    // The characters the pattern's plain characters need, as
    // FoldedText::characters() gives them.
    quint64 needs = 0;
    // The character a whole text must end with, when the pattern ends with a
    // plain character (0 otherwise): most patterns are "*.ext", and most
    // names fail them on their last character.
    char16_t lastChar = 0;
    std::vector<Segment> segments;
    std::vector<CharSet> sets;

    // Null for a pattern that can never match.
    static QSharedPointer<const Compiled> compile(QStringView pattern);
    // `characters`: the text's characters() (bits of the characters it holds).
    bool matches(const char16_t *text, qsizetype size, quint64 characters, bool whole) const;

private:
    bool segmentAt(const Segment &segment, const char16_t *at) const;
    qsizetype findSegment(const Segment &segment, const char16_t *text, qsizetype from,
                          qsizetype end) const;
};

QSharedPointer<const WildcardList::Compiled> WildcardList::Compiled::compile(QStringView pattern)
{
    if (pattern.isEmpty())
        return {};
    auto compiled = QSharedPointer<Compiled>::create();
    compiled->anchoredStart = pattern.front() != u'*';
    compiled->anchoredEnd = pattern.back() != u'*';
    Segment current;
    const auto closeSegment = [&compiled, &current]() {
        if (current.tokens.empty())
            return;
        compiled->minLength += current.length();
        compiled->segments.push_back(std::move(current));
        current = Segment();
    };

    qsizetype i = 0;
    while (i < pattern.size()) {
        const char16_t c = pattern[i++].unicode();
        Token token{Token::Literal, 0, 0};
        if (c == u'*') {
            closeSegment();
            continue;
        }
        if (c == u'?') {
            token.kind = Token::AnyChar;
        } else if (c == u'[') {
            if (!parseSet(pattern, i, compiled->sets))
                return {};
            token.kind = Token::Set;
            token.set = quint32(compiled->sets.size() - 1);
        } else {
            token.ch = FoldedText::fold(c);
            current.text.push_back(token.ch);
            compiled->needs |= FoldedText::characterBit(token.ch);
        }
        current.literal = current.literal && token.kind == Token::Literal;
        current.tokens.push_back(token);
    }
    if (compiled->anchoredEnd && !current.tokens.empty() &&
        current.tokens.back().kind == Token::Literal)
        compiled->lastChar = current.tokens.back().ch;
    closeSegment();
    return compiled;
}

bool WildcardList::Compiled::segmentAt(const Segment &segment, const char16_t *at) const
{
    if (segment.literal)
        return std::char_traits<char16_t>::compare(at, segment.text.data(), segment.text.size()) ==
               0;
    for (const Token &token : segment.tokens) {
        const char16_t c = *at++;
        switch (token.kind) {
        case Token::Literal:
            if (c != token.ch)
                return false;
            break;
        case Token::AnyChar:
            break;
        case Token::Set:
            if (!sets[token.set].matches(c))
                return false;
            break;
        }
    }
    return true;
}

// Leftmost position in [from, end) at which `segment` matches entirely, or -1.
qsizetype WildcardList::Compiled::findSegment(const Segment &segment, const char16_t *text,
                                              qsizetype from, qsizetype end) const
{
    if (segment.literal) {
        const std::u16string_view haystack(text, size_t(end));
        const size_t at = haystack.find(segment.text, size_t(from));
        return at == std::u16string_view::npos ? -1 : qsizetype(at);
    }
    for (qsizetype at = from; at + segment.length() <= end; ++at) {
        if (segmentAt(segment, text + at))
            return at;
    }
    return -1;
}

bool WildcardList::Compiled::matches(const char16_t *text, qsizetype size, quint64 characters,
                                     bool whole) const
{
    if (size < minLength || (needs & ~characters) != 0 ||
        (whole && lastChar != 0 && text[size - 1] != lastChar))
        return false;
    size_t first = 0;
    size_t last = segments.size();
    qsizetype pos = 0;
    qsizetype end = size;
    if (whole && anchoredStart) {
        const Segment &head = segments.front();
        if (!segmentAt(head, text))
            return false;
        pos = head.length();
        ++first;
    }
    if (whole && anchoredEnd) {
        if (first == last)
            return pos == size; // no star at all: the head must be the whole text
        const Segment &tail = segments.back();
        end = size - tail.length();
        if (end < pos || !segmentAt(tail, text + end))
            return false;
        --last;
    }
    for (size_t i = first; i < last; ++i) {
        const qsizetype at = findSegment(segments[i], text, pos, end);
        if (at < 0)
            return false;
        pos = at + segments[i].length();
    }
    return true;
}

WildcardList::WildcardList(const QStringList &patterns)
{
    setPatterns(patterns);
}

void WildcardList::setPatterns(const QStringList &patterns)
{
    m_patterns = patterns;
    m_compiled.clear();
    m_compiled.reserve(patterns.size());
    m_empty = true;
    for (const QString &pattern : patterns) {
        m_compiled.append(Compiled::compile(pattern));
        m_empty = m_empty && m_compiled.constLast().isNull();
    }
}

bool WildcardList::isEmpty() const
{
    return m_empty;
}

int WildcardList::matchWhole(QStringView text) const
{
    return m_empty ? -1 : firstMatch(FoldedText(text), true);
}

int WildcardList::findInside(QStringView text) const
{
    return m_empty ? -1 : firstMatch(FoldedText(text), false);
}

int WildcardList::matchWhole(const FoldedText &text) const
{
    return firstMatch(text, true);
}

int WildcardList::findInside(const FoldedText &text) const
{
    return firstMatch(text, false);
}

int WildcardList::firstMatch(const FoldedText &text, bool whole) const
{
    if (m_empty)
        return -1;
    const quint64 characters = text.characters();
    for (qsizetype i = 0; i < m_compiled.size(); ++i) {
        const Compiled *compiled = m_compiled.at(i).data();
        if (compiled && compiled->matches(text.data(), text.size(), characters, whole))
            return int(i);
    }
    return -1;
}
