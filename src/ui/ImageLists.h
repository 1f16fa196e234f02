#pragma once

#include <QList>
#include <QPixmap>

namespace linkbar::ui {

// The side bar's pictures, 16 × 16 each, drawn by the program itself.
class ImageLists
{
public:
    // The tree's pictures: 0 category, 1 entry, 2 selected entry.
    static QList<QPixmap> treeImages();
    // The tool bar's pictures: 0 add entry, 1 add category, 2 delete, 3 help and about,
    // 4 window size, 5 exit.
    static QList<QPixmap> toolImages();

    static constexpr int kSize = 16;
};

} // namespace linkbar::ui
