/*
 * Finds pinyin readings through constant arrays: a character's two bytes give a set number, the
 * set number bounds a run of syllable ids, and each id bounds a slice of one shared text.
 */
#include "search/PinyinTable.h"

#include "search/GbkCodeRange.h"

#include <cstdint>
#include <iterator>

namespace linkbar::search {

namespace {

#include "PinyinData.inc"

// readingSet's index arithmetic needs one cell for each lead and trail pair, so a table of another
// size stops the build.
static_assert(std::size(kSetOfCode) ==
              std::size_t(kLeadLast - kLeadFirst + 1) * std::size_t(kTrails));

} // namespace

int PinyinTable::readingSet(unsigned char lead, unsigned char trail)
{
    if (lead < kLeadFirst || lead > kLeadLast || trail < kTrailFirst || trail > kTrailLast)
        return 0;
    return kSetOfCode[(lead - kLeadFirst) * kTrails + (trail - kTrailFirst)];
}

const std::uint16_t* PinyinTable::syllablesBegin(int set)
{
    return kSetSyllables + kSetStart[set];
}

const std::uint16_t* PinyinTable::syllablesEnd(int set)
{
    // The generator writes one start past the last set, so that set has an end too. Set 0 yields
    // an empty range.
    return kSetSyllables + kSetStart[set + 1];
}

std::string_view PinyinTable::syllable(int id)
{
    return std::string_view(kSyllableText + kSyllableStart[id],
                            std::size_t(kSyllableStart[id + 1] - kSyllableStart[id]));
}

quint32 PinyinTable::letters(int set)
{
    return kSetLetters[set];
}

int PinyinTable::characterCount()
{
    int count = 0;
    for (const std::uint16_t set : kSetOfCode)
        count += set != 0 ? 1 : 0;
    return count;
}

std::size_t PinyinTable::tableBytes()
{
    return sizeof kSetOfCode + sizeof kSetStart + sizeof kSetSyllables + sizeof kSetLetters +
           sizeof kSyllableStart + sizeof kSyllableText;
}

} // namespace linkbar::search
