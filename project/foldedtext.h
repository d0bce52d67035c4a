#pragma once

#include <QByteArrayView>
#include <QStringView>
#include <QVarLengthArray>
#include <QtGlobal>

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
    // Which characters the text holds, each as the bit characterBit() gives
    // (several characters share a bit): a pattern that needs a character
    // whose bit is clear cannot match. Kept per position, so that it stays
    // right when the text is cut back.
    quint64 characters() const { return m_size == 0 ? 0 : m_masks[m_size - 1]; }
    static quint64 characterBit(char16_t c) { return quint64(1) << (c & 63); }

    static char16_t fold(char16_t c)
    {
        if (c < 0x80)
            return char16_t(unsigned(c - u'A') < 26u ? c + 32 : c);
        return foldOther(c);
    }

private:
    static char16_t foldOther(char16_t c);
    // Room for `more` code units after the text; where they go, and where
    // their running character masks go.
    char16_t *extend(qsizetype more, quint64 **masks);

    // Grows and is never shrunk, so that a walk stops allocating after its
    // longest path; m_size code units of it are the text. Paths fit the
    // inline room, so that a text made for one status call (the file view's)
    // takes no heap memory.
    QVarLengthArray<char16_t, 256> m_chars;
    // characters() of each leading part of the text.
    QVarLengthArray<quint64, 256> m_masks;
    qsizetype m_size = 0;
};
