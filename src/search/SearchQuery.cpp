#include "search/SearchQuery.h"

#include "platform/TextCodec.h"

namespace linkbar::search {

namespace {

constexpr quint32 kDigitBit = 1u << 26;

bool isLeadByte(unsigned char byte)
{
    return byte >= 0x81 && byte <= 0xFE;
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
        m_words.push_back(std::move(word));
    }
}

} // namespace linkbar::search
