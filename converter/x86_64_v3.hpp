// Code for x86-64 processors of about 2013 and later (AVX2, BMI, BMI2, POPCNT), compiled
// per function and run only where have_x86_64_v3() says so. ZORBEL_BASELINE_ONLY leaves it
// out, for a test build that runs the baseline code on this processor too.
#pragma once

#if defined(__GNUC__) && defined(__x86_64__) && !defined(ZORBEL_BASELINE_ONLY)
#include <immintrin.h>

#define ZORBEL_X86_64_V3 1
#define ZORBEL_TARGET_V3 __attribute__((target("avx2,bmi,bmi2,popcnt")))

namespace zorbel {

inline bool have_x86_64_v3() {
    static const bool have = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
               __builtin_cpu_supports("popcnt");
    }();
    return have;
}

}  // namespace zorbel
#endif
