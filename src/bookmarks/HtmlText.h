#pragma once

#include <QString>
#include <QStringView>

namespace linkbar::bookmarks {

// Pieces of HTML as bookmark files and dragged fragments hold them, read in one pass each.

// The text with its character references (&amp;, &lt;, &#20013;, &#x6587;, ...) resolved; a '&'
// that starts none stays as it is.
QString resolveReferences(QStringView text);

// The text of the first anchor (<a ...>text</a>) of an HTML fragment, with the tags inside left
// out, references resolved and blanks made single spaces; "" without an anchor. At most
// `longest` characters of text are gathered.
QString anchorText(QStringView html, qsizetype longest);

} // namespace linkbar::bookmarks
