#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

// The parts are made from Qt's array-data internals: QByteArray::data_ptr(), the header's
// reference count QArrayData::ref_, and the QArrayDataPointer(header, data, size) constructor that
// points into another array's bytes. They were checked against Qt 6.4; check them again in the
// Qt headers before widening this range.
static_assert(QT_VERSION >= QT_VERSION_CHECK(6, 4, 0) && QT_VERSION < QT_VERSION_CHECK(6, 5, 0),
              "SharedBytes relies on Qt's array-data internals as Qt 6.4 has them");

namespace linkbar::storage {

// Hands out parts of one byte array without copying them: each part shares the whole's bytes,
// which stay alive for as long as anything holds them. A change to a part copies it first, as for
// any shared byte array. References to the bytes are taken many at a time; those not handed out
// are given back when this goes. The whole must outlive it. Where the whole has no bytes of its
// own (raw data), each part is a copy.
//
// A part does not end in a NUL: the byte after it is the whole's next byte (see Node::text()).
class SharedBytes
{
public:
    explicit SharedBytes(const QByteArray& whole)
        : m_header(const_cast<QByteArray&>(whole).data_ptr().d_ptr()), m_begin(whole.constData()),
          m_end(whole.constData() + whole.size())
    {
    }
    ~SharedBytes()
    {
        if (m_spare > 0)
            m_header->ref_.fetchAndAddOrdered(-m_spare);
    }
    SharedBytes(const SharedBytes&) = delete;
    SharedBytes& operator=(const SharedBytes&) = delete;

    // `bytes` must lie inside the whole.
    QByteArray part(QByteArrayView bytes)
    {
        Q_ASSERT(bytes.isEmpty() || (quintptr(bytes.data()) >= quintptr(m_begin) &&
                                     quintptr(bytes.data() + bytes.size()) <= quintptr(m_end)));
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
    const char* m_begin; // the whole's bytes
    const char* m_end;
    int m_spare = 0;
};

} // namespace linkbar::storage
