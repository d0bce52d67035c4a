/*
 * Folds text to lower case into one reusable buffer and keeps, for each position, the running mask
 * of character bits seen so far. Both append paths reserve room through extend and then write each
 * folded unit together with its mask. The UTF-8 path folds ASCII straight from the bytes and
 * starts over through the decoder when any byte is not ASCII.
 */
#include "project/foldedtext.h"

#include <QString>
#include <algorithm>

char16_t FoldedText::foldOther(char16_t c)
{
    return char16_t(QChar::toLower(c));
}

char16_t *FoldedText::extend(qsizetype more, quint64 **masks)
{
    const qsizetype needed = m_size + more;
    if (needed > m_chars.size()) {
        // Growing to at least double keeps resizes rare: 256 units needing 300 grow to 512.
        const qsizetype room = std::max(needed, m_chars.size() * 2);
        m_chars.resize(room);
        m_masks.resize(room);
    }
    char16_t *out = m_chars.data() + m_size;
    *masks = m_masks.data() + m_size;
    m_size += more;
    return out;
}

void FoldedText::append(QStringView text)
{
    quint64 mask = characters();
    quint64 *masks = nullptr;
    char16_t *out = extend(text.size(), &masks);
    for (const QChar c : text) {
        const char16_t folded = fold(c.unicode());
        mask |= characterBit(folded);
        *out++ = folded;
        *masks++ = mask;
    }
}

void FoldedText::appendUtf8(QByteArrayView bytes)
{
    // Folded as ASCII in one pass; a byte above 0x7f anywhere sends the
    // whole name through the decoder instead.
    const qsizetype start = m_size;
    quint64 mask = characters();
    quint64 *masks = nullptr;
    char16_t *out = extend(bytes.size(), &masks);
    unsigned seen = 0;
    for (const char byte : bytes) {
        const unsigned c = uchar(byte);
        seen |= c;
        // unsigned(c - 'A') wraps for bytes below 'A', so only 'A'..'Z' (65..90) get 32 added: 'Q'
        // (81) becomes 'q' (113).
        const char16_t folded = char16_t(c + (unsigned(c - 'A') < 26u ? 32u : 0u));
        mask |= characterBit(folded);
        *out++ = folded;
        *masks++ = mask;
    }
    if (seen >= 0x80) {
        // Cutting back to start drops the ASCII-folded units; the masks before start are
        // untouched, so append begins from the earlier characters().
        m_size = start;
        append(QString::fromUtf8(bytes));
    }
}
