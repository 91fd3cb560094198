#pragma once

#include <algorithm>
#include <exception>
#include <functional>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

// The threads a large piece of work may be split over: the cores this
// process may run on (a program pinned to two cores gains nothing from
// eight threads), at most eight.
inline int ParallelPartsAvailable() {
#if defined(__linux__)
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        return std::clamp(CPU_COUNT(&allowed), 1, 8);
#endif
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
}

// Runs part(0) .. part(parts - 1) at once, part 0 in the calling thread (so
// that it may report progress) and the others in threads of their own, and
// returns when all have ended. An exception from any part is passed on to
// the caller once all have ended.
inline void RunInParts(int parts, const std::function<void(int)>& part) {
    std::vector<std::exception_ptr> failures(static_cast<std::size_t>(std::max(parts, 1)));
    const auto guarded = [&](int p) {
        try {
            part(p);
        } catch (...) {
            failures[static_cast<std::size_t>(p)] = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    for (int p = 1; p < parts; ++p)
        helpers.emplace_back(guarded, p);
    guarded(0);
    for (std::thread& t : helpers)
        t.join();
    for (const std::exception_ptr& failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
}
