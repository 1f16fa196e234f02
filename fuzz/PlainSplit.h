#pragma once

// The data files' line rules read plainly, byte by byte, as a reference for the fast splitter: a
// line ends at CR, LF or CR LF; LF CR is two breaks; a NUL ends the text; a last line without a
// break counts, a break at the very end starts no further line.

#include <QByteArray>
#include <QByteArrayView>
#include <vector>

inline std::vector<QByteArray> plainSplit(QByteArrayView text)
{
    std::vector<QByteArray> lines;
    QByteArray line;
    bool open = false; // a line has begun and not yet ended
    for (qsizetype i = 0; i < text.size() && text[i] != '\0'; ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            open = false;
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            line += c;
            open = true;
        }
    }
    if (open)
        lines.push_back(line);
    return lines;
}
