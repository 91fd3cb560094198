#pragma once

#include <cstdlib>

// A property that must hold for every input: libFuzzer reports the abort
// with the input that broke it, and a replayed corpus fails its test.
inline void check(bool ok) {
    if (!ok)
        std::abort();
}
