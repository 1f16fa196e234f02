#pragma once

#include "model/Status.h"

#include <QByteArray>
#include <cstddef>
#include <vector>

namespace linkbar {

// The address book's list of lines, one per node in pre-order: every change the book makes to it
// goes through here, so that the rules for a position outside the list live in one place. A line
// may be inserted at any position up to the end ("Unable to insert a line" beyond it); a line to
// read must be there ("List index out of bounds (n)"); a removal simply stops at the end.
// Only the address book holds one.
class AddressLines
{
public:
    const std::vector<QByteArray>& all() const { return m_lines; }
    std::size_t size() const { return m_lines.size(); }
    bool has(int position) const { return position >= 0 && std::size_t(position) < size(); }
    // The line at a position that has() one.
    const QByteArray& at(int position) const;

    // Puts texts in before the line at `position` (at the end when it equals size()).
    [[nodiscard]] Status insert(int position, const QByteArray& text);
    [[nodiscard]] Status insert(int position, std::vector<QByteArray> texts);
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

    void assign(std::vector<QByteArray> lines);

    // "List index out of bounds (n)"
    static Status outOfBounds(int n);

private:
    static Status cannotInsert();
    bool canInsertAt(int position) const
    {
        return position >= 0 && std::size_t(position) <= size();
    }

    std::vector<QByteArray> m_lines;
};

} // namespace linkbar
