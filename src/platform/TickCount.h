#pragma once

#include <cstdint>

// Milliseconds since the system started, cut to 32 bits so that it wraps
// after about 49.7 days as the tick counts written into the debug log do.
// Time spent suspended counts where the system can tell.
std::uint32_t tickCount32();
