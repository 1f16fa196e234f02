#pragma once

#include <QString>
#include <optional>

class QMimeData;

namespace linkbar::ui {

// The link a drag from a browser or another program carries: text/x-moz-url (address and
// title), text/uri-list, or a plain text of one line; the title may also come from the anchor
// of an HTML fragment. Whether the address is one to keep is the link rule's matter.
struct DroppedLink
{
    // A drag carrying more than this in the formats read here is no link.
    static constexpr qsizetype kLargest = qsizetype{64} * 1024;

    QString url;
    QString title; // "" when the drag carries none

    static std::optional<DroppedLink> from(const QMimeData* data);
};

} // namespace linkbar::ui
