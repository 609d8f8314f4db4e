#pragma once

// Whether this process was ever refused memory. The decoder's child runs under an address-space
// ceiling: when a decode fails or the child dies after an allocation was refused, the ceiling
// stopped it, whatever the library made of the refusal (an error, a crash, an abort).
//
// The executable defines the C allocation functions (AllocationWatch.cpp) so that every refusal,
// in libheif or in any codec, is seen; they hand the work to glibc's own allocator.
namespace AllocationWatch {

bool refused(); // async-signal-safe
void noteRefused();

} // namespace AllocationWatch
