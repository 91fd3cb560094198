/*
 * Counts on the steady clock, which setting the system time does not move.
 */
#include "platform/Ticks.h"

#include <chrono>

quint32 TickCount() {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    return static_cast<quint32>(ms);
}
