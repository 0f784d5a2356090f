#pragma once
// Reading a received packet's cell as text without a QVariant between: most cells a form reads
// are texts, and a list of many rows reads each of them once.
#include "Packet.h"

namespace wire {

// A text cell into `out` (decoded from its UTF-8), a null cell as an empty text: true. Any other
// cell (a number, bytes, a flag) is left to PacketData::cell: false, `out` unchanged. Throws
// ProtocolError as cell() does on a malformed cell.
// With `like` given, a text equal to it is given as `like` itself (shared, nothing decoded or
// made): a column whose value repeats from row to row costs no new text per cell.
bool cellText(const PacketData& data, size_t i, QString& out, const QString* like = nullptr);

// A number cell as PacketData::cell reads it, without a QVariant between: an integer (whole, and
// `real` the same value as a double) or a float. Any other cell: false, left to cell().
struct CellNumber
{
    bool whole = false;
    qint64 integer = 0;
    double real = 0;
};
bool cellNumber(const PacketData& data, size_t i, CellNumber& out);

} // namespace wire
