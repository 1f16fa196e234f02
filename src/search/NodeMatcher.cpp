/*
 * Tests GBK names and addresses against the words of a query, and finds which characters of a name
 * to highlight. Each word is first sought as bytes in the name, then in the searched part of the
 * address, and last as pinyin spelled by the name. Letter masks spare the costly pinyin step when
 * a name cannot supply the word's letters. Nothing is kept between calls, and the walks over text
 * step by whole characters, because the second byte of a GBK character can look like an ASCII
 * letter or a backslash.
 */
#include "search/NodeMatcher.h"

#include "search/PinyinTable.h"

#include <QtAlgorithms>
#include <algorithm>
#include <cstdint>
#include <cstring>

namespace linkbar::search {

namespace {

// The longest word spelled in pinyin: one bit a letter in a 64-bit set of positions.
constexpr qsizetype kLongestSpelled = 63;

bool isLead(unsigned char byte)
{
    return byte >= 0x81 && byte <= 0xFE;
}

unsigned char at(QByteArrayView text, qsizetype i)
{
    return static_cast<unsigned char>(text[i]);
}

// The length in bytes of the character starting at i.
qsizetype charLength(QByteArrayView text, qsizetype i)
{
    // A lead byte that ends the text counts as one byte, so a walk never steps past the end.
    return isLead(at(text, i)) && i + 1 < text.size() ? 2 : 1;
}

// Whether a character starts at byte i: GBK can only be read from the start.
bool startsCharacter(QByteArrayView text, qsizetype i)
{
    // The walk costs time in proportion to i, which is why find() asks only once all the word's
    // bytes fit.
    qsizetype at = 0;
    while (at < i)
        at += charLength(text, at);
    return at == i;
}

bool isAlnum(unsigned char byte)
{
    return (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') ||
           (byte >= 'A' && byte <= 'Z');
}

unsigned char lower(unsigned char byte)
{
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

int charCount(QByteArrayView text, qsizetype end)
{
    int count = 0;
    for (qsizetype i = 0; i < end; i += charLength(text, i))
        ++count;
    return count;
}

bool isSchemeByte(unsigned char byte)
{
    return isAlnum(byte) || byte == '+' || byte == '-' || byte == '.';
}

bool startsWithNoCase(QByteArrayView text, QByteArrayView prefix)
{
    // The prefix must be given in lower case: only the text's bytes are folded.
    if (text.size() < prefix.size())
        return false;
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        if (lower(at(text, i)) != at(prefix, i))
            return false;
    }
    return true;
}

QByteArrayView fileName(QByteArrayView path)
{
    qsizetype start = 0;
    // Stepping by characters keeps a trail byte 0x5C from being taken for a backslash. A path that
    // ends in a separator gives an empty name.
    for (qsizetype i = 0; i < path.size(); i += charLength(path, i)) {
        if (path[i] == '/' || path[i] == '\\')
            start = i + 1;
    }
    return path.sliced(start);
}

} // namespace

qsizetype NodeMatcher::find(QByteArrayView text, const SearchQuery::Word& word)
{
    const qsizetype m = word.bytes.size();
    const qsizetype n = text.size();
    if (m == 0)
        return 0;
    const char* q = word.bytes.constData();
    const char* folds = word.folds.constData();
    const auto first = static_cast<unsigned char>(q[0]);
    // A lower-case letter is also found in upper case.
    const int otherFirst = folds[0] != 0 ? first - 0x20 : -1;
    const auto* t = reinterpret_cast<const unsigned char*>(text.data());
    for (qsizetype from = 0; from + m <= n;) {
        // The candidates come from memchr; the rest of the word and the character boundary are
        // checked only where the first byte fits.
        const auto last = size_t(n - m + 1 - from);
        const void* a = std::memchr(t + from, first, last);
        const void* b = otherFirst >= 0 ? std::memchr(t + from, otherFirst, last) : nullptr;
        if (a == nullptr && b == nullptr)
            return -1;
        // The nearer of the two hits is taken, so no earlier occurrence is skipped.
        const auto* hit = static_cast<const unsigned char*>(
            a == nullptr ? b : (b == nullptr ? a : std::min(a, b)));
        const qsizetype i = hit - t;
        qsizetype k = 1;
        for (; k < m; ++k) {
            const auto c = static_cast<unsigned char>(q[k]);
            const unsigned char d = t[i + k];
            if (folds[k] != 0 ? (d | 0x20) != c : d != c)
                break;
        }
        // For the bytes B0 61 and the word "a", memchr hits offset 1, but that is the second half
        // of a character, so the search goes on.
        if (k == m && startsCharacter(text, i))
            return i;
        from = i + 1;
    }
    return -1;
}

QByteArrayView NodeMatcher::searchedPart(QByteArrayView address)
{
    if (startsWithNoCase(address, "mailto:"))
        return address.sliced(7);
    // "scheme://": a scheme is a letter followed by letters, digits, '+', '-' or '.'.
    qsizetype i = 0;
    while (i < address.size() && i < 32 && isSchemeByte(at(address, i)))
        ++i;
    // The scan stops at the colon. "C:\dir\a.exe" stops at 1, where no "://" follows, so it is
    // treated as a path and gives "a.exe".
    if (i > 0 && address.sliced(i).startsWith("://") &&
        ((address[0] | 0x20) >= 'a' && (address[0] | 0x20) <= 'z')) {
        if (startsWithNoCase(address, "file:"))
            return fileName(address.sliced(i + 3));
        return address.sliced(i + 3);
    }
    return fileName(address);
}

bool NodeMatcher::spells(QByteArrayView name, const SearchQuery::Word& word,
                         std::pair<int, int>* run)
{
    const qsizetype m = word.bytes.size();
    // With at most 63 letters, the bit for the finished word still fits in 64 bits.
    if (!word.spelled || m > kLongestSpelled)
        return false;
    const auto* w = reinterpret_cast<const unsigned char*>(word.bytes.constData());
    const std::uint64_t full = std::uint64_t(1) << m;
    const qsizetype n = name.size();

    int startChar = 0;
    // A run may begin at any character; the first start that completes the word wins.
    for (qsizetype start = 0; start < n; start += charLength(name, start), ++startChar) {
        // Positions in the word reached after the characters so far; bit 0: nothing typed yet.
        std::uint64_t states = 1;
        int chars = startChar;
        for (qsizetype pos = start; pos < n && states != 0; pos += charLength(name, pos)) {
            ++chars;
            std::uint64_t next = 0;
            const unsigned char b = at(name, pos);
            if (charLength(name, pos) == 2) {
                const int set = PinyinTable::readingSet(b, at(name, pos + 1));
                // A character without a reading ends the run, and the next start is tried.
                if (set == 0)
                    break;
                const std::uint16_t* end = PinyinTable::syllablesEnd(set);
                // Each set bit is a number of letters already matched, and each is carried on with
                // every reading of this character. Clearing the lowest bit moves to the next.
                for (std::uint64_t s = states; s != 0; s &= s - 1) {
                    const int o = int(qCountTrailingZeroBits(s));
                    for (const std::uint16_t* id = PinyinTable::syllablesBegin(set); id != end;
                         ++id) {
                        const std::string_view syllable = PinyinTable::syllable(*id);
                        const qsizetype most =
                            std::min<qsizetype>(qsizetype(syllable.size()), m - o);
                        // For "baidu", a reading "bai" from o = 0 gives l = 3 and sets bits 1 to
                        // 3; "du" from o = 3 then sets bits 4 and 5, and bit 5 is the whole word.
                        // With l = 0 nothing is added.
                        qsizetype l = 0;
                        while (l < most &&
                               static_cast<unsigned char>(syllable[size_t(l)]) == w[o + l])
                            ++l;
                        // Any beginning of the syllable: positions o+1 … o+l.
                        next |= ((std::uint64_t(1) << l) - 1) << (o + 1);
                    }
                }
            } else if (isAlnum(b)) {
                // A letter or digit has no shorter form: it moves a position on by exactly one or
                // drops it.
                for (std::uint64_t s = states; s != 0; s &= s - 1) {
                    const int o = int(qCountTrailingZeroBits(s));
                    if (o < m && w[o] == lower(b))
                        next |= std::uint64_t(1) << (o + 1);
                }
            } else {
                break;
            }
            // Returning here also keeps every later o below m, so the shifts above stay within 64
            // bits.
            if (next & full) {
                if (run != nullptr)
                    *run = {startChar, chars};
                return true;
            }
            states = next;
        }
    }
    return false;
}

quint32 NodeMatcher::nameLetters(QByteArrayView name)
{
    quint32 letters = 0;
    for (qsizetype i = 0; i < name.size(); i += charLength(name, i)) {
        const unsigned char b = at(name, i);
        if (charLength(name, i) == 2) {
            // The flag is set only for a character that has a reading, so a name without any skips
            // spells() altogether.
            if (const int set = PinyinTable::readingSet(b, at(name, i + 1)))
                letters |= PinyinTable::letters(set) | kHasReading;
        } else {
            letters |= SearchQuery::letterBit(b);
        }
    }
    return letters;
}

quint32 NodeMatcher::plainChars(QByteArrayView text)
{
    quint32 chars = 0;
    for (qsizetype i = 0; i < text.size(); i += charLength(text, i)) {
        // Bytes of double-byte characters are left out, since find() would reject a hit inside
        // one.
        if (charLength(text, i) == 1)
            chars |= SearchQuery::charBit(at(text, i));
    }
    return chars;
}

bool NodeMatcher::matches(QByteArrayView name, QByteArrayView address, quint32 letters,
                          const SearchQuery& query)
{
    // Every word must match somewhere, each on its own; a query without words matches every node.
    for (const SearchQuery::Word& word : query.words()) {
        if (find(name, word) >= 0)
            continue;
        if (!address.isEmpty() && find(searchedPart(address), word) >= 0)
            continue;
        // Any letter of the word missing from the name rules spelling out: for "bd", a name whose
        // letters are only b, a and i leaves d over, and spells() is not called.
        if (word.spelled && (letters & kHasReading) && (word.letters & ~letters) == 0 &&
            spells(name, word))
            continue;
        return false;
    }
    return true;
}

std::vector<std::pair<int, int>> NodeMatcher::highlights(QByteArrayView name,
                                                         const SearchQuery& query)
{
    std::vector<std::pair<int, int>> parts;
    for (const SearchQuery::Word& word : query.words()) {
        const qsizetype found = find(name, word);
        if (found >= 0) {
            // Byte offsets become character positions: after two Chinese characters, a one-letter
            // word found at byte 4 gives the part [2, 3).
            const int first = charCount(name, found);
            parts.emplace_back(first, charCount(name, found + word.bytes.size()));
            continue;
        }
        std::pair<int, int> run;
        // A word matched only in the address adds no part. Parts follow the order of the words, so
        // they may overlap or be out of order.
        if (spells(name, word, &run))
            parts.push_back(run);
    }
    return parts;
}

} // namespace linkbar::search
