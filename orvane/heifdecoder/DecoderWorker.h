#pragma once

#include "DecoderProtocol.h"

#include <cstdint>
#include <string>

// A decoder process: started by the program with its socket as descriptor 3, it decodes the
// pictures the program sends, one after another, each under the limits the program set on it
// from outside just before (address space and CPU time: the sandbox keeps it from raising them).
// It keeps its memory between pictures, so that the next picture does not pay again for every
// page it touches, but not for ever: it ends after any picture it could not decode (its state is
// not trusted after that), once it holds more than `retainBytes` beyond what it started with,
// after `idleMs` without a picture, and when the program closes the socket.
namespace DecoderWorker {

struct Answer
{
    DecoderProtocol::Record record;
    std::string text;
};

// The work on one picture: reads descriptors[Input], writes descriptors[Pixels].
using Job = Answer (*)(const DecoderProtocol::Request &request, const int descriptors[DecoderProtocol::DescriptorCount]);

// Whether the process was ever refused memory (null: never known).
using RefusalProbe = bool (*)();

struct Settings
{
    // Long enough to carry an import or a scrolled page from one picture to the next.
    int idleMs = DecoderProtocol::idleMs;
    // What a photo of 12 to 24 megapixels leaves on the heap; a larger picture's memory goes
    // back with its process.
    uint64_t retainBytes = DecoderProtocol::retainBytes;
    // The processors it runs on, at most: its codecs' threads (and their memory) follow them.
    int processors = 8;
};

// Whether `fd` is the socket the program starts the process with.
bool isControlSocket(int fd);

// Settings from the command line ("--idle-ms N"); the defaults otherwise.
Settings settingsFrom(int argc, char **argv);

// Serves pictures on `socket` until one of the ends above; the process's exit status.
int serve(int socket, Job job, RefusalProbe refused, const Settings &settings);

} // namespace DecoderWorker
