#pragma once

#include <string>

// What a decoding child may not do, enforced by the kernel (seccomp, through libseccomp): open a
// socket, open a file for writing or make, remove, rename or change one, start a program, start
// a process (threads only), or reach another process (signals, tracing, its memory). Every other
// call works as before, so a codec that needs something unforeseen still decodes; a denied call
// fails with EPERM. Entered once, single-threaded, after the process has everything it needs and
// before it reads a picture; it cannot be left.
namespace DecoderSandbox {

// Whether the filter is in place; `error` says why not.
bool enter(std::string *error = nullptr);

} // namespace DecoderSandbox
