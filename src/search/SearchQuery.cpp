#include "search/SearchQuery.h"

#include "platform/TextCodec.h"

#include <algorithm>

namespace linkbar::search {

namespace {

constexpr quint32 kDigitBit = 1u << 26;

bool isLeadByte(unsigned char byte)
{
    return byte >= 0x81 && byte <= 0xFE;
}

// Whether `part` is found in every text that `word` is found in. It is when it occurs in the
// word from one of its characters: where the word is found as it is typed, so is the part. A
// word of letters and digits may instead be found by pinyin readings; only a beginning of such a
// word is then sure to be found as well ("bai" for "baidu", not "aidu").
bool holds(const SearchQuery::Word& word, const SearchQuery::Word& part)
{
    const QByteArray& bytes = word.bytes;
    if (word.spelled)
        return bytes.startsWith(part.bytes);
    for (qsizetype from = bytes.indexOf(part.bytes); from >= 0;
         from = bytes.indexOf(part.bytes, from + 1)) {
        // GBK is read from the start: the part must begin where a character does.
        qsizetype at = 0;
        while (at < from)
            at +=
                isLeadByte(static_cast<unsigned char>(bytes[at])) && at + 1 < bytes.size() ? 2 : 1;
        if (at == from)
            return true;
    }
    return false;
}

} // namespace

quint32 SearchQuery::letterBit(unsigned char byte)
{
    if (byte >= 'a' && byte <= 'z')
        return 1u << (byte - 'a');
    if (byte >= 'A' && byte <= 'Z')
        return 1u << (byte - 'A');
    if (byte >= '0' && byte <= '9')
        return kDigitBit;
    return 0;
}

quint32 SearchQuery::charBit(unsigned char byte)
{
    if (byte >= '0' && byte <= '9')
        return kDigitBit << ((byte - '0') % 5);
    return letterBit(byte);
}

bool SearchQuery::narrows(const SearchQuery& before) const
{
    if (before.m_words.empty() || m_words.size() < before.m_words.size())
        return false;
    for (std::size_t i = 0; i < before.m_words.size(); ++i) {
        if (!m_words[i].bytes.startsWith(before.m_words[i].bytes))
            return false;
    }
    return true;
}

SearchQuery::SearchQuery(const QString& text)
{
    // Words are separated by any blank, the ideographic space of Chinese input included.
    for (const QString& typed :
         text.split(QChar(0x3000)).join(u' ').simplified().split(u' ', Qt::SkipEmptyParts)) {
        Word word;
        word.bytes = platform::toAnsi(typed);
        word.folds = QByteArray(word.bytes.size(), '\0');
        bool onlyAlnum = true;
        bool anyLetter = false;
        for (qsizetype i = 0; i < word.bytes.size(); ++i) {
            const auto byte = static_cast<unsigned char>(word.bytes[i]);
            if (byte >= 0x80)
                word.ascii = false;
            if (isLeadByte(byte) && i + 1 < word.bytes.size()) {
                onlyAlnum = false;
                ++i; // the character's second byte stays as it is
                continue;
            }
            if (byte >= 'A' && byte <= 'Z')
                word.bytes[i] = char(byte - 'A' + 'a');
            if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z')) {
                word.folds[i] = 1;
                anyLetter = true;
            } else if (byte < '0' || byte > '9') {
                onlyAlnum = false;
            }
            word.letters |= letterBit(byte);
            word.chars |= charBit(byte);
        }
        word.spelled = onlyAlnum && anyLetter;
        word.oneLetter = word.bytes.size() == 1 && anyLetter;
        add(std::move(word));
    }
}

// Every node must hold every word, so a word that another one holds adds nothing: repeated
// words, and shorter ones inside longer ones, are left out. So are the words past the first
// kMostWords, which bounds the work of a search whatever is pasted.
void SearchQuery::add(Word word)
{
    for (const Word& kept : m_words) {
        if (holds(kept, word))
            return;
    }
    m_words.erase(std::remove_if(m_words.begin(), m_words.end(),
                                 [&word](const Word& kept) { return holds(word, kept); }),
                  m_words.end());
    if (m_words.size() < kMostWords)
        m_words.push_back(std::move(word));
}

} // namespace linkbar::search
