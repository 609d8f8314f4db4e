#pragma once

#include "DecoderProtocol.h"

#include <sys/types.h>

// One picture's process, forked by the decoder process: it keeps only its three descriptors,
// sets its limits (address space, CPU time, a wall-clock deadline, no core dump, no file
// growth), dies with the decoder process, enters the sandbox and then runs the job. What it was
// refused or died of is written to its answer pipe.
namespace DecoderChild {

// The work on one picture: reads descriptors[Input], writes descriptors[Pixels] and one record
// to descriptors[Report].
using Job = void (*)(const DecoderProtocol::Request &request, const int descriptors[DecoderProtocol::DescriptorCount]);

// Whether the process was refused memory (null: never known).
using RefusalProbe = bool (*)();

// Runs in the forked child; never returns.
[[noreturn]] void run(const DecoderProtocol::Request &request, const int descriptors[DecoderProtocol::DescriptorCount],
                      pid_t server, Job job, RefusalProbe refused);

} // namespace DecoderChild
