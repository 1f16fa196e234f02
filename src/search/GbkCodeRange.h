#pragma once

namespace linkbar::search {

// The double-byte codes of GBK: a lead byte 0x81-0xFE and a trail byte 0x40-0xFE. The reading
// table has one row per such code, written by the generator and read by the program in this order.
constexpr int kLeadFirst = 0x81;
constexpr int kLeadLast = 0xFE;
constexpr int kTrailFirst = 0x40;
constexpr int kTrailLast = 0xFE;
constexpr int kTrails = kTrailLast - kTrailFirst + 1;

} // namespace linkbar::search
