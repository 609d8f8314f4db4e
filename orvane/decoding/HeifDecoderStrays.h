#pragma once

#include <sys/types.h>

// Decoder processes that a fork server forked and nothing took on. A decoder is a child of this
// program's from its fork (HeifDecoderForkServer), but the program learns its pid only from the
// server's answer: a server ended before it answered (stopped, hung, or its answer too late)
// leaves its last decoder unnamed. That decoder ends by itself once its socket is closed, and
// would then stay a zombie until the program ends.
namespace HeifDecoderStrays {

// Kills and reaps every child of this program in the session that the fork server `server` leads
// (its decoders are forked into it) that no HeifDecoderProcess holds; how many. `server` has
// ended and is not reaped yet, so that its pid, and with it the session's id, names no other
// process meanwhile. Nothing else is in that session, and a decoder makes no process, so that
// no other child of the program is ever waited for here.
int end(pid_t server);

} // namespace HeifDecoderStrays
