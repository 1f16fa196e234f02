#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <cstddef>
#include <vector>

namespace linkbar::search {

// What the user typed into the tree's filter, split into words at blanks. Each word is held as
// GBK bytes, as the book holds its texts, with ASCII letters in lower case. Words that another
// word of the query already implies are left out (a repeated word, "co" beside "com"), and only
// the first kMostWords words are kept: no paste makes a search long.
class SearchQuery
{
public:
    static constexpr std::size_t kMostWords = 4;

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
        // The word's letters and digits as charBit counts them.
        quint32 chars = 0;
        // Only single-byte characters: the word is found in a text only if the text holds all
        // of its chars.
        bool ascii = true;
        // One letter: the index tells whether a name or address holds it.
        bool oneLetter = false;
    };

    SearchQuery() = default;
    explicit SearchQuery(const QString& text);

    bool isEmpty() const { return m_words.empty(); }
    const std::vector<Word>& words() const { return m_words; }

    // The letter bits of an ASCII byte as Word::letters counts them, 0 for any other byte.
    static quint32 letterBit(unsigned char byte);
    // Finer: bit 0 a … bit 25 z as letterBit, each digit d in bit 26 + d % 5; 0 for any other
    // byte.
    static quint32 charBit(unsigned char byte);

    // Whether every text this query finds, the one before finds too: it has the words of the
    // one before, each as typed or with more typed after it, and perhaps more words. A query
    // of no words finds nothing, so nothing narrows it.
    bool narrows(const SearchQuery& before) const;

private:
    void add(Word word);

    std::vector<Word> m_words;
};

} // namespace linkbar::search
