#pragma once

#include "DecoderProtocol.h"

#include <cstdint>
#include <string>

// A decoder process: forked for the program by the fork server (DecoderForkServer) with its socket
// as descriptor 3, it decodes one picture, under the limits the program set on it from outside just
// before (address space, CPU time, tasks: the sandbox keeps it from raising them), and ends with
// its answer, so that nothing of one picture (nor a decoder taken over by it) ever meets the next.
// Started before a picture needs it, it waits for its picture at most `idleMs`. It ends with the
// program that started it.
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
    // The program that started it ("--parent PID"); 0: not said.
    int parent = 0;
    // The processors it runs on, at most: its codecs' threads (and their memory) follow them.
    int processors = 8;
};

// Whether `fd` is the socket the program starts the process with.
bool isControlSocket(int fd);

// Settings from the command line ("--idle-ms N", "--parent PID"); the defaults otherwise.
Settings settingsFrom(int argc, char **argv);

// Serves one picture on `socket` (or none, when the program goes or none comes in time); the
// process's exit status.
int serve(int socket, Job job, RefusalProbe refused, const Settings &settings);

} // namespace DecoderWorker
