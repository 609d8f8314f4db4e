#pragma once

#include "DecoderProtocol.h"

// What the decoder's child does with a picture: maps the input and the pixel memory, decodes and
// scales into it (HeifPictureDecoder), and says what came of it on the answer pipe.
namespace DecodeJob {

void run(const DecoderProtocol::Request &request, const int descriptors[DecoderProtocol::DescriptorCount]);

} // namespace DecodeJob
