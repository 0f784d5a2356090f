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

} // namespace wire
