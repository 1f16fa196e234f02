#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <vector>

namespace linkbar::storage {

// Walks the lines of a file's content without copying it. A line ends at CR, at LF, or at CR LF
// (one break); LF CR is two breaks. A NUL byte ends the text. A last line without a break still
// counts; a break at the very end does not start a further, empty line.
class LineSplitter
{
public:
    explicit LineSplitter(QByteArrayView text);

    // Sets line to the next line (a view into the text) and returns true, or returns false at
    // the end of the text.
    bool next(QByteArrayView& line);

    // Every line as its own byte array.
    static std::vector<QByteArray> split(QByteArrayView text);

private:
    qsizetype find(char c, qsizetype& cached) const;

    const char* m_data;
    qsizetype m_size;
    qsizetype m_pos = 0;
    // Where the next CR and LF at or after m_pos are (m_size when there is none); -1 until
    // searched. Each is searched again only once the reading position has passed it.
    qsizetype m_nextCr = -1;
    qsizetype m_nextLf = -1;
};

} // namespace linkbar::storage
