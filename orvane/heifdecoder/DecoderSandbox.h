#pragma once

#include <string>

// What a decoding process may do once it holds everything it needs: the calls its decoding
// really makes, and nothing else. Two layers, both enforced by the kernel and both kept for the
// rest of the process's life:
// - Landlock, where the kernel has it: no file can be opened, made or changed by its path, and
//   (from ABI 6) no signal or abstract socket reaches a process outside the sandbox.
// - A seccomp filter that refuses every call it does not list (libseccomp). Calls that can reach
//   outside the process are allowed only with harmless arguments: threads but no process, signals
//   to itself, fcntl without signal ownership, limits read but not set; no file is opened, no
//   socket, shared memory segment, message queue or key made, no ioctl.
// A refused call is not executed: it fails with EPERM and its number is kept (refusedCall()), so
// that a codec that has come to need a new call is one clear error, not silence.
//
// Entered once, single-threaded, after the process loaded its libraries and opened what it keeps
// (its socket, its /proc/self/statm) and before it reads a picture.
namespace DecoderSandbox {

// Whether both layers the kernel offers are in place; `error` says why not.
bool enter(std::string *error = nullptr);

// The first call refused since the last time asked (its number), or -1; asking clears it.
int takeRefusedCall();

// "the decoder was refused system call N (name)", for the report of a refused call.
std::string describeRefusal(int call);

} // namespace DecoderSandbox
