#include "project/foldedtext.h"

#include <QString>
#include <algorithm>

char16_t FoldedText::foldOther(char16_t c)
{
    return char16_t(QChar::toLower(c));
}

char16_t *FoldedText::extend(qsizetype more)
{
    const size_t needed = size_t(m_size + more);
    if (needed > m_chars.size())
        m_chars.resize(std::max(needed, m_chars.size() * 2));
    char16_t *out = m_chars.data() + m_size;
    m_size += more;
    return out;
}

void FoldedText::append(QStringView text)
{
    char16_t *out = extend(text.size());
    for (const QChar c : text)
        *out++ = fold(c.unicode());
}

void FoldedText::appendUtf8(QByteArrayView bytes)
{
    // Folded as ASCII in one pass; a byte above 0x7f anywhere sends the
    // whole name through the decoder instead.
    const qsizetype start = m_size;
    char16_t *out = extend(bytes.size());
    unsigned seen = 0;
    for (const char byte : bytes) {
        const unsigned c = uchar(byte);
        seen |= c;
        *out++ = char16_t(c + (unsigned(c - 'A') < 26u ? 32u : 0u));
    }
    if (seen >= 0x80) {
        m_size = start;
        append(QString::fromUtf8(bytes));
    }
}
