#pragma once

#include "search/SearchQuery.h"

#include <QByteArrayView>
#include <QtGlobal>
#include <utility>
#include <vector>

namespace linkbar::search {

// Whether a node matches a query. Texts are GBK bytes as the book holds them; ASCII letters
// match without regard to case, everything else byte for byte, and only at whole characters.
//
// A word matches a node when it occurs in the node's name, in the searched part of an entry's
// address (see searchedPart), or, for a word of letters and digits, when it spells a run of the
// name's characters in pinyin: each Chinese character in the run by the beginning of any of its
// readings (the whole syllable, its first letter, or any part from its start: 百度 is "baidu",
// "bd", "baid", "bdu", "bad"), each letter or digit of the name by itself ("qqyx" for QQ邮箱).
// A node matches the query when every word matches it.
class NodeMatcher
{
public:
    // Set in nameLetters when the name holds a Chinese character with a reading.
    static constexpr quint32 kHasReading = 1u << 31;

    // Where the word first occurs in text at a character boundary, in bytes, or -1.
    static qsizetype find(QByteArrayView text, const SearchQuery::Word& word);
    // The part of an address a search looks at: for "mailto:" the mail address, for a web
    // address its host and path (what follows "scheme://"), for a file path or a "file:"
    // address the file's name.
    static QByteArrayView searchedPart(QByteArrayView address);
    // Whether the word spells a run of the name's characters in pinyin; `run` receives the run
    // as character positions [first, last).
    static bool spells(QByteArrayView name, const SearchQuery::Word& word,
                       std::pair<int, int>* run = nullptr);
    // Every letter (and digit, as SearchQuery::Word::letters counts them) that the name's
    // readings and ASCII characters hold, and kHasReading: what rules a name out quickly.
    static quint32 nameLetters(QByteArrayView name);

    // The letters and digits (as SearchQuery::charBit counts them) the text holds as
    // characters of their own: a word of single-byte characters is found only in a text that
    // holds all of its chars.
    static quint32 plainChars(QByteArrayView text);

    // The whole test. `address` is empty for a category; `letters` is nameLetters(name).
    static bool matches(QByteArrayView name, QByteArrayView address, quint32 letters,
                        const SearchQuery& query);
    // The parts of the name that the words matched, as character positions [first, last) of
    // the decoded name.
    static std::vector<std::pair<int, int>> highlights(QByteArrayView name,
                                                       const SearchQuery& query);
};

} // namespace linkbar::search
