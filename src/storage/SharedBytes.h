#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace linkbar::storage {

// A byte array holding `part` of `whole` without copying it: it shares whole's bytes, which stay
// alive for as long as either holds them. A change to the part copies it first, as for any
// shared byte array. Where whole has no bytes of its own (raw data), the part is copied.
inline QByteArray sharedPart(const QByteArray& whole, QByteArrayView part)
{
    QByteArray::DataPointer& d = const_cast<QByteArray&>(whole).data_ptr();
    auto* header = d.d_ptr();
    if (header == nullptr || part.isEmpty())
        return QByteArray(part.data(), part.size());
    header->ref();
    return QByteArray(QByteArray::DataPointer(header, const_cast<char*>(part.data()), part.size()));
}

} // namespace linkbar::storage
