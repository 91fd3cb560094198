#pragma once

#include <QtGlobal>

// Milliseconds from a monotonic clock, wrapping at 32 bits like the system
// tick count that log lines and time-outs are measured in.
quint32 TickCount();
