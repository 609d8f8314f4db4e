#pragma once

#include <QtGlobal>

#include <functional>

// The program's own timer for the decoder processes it keeps, asked from any thread: `fn` runs
// after `ms` on the shared Scheduler (on the GUI thread, so on fake time in tests). Without an
// application there is no such timer, and `fn` never runs.
namespace HeifDecoderTimer {

void after(qint64 ms, std::function<void()> fn);

} // namespace HeifDecoderTimer
