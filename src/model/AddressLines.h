#pragma once

#include "model/Status.h"

#include <QByteArray>
#include <QByteArrayView>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

namespace linkbar {

// The address book's list of lines, one per node in pre-order: every change the book makes to it
// goes through here, so that the rules for a position outside the list live in one place. A line
// may be inserted at any position up to the end ("Unable to insert a line" beyond it); a line to
// read must be there ("List index out of bounds (n)"); a removal simply stops at the end.
// Only the address book changes one; a copy (for a save in the background) is cheap.
//
// A large book is mostly lines read from its address file, so the list keeps that file's bytes
// whole and each such line is 8 bytes: where it starts in them and how long it is. A line that
// did not come from the file (typed, dropped, imported) is a byte array of its own. Reading a line
// hands out a byte array that shares the file's bytes, as SharedBytes does in storage: it does not
// end in a NUL (see Node::text()) and keeps the bytes alive for as long as it is held. Nothing is
// ever written into the file's bytes; a change to a line handed out copies it first.
class AddressLines
{
public:
    AddressLines() = default;
    ~AddressLines() { clear(); }
    AddressLines(const AddressLines& other);
    AddressLines& operator=(const AddressLines& other);
    AddressLines(AddressLines&& other) noexcept;
    AddressLines& operator=(AddressLines&& other) noexcept;

    std::size_t size() const { return m_refs.size(); }
    bool empty() const { return m_refs.empty(); }
    bool has(int position) const { return position >= 0 && std::size_t(position) < size(); }
    // The line at a position that has() one.
    QByteArray at(int position) const;
    QByteArray operator[](std::size_t i) const { return line(m_refs[i]); }
    // The line's bytes, valid until the list changes; costs no reference count.
    QByteArrayView view(std::size_t i) const;

    class const_iterator
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = QByteArray;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = QByteArray;

        const_iterator() = default;
        const_iterator(const AddressLines* list, std::size_t i) : m_list(list), m_i(i) {}
        QByteArray operator*() const { return (*m_list)[m_i]; }
        QByteArray operator[](difference_type n) const { return (*m_list)[m_i + std::size_t(n)]; }
        const_iterator& operator++() { return ++m_i, *this; }
        const_iterator operator++(int) { return {m_list, m_i++}; }
        const_iterator& operator--() { return --m_i, *this; }
        const_iterator operator--(int) { return {m_list, m_i--}; }
        const_iterator& operator+=(difference_type n) { return m_i += std::size_t(n), *this; }
        const_iterator& operator-=(difference_type n) { return m_i -= std::size_t(n), *this; }
        const_iterator operator+(difference_type n) const { return {m_list, m_i + std::size_t(n)}; }
        const_iterator operator-(difference_type n) const { return {m_list, m_i - std::size_t(n)}; }
        difference_type operator-(const_iterator o) const { return difference_type(m_i - o.m_i); }
        bool operator==(const_iterator o) const { return m_i == o.m_i; }
        bool operator!=(const_iterator o) const { return m_i != o.m_i; }
        bool operator<(const_iterator o) const { return m_i < o.m_i; }
        bool operator>(const_iterator o) const { return m_i > o.m_i; }
        bool operator<=(const_iterator o) const { return m_i <= o.m_i; }
        bool operator>=(const_iterator o) const { return m_i >= o.m_i; }

    private:
        const AddressLines* m_list = nullptr;
        std::size_t m_i = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    std::vector<QByteArray> toVector() const { return {begin(), end()}; }
    friend bool operator==(const AddressLines& a, const AddressLines& b);
    friend bool operator==(const AddressLines& a, const std::vector<QByteArray>& b);

    // Puts texts in before the line at `position` (at the end when it equals size()).
    [[nodiscard]] Status insert(int position, const QByteArray& text);
    [[nodiscard]] Status insert(int position, const std::vector<QByteArray>& texts);
    // Replacing is removing and inserting at the same place: at the end it appends.
    [[nodiscard]] Status replace(int position, const QByteArray& text);
    // Removes up to `count` lines from `position`; those past the end are not there to remove.
    void remove(int position, int count);
    // The same, handing back the lines removed.
    std::vector<QByteArray> take(int position, int count);
    // Moves the `count` lines at `from` so that they start at `to`, counted in the list without
    // them. Both blocks must lie inside the list (holds()).
    void moveBlock(int from, int count, int to);
    // Whether the list reaches at least as far as `end` (one past a last line).
    bool holds(std::size_t end) const { return end <= size(); }

    void assign(const std::vector<QByteArray>& lines);

    // Reading a file: the lines go, the file's bytes are kept (a copy of them when `file` does
    // not own its bytes), and lines are appended as views into file() in order.
    void startFile(const QByteArray& file, std::size_t lineCount);
    const QByteArray& file() const { return m_file; }
    void append(QByteArrayView line) { m_refs.push_back(fileRef(line)); }

    // "List index out of bounds (n)"
    static Status outOfBounds(int n);

private:
    // Low bit set: a line in the file's bytes, its offset in bits 1-32 and its size above.
    // Otherwise a QByteArray of its own, made with new.
    using Ref = std::uint64_t;
    static_assert(sizeof(void*) <= sizeof(Ref), "a line of its own fits a Ref");
    static bool inFile(Ref r) { return (r & 1u) != 0; }
    static QByteArray* own(Ref r)
    {
        QByteArray* line = nullptr;
        std::memcpy(&line, &r, sizeof(void*));
        return line;
    }
    static Ref owned(QByteArray* line)
    {
        Ref r = 0;
        std::memcpy(&r, &line, sizeof(void*));
        return r;
    }
    Ref fileRef(QByteArrayView bytes) const; // bytes inside the file's
    Ref refFor(const QByteArray& text) const;
    QByteArray line(Ref r) const;
    void drop(std::size_t from, std::size_t to);
    void clear();

    static Status cannotInsert();
    bool canInsertAt(int position) const
    {
        return position >= 0 && std::size_t(position) <= size();
    }

    QByteArray m_file;
    std::vector<Ref> m_refs;
};

} // namespace linkbar
