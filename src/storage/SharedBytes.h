#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace linkbar::storage {

// Hands out parts of one byte array without copying them: each part shares the whole's bytes,
// which stay alive for as long as anything holds them. A change to a part copies it first, as for
// any shared byte array. References to the bytes are taken many at a time; those not handed out
// are given back when this goes. The whole must outlive it. Where the whole has no bytes of its
// own (raw data), each part is a copy.
class SharedBytes
{
public:
    explicit SharedBytes(const QByteArray& whole)
        : m_header(const_cast<QByteArray&>(whole).data_ptr().d_ptr())
    {
    }
    ~SharedBytes()
    {
        if (m_spare > 0)
            m_header->ref_.fetchAndAddOrdered(-m_spare);
    }
    SharedBytes(const SharedBytes&) = delete;
    SharedBytes& operator=(const SharedBytes&) = delete;

    QByteArray part(QByteArrayView bytes)
    {
        if (m_header == nullptr || bytes.isEmpty())
            return QByteArray(bytes.data(), bytes.size());
        if (m_spare == 0) {
            m_header->ref_.fetchAndAddOrdered(kBatch);
            m_spare = kBatch;
        }
        --m_spare;
        return QByteArray(
            QByteArray::DataPointer(m_header, const_cast<char*>(bytes.data()), bytes.size()));
    }

private:
    static constexpr int kBatch = 4096;

    QTypedArrayData<char>* m_header;
    int m_spare = 0;
};

} // namespace linkbar::storage
