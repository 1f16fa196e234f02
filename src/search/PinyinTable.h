#pragma once

#include <QtGlobal>
#include <cstdint>
#include <string_view>

namespace linkbar::search {

// The Mandarin readings of every Chinese character GBK holds, simplified and traditional,
// without tones (ü spelled both v and u), taken at build time from Unicode's Unihan data. A
// character's readings form a reading set, the most common reading first.
class PinyinTable
{
public:
    // The reading set of the double-byte character lead, trail; 0 when it has no reading.
    static int readingSet(unsigned char lead, unsigned char trail);
    // The syllables of a reading set, as ids.
    static const std::uint16_t* syllablesBegin(int set);
    static const std::uint16_t* syllablesEnd(int set);
    // A syllable's spelling, lower case.
    static std::string_view syllable(int id);
    // Every letter (bit 0 for a, 25 for z) that occurs in any of the set's syllables.
    static quint32 letters(int set);
    // How many characters have a reading.
    static int characterCount();
    // The table's size in bytes.
    static std::size_t tableBytes();
};

} // namespace linkbar::search
