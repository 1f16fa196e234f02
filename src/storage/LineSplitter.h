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

    // True when a NUL byte ended the text before the end of what was given.
    bool endsAtNul() const { return m_endsAtNul; }

    // The number of lines, without copying any.
    static qsizetype count(QByteArrayView text);

    // Every line as its own byte array.
    static std::vector<QByteArray> split(QByteArrayView text);

private:
    const char* m_data;
    qsizetype m_size;
    qsizetype m_pos = 0;
    bool m_endsAtNul = false;
};

} // namespace linkbar::storage
