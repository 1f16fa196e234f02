#pragma once

#include <QImage>
#include <QRect>

namespace testsupport {

// Rows of `area` in the picture that hold text (dark pixels): the height of the letters, in the
// picture's pixels.
inline int inkHeight(const QImage& image, const QRect& area)
{
    int first = -1;
    int last = -1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qGray(image.pixel(x, y)) < 80) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
        }
    }
    return first < 0 ? 0 : last - first + 1;
}

} // namespace testsupport
