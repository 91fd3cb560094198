#pragma once

#include <cstdint>

// Milliseconds since the system started, cut to 32 bits so that it wraps
// after about 49.7 days as the tick counts written into the debug log do.
// Time spent suspended counts where the system can tell.
std::uint32_t tickCount32();

// Milliseconds of a clock that never goes back, for deadlines and waits.
std::int64_t nowMs();
