#pragma once

#include "BuildIdentity.h"
#include "Result.h"

#include <QString>

// Asks an update file which release it is: runs it with `--version` and reads the one line it
// prints. Only a file whose signature was verified may be run this way: what it answers is then
// covered by the signature, unlike the build and version the feed announces.
// The program runs without a display (display, Wayland and session-bus variables removed, the
// offscreen platform chosen) and is ended, with everything it started, when it has not answered
// within `timeoutMs`; nothing it starts outlives the question (ContainedProcess). A non-zero exit,
// a crash or more than a few kilobytes of output count as no answer. Blocks the calling thread;
// safe on any thread.
namespace UpdateVersionProbe {

inline constexpr int defaultTimeoutMs = 20'000;

Result<BuildIdentity> probe(const QString &executable, int timeoutMs = defaultTimeoutMs);

} // namespace UpdateVersionProbe
