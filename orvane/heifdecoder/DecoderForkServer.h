#pragma once

#include "DecoderWorker.h"

// The process the program starts (orvane-heif-decoder, its socket descriptor 3): it loads the
// codecs once, reads no picture ever, and forks a decoder process (DecoderWorker) for each one the
// program asks for, so that a fresh process for every picture costs a fork, not a start. Each
// decoder is forked as a child of the program's (CLONE_PARENT), not of the server's: the program
// waits for it, limits it and ends it as a process it started itself, and it dies with the
// program. The server ends when the program closes its socket or ends.
namespace DecoderForkServer {

// Serves the program on `socket` (descriptor 3); the process's exit status. `job` and the rest
// are what each decoder serves its picture with.
int serve(int socket, DecoderWorker::Job job, DecoderWorker::RefusalProbe refused, const DecoderWorker::Settings &settings);

} // namespace DecoderForkServer
