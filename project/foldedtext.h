#pragma once

#include <QByteArrayView>
#include <QStringView>
#include <vector>

// A text folded to lower case as the wildcard lists compare it, one UTF-16
// code unit at a time. Kept in one buffer that a walk cuts back and extends:
// the folder part of a path is folded once for all files of the folder, and
// each file adds only its name.
class FoldedText final
{
public:
    FoldedText() = default;
    explicit FoldedText(QStringView text) { append(text); }

    void append(QStringView text);
    // The same for UTF-8 bytes, decoded as QString::fromUtf8 does (bytes
    // that are not UTF-8 become replacement characters); ASCII is folded
    // straight from the bytes.
    void appendUtf8(QByteArrayView bytes);
    // Cuts the text back to its first `size` code units.
    void truncate(qsizetype size) { m_size = size; }

    qsizetype size() const { return m_size; }
    const char16_t *data() const { return m_chars.data(); }

    static char16_t fold(char16_t c)
    {
        if (c < 0x80)
            return char16_t(unsigned(c - u'A') < 26u ? c + 32 : c);
        return foldOther(c);
    }

private:
    static char16_t foldOther(char16_t c);
    // Room for `more` code units after the text; where they go.
    char16_t *extend(qsizetype more);

    // Grows and is never shrunk, so that a walk stops allocating after its
    // longest path; m_size code units of it are the text.
    std::vector<char16_t> m_chars;
    qsizetype m_size = 0;
};
