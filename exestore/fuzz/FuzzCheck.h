// SPDX-License-Identifier: MIT
#pragma once
// A broken invariant in a fuzz target: report it and abort, so that the fuzzer
// (or the replay under the sanitizers) records the input.

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);                         \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)
