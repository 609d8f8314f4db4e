#pragma once

#include "DecoderProtocol.h"

#include <cstddef>

// Sends one record as one message (async-signal-safe: a fault handler calls it).
namespace DecoderRecord {

// The text is cut at DecoderProtocol::maxTextBytes. False when it was not sent whole.
bool write(int fd, DecoderProtocol::Record record, const char *text = nullptr, size_t textBytes = 0);

} // namespace DecoderRecord
