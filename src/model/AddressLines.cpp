/*
 * Keeps a list of byte lines as 64-bit references, each either a range inside one kept file buffer
 * or a heap QByteArray that the list owns. Text comes in through refFor() or fileRef(), which
 * choose the form, and goes out through line() or view(), which undo it. Offsets count from the
 * start of m_file, so references and buffer must change together. Removal goes through drop(),
 * which frees owned lines, while moveBlock() just reorders references. insert() and replace()
 * check the position first and leave the list unchanged when it fails.
 */
#include "model/AddressLines.h"

#include <QtGlobal>
#include <algorithm>
#include <utility>

// A line handed out shares the file's bytes through Qt's array-data internals, as
// storage/SharedBytes.h does (and checked against the same Qt versions there): the header's
// reference count QArrayData::ref_ and the QArrayDataPointer(header, data, size) constructor.
static_assert(QT_VERSION >= QT_VERSION_CHECK(6, 4, 0) && QT_VERSION < QT_VERSION_CHECK(6, 5, 0),
              "AddressLines relies on Qt's array-data internals as Qt 6.4 has them");

namespace linkbar {

namespace {

// 32 bits of offset, 31 of size and the tag in bit 0 fill a Ref exactly. kMaxOffset is also the
// mask that strips the size when a reference is read.
constexpr std::uint64_t kMaxOffset = 0xFFFFFFFFu;
constexpr std::uint64_t kMaxSize = 0x7FFFFFFFu;

} // namespace

AddressLines::AddressLines(const AddressLines& other) : m_file(other.m_file)
{
    m_refs.reserve(other.m_refs.size());
    // File references stay valid as they are because both lists share the same file bytes. An
    // owned line needs a new QByteArray, or both lists would delete the same one.
    for (Ref r : other.m_refs)
        m_refs.push_back(inFile(r) ? r : owned(new QByteArray(*own(r))));
}

AddressLines& AddressLines::operator=(const AddressLines& other)
{
    if (this != &other) {
        AddressLines copy(other);
        *this = std::move(copy);
    }
    return *this;
}

AddressLines::AddressLines(AddressLines&& other) noexcept
    : m_file(std::move(other.m_file)), m_refs(std::move(other.m_refs))
{
    // The destructor deletes owned lines through m_refs, so the source must not keep references to
    // lines that now belong here.
    other.m_refs.clear();
}

AddressLines& AddressLines::operator=(AddressLines&& other) noexcept
{
    if (this != &other) {
        clear();
        m_file = std::move(other.m_file);
        m_refs = std::move(other.m_refs);
        other.m_refs.clear();
    }
    return *this;
}

// Works on the half-open range [from, to); callers must pass from <= to <= size(). Erasing a Ref
// frees nothing by itself, hence the deletes first.
void AddressLines::drop(std::size_t from, std::size_t to)
{
    for (std::size_t i = from; i < to; ++i) {
        if (!inFile(m_refs[i]))
            delete own(m_refs[i]);
    }
    m_refs.erase(m_refs.begin() + std::ptrdiff_t(from), m_refs.begin() + std::ptrdiff_t(to));
}

// m_file stays as it is: assign() makes references into it before this call and stores them
// afterwards.
void AddressLines::clear()
{
    drop(0, m_refs.size());
}

AddressLines::Ref AddressLines::fileRef(QByteArrayView bytes) const
{
    const auto offset = std::uint64_t(bytes.data() - m_file.constData());
    Q_ASSERT(bytes.isEmpty() ||
             offset + std::uint64_t(bytes.size()) <= std::uint64_t(m_file.size()));
    // An empty view may point anywhere, so its offset is never used; the reference is just the
    // tag, with offset and size 0.
    if (bytes.isEmpty())
        return 1;
    if (offset > kMaxOffset || std::uint64_t(bytes.size()) > kMaxSize)
        return owned(new QByteArray(bytes.data(), bytes.size()));
    // Five bytes at offset 10 become (5 << 33) | 20 | 1.
    return (std::uint64_t(bytes.size()) << 33) | (offset << 1) | 1u;
}

AddressLines::Ref AddressLines::refFor(const QByteArray& text) const
{
    // A line taken out and put back (an undo) is still the file's bytes: it goes back to 8 bytes.
    const auto at = quintptr(text.constData());
    const auto begin = quintptr(m_file.constData());
    if (!text.isEmpty() && !m_file.isEmpty() && at >= begin &&
        at + quintptr(text.size()) <= begin + quintptr(m_file.size()))
        return fileRef(text);
    if (text.isEmpty())
        return 1;
    return owned(new QByteArray(text));
}

QByteArray AddressLines::line(Ref r) const
{
    if (!inFile(r))
        return *own(r);
    const auto size = qsizetype(r >> 33);
    if (size == 0)
        return QByteArray("", 0);
    const char* data = m_file.constData() + qsizetype((r >> 1) & kMaxOffset);
    QTypedArrayData<char>* header = const_cast<QByteArray&>(m_file).data_ptr().d_ptr();
    // The DataPointer constructor adopts a reference without adding one, and the returned array
    // releases it when destroyed. Without this the file's bytes could be freed while m_file still
    // uses them.
    header->ref_.ref();
    return QByteArray(QByteArray::DataPointer(header, const_cast<char*>(data), size));
}

QByteArrayView AddressLines::view(std::size_t i) const
{
    const Ref r = m_refs[i];
    if (!inFile(r))
        return QByteArrayView(*own(r));
    return QByteArrayView(m_file.constData() + qsizetype((r >> 1) & kMaxOffset),
                          qsizetype(r >> 33));
}

QByteArray AddressLines::at(int position) const
{
    Q_ASSERT(has(position));
    return line(m_refs[std::size_t(position)]);
}

bool operator==(const AddressLines& a, const AddressLines& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Bytes are compared, not references, since equal lines may be a file range in one list
        // and owned in the other.
        if (a.view(i) != b.view(i))
            return false;
    }
    return true;
}

bool operator==(const AddressLines& a, const std::vector<QByteArray>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a.view(i) != QByteArrayView(b[i]))
            return false;
    }
    return true;
}

Status AddressLines::insert(int position, const QByteArray& text)
{
    if (!canInsertAt(position))
        return cannotInsert();
    m_refs.insert(m_refs.begin() + position, refFor(text));
    return Status::success();
}

Status AddressLines::insert(int position, const std::vector<QByteArray>& texts)
{
    if (!canInsertAt(position))
        return cannotInsert();
    // Building the references first lets the tail shift once for the whole batch.
    std::vector<Ref> refs;
    refs.reserve(texts.size());
    for (const QByteArray& text : texts)
        refs.push_back(refFor(text));
    m_refs.insert(m_refs.begin() + position, refs.begin(), refs.end());
    return Status::success();
}

Status AddressLines::replace(int position, const QByteArray& text)
{
    if (!canInsertAt(position))
        return cannotInsert();
    const Ref r = refFor(text);
    if (std::size_t(position) == size()) {
        m_refs.push_back(r);
    } else {
        Ref& old = m_refs[std::size_t(position)];
        if (!inFile(old))
            delete own(old);
        old = r;
    }
    return Status::success();
}

void AddressLines::remove(int position, int count)
{
    Q_ASSERT(position >= 0 && count >= 0);
    // Past the end, the clamped range would run backwards: position 7 in a list of 5 would give
    // drop(7, 5).
    if (std::size_t(position) >= size())
        return;
    drop(std::size_t(position), std::min(size(), std::size_t(position) + std::size_t(count)));
}

std::vector<QByteArray> AddressLines::take(int position, int count)
{
    Q_ASSERT(position >= 0 && count >= 0);
    if (std::size_t(position) >= size())
        return {};
    const std::size_t first = std::size_t(position);
    const std::size_t last = std::min(size(), first + std::size_t(count));
    std::vector<QByteArray> taken;
    taken.reserve(last - first);
    // Copies are made before drop() deletes the owned lines.
    for (std::size_t i = first; i < last; ++i)
        taken.push_back(line(m_refs[i]));
    drop(first, last);
    return taken;
}

void AddressLines::moveBlock(int from, int count, int to)
{
    Q_ASSERT(from >= 0 && to >= 0 && count >= 0);
    Q_ASSERT(holds(std::size_t(std::max(from, to)) + std::size_t(count)));
    auto refs = m_refs.begin();
    // In A B C D E, moving two lines from 3 to 1 rotates D E in front of B C, giving A D E B C.
    if (to < from)
        std::rotate(refs + to, refs + from, refs + from + count);
    else
        std::rotate(refs + from, refs + from + count, refs + to + count);
}

void AddressLines::assign(const std::vector<QByteArray>& lines)
{
    // The new lines may be the old ones, so they are made before the old ones go.
    std::vector<Ref> refs;
    refs.reserve(lines.size());
    for (const QByteArray& text : lines)
        refs.push_back(refFor(text));
    clear();
    m_refs = std::move(refs);
}

void AddressLines::startFile(const QByteArray& file, std::size_t lineCount)
{
    // Old references hold offsets into the old file, so they must go before m_file changes.
    clear();
    m_refs.shrink_to_fit();
    // Bytes the array does not own (raw data) could change or go under the lines: they are copied.
    const bool owned = const_cast<QByteArray&>(file).data_ptr().d_ptr() != nullptr;
    // When the bytes are copied they sit at a new address, so lines to append must be cut from
    // file(), not from the argument.
    m_file = owned ? file : QByteArray(file.constData(), file.size());
    // Room for what the start adds at once (the Favorites category goes in at the front): a full
    // list that grows is copied whole into a block twice its size, a fault for each new page.
    m_refs.reserve(lineCount + lineCount / 16 + 64);
}

Status AddressLines::outOfBounds(int n)
{
    return Status::failure(QStringLiteral("List index out of bounds (%1)").arg(n));
}

Status AddressLines::cannotInsert()
{
    return Status::failure(QStringLiteral("Unable to insert a line"));
}

} // namespace linkbar
