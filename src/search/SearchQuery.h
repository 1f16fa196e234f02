#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <vector>

namespace linkbar::search {

// What the user typed into the tree's filter, split into words at blanks. Each word is held as
// GBK bytes, as the book holds its texts, with ASCII letters in lower case.
class SearchQuery
{
public:
    struct Word
    {
        QByteArray bytes;
        // One flag a byte: the byte is a single-byte ASCII letter, compared without case. The
        // second byte of a Chinese character may look like a letter and is compared exactly.
        QByteArray folds;
        // Letters and digits only, with a letter: the word may be pinyin.
        bool spelled = false;
        // The letters in the word (bit 0 a … bit 25 z), bit 26 for any digit.
        quint32 letters = 0;
    };

    SearchQuery() = default;
    explicit SearchQuery(const QString& text);

    bool isEmpty() const { return m_words.empty(); }
    const std::vector<Word>& words() const { return m_words; }

    // The letter bits of an ASCII byte as Word::letters counts them, 0 for any other byte.
    static quint32 letterBit(unsigned char byte);

private:
    std::vector<Word> m_words;
};

} // namespace linkbar::search
