#pragma once

#include <QByteArray>

namespace testsupport {

// A large book as the bytes of its two data files: categories "类别1", "类别2", … each holding
// entries "网站c-1", "网站c-2", … whose addresses are "http://example.org/c/e".
struct LargeBook
{
    LargeBook(int categories, int entriesPerCategory);
    QByteArray treeFile;
    QByteArray addressFile;
};

} // namespace testsupport
