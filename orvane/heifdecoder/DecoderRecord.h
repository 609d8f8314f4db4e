#pragma once

#include "DecoderProtocol.h"

#include <cstddef>

// Writes one record of the answer pipe in one write (async-signal-safe: a fault handler calls it).
namespace DecoderRecord {

// The text is cut at DecoderProtocol::maxTextBytes. False when the pipe took less than all of it.
bool write(int fd, DecoderProtocol::Record record, const char *text = nullptr, size_t textBytes = 0);

} // namespace DecoderRecord
