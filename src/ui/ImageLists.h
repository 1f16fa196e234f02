#pragma once

#include <QIcon>
#include <QList>

namespace linkbar::ui {

// The side bar's pictures, 16 × 16 pixels each, drawn by the program itself for the screen they
// are shown on (32 × 32 screen pixels at 200 %).
class ImageLists
{
public:
    // The tree's pictures: 0 category, 1 entry, 2 selected entry.
    static QList<QIcon> treeImages();
    // The tool bar's pictures: 0 add entry, 1 add category, 2 delete, 3 help and about,
    // 4 window size, 5 exit.
    static QList<QIcon> toolImages();

    static constexpr int kSize = 16;
};

} // namespace linkbar::ui
