#pragma once

#include "DecoderWorker.h"

// What the decoder process does with a picture: maps the input and the pixel memory, decodes
// and scales into it (HeifPictureDecoder), and says what came of it.
namespace DecodeJob {

DecoderWorker::Answer run(const DecoderProtocol::Request &request, const int descriptors[DecoderProtocol::DescriptorCount]);

} // namespace DecodeJob
