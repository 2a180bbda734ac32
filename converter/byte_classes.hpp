// The classes of 64 bytes at once, one bit per byte (bit i for byte i), for the scan of
// amount cells: SSE2 on x86-64 (its baseline), 128-bit SIMD in WebAssembly, a plain loop
// elsewhere, and on x86-64 processors that have them AVX2 and the bit instructions, chosen
// when the program runs. Every form gives the same masks.
#pragma once

#include <bit>
#include <cstdint>

#include "x86_64_v3.hpp"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define ZORBEL_BYTE_CLASSES_SSE2 1
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#define ZORBEL_BYTE_CLASSES_WASM 1
#endif

namespace zorbel {

// The comma, dot, digit and other masks never overlap and together cover all 64 bits; zero is a
// subset of digit, so "0,5." gives digit 0101, zero 0001, comma 0010 and dot 1000 in its low four
// bits.
struct ByteClasses {
    std::uint64_t comma = 0;
    std::uint64_t dot = 0;
    std::uint64_t digit = 0;
    std::uint64_t zero = 0;   // the digit 0
    std::uint64_t other = 0;  // none of the above
};

// The plain form, also the reference the vector forms are tested against.
inline ByteClasses classify_64_bytes_portable(const char* p) {
    ByteClasses m;
    for (unsigned i = 0; i < 64; ++i) {
        const std::uint64_t bit = std::uint64_t{1} << i;
        const char c = p[i];
        if (c == ',') m.comma |= bit;
        else if (c == '.') m.dot |= bit;
        else if (static_cast<unsigned char>(c - '0') < 10) m.digit |= bit;
        else m.other |= bit;
        // Tested apart from the chain above, because a '0' has to set both its digit and its zero
        // bit.
        if (c == '0') m.zero |= bit;
    }
    return m;
}

// Reads exactly 64 bytes from p.
inline ByteClasses classify_64_bytes(const char* p) {
#if defined(ZORBEL_BYTE_CLASSES_SSE2)
    const __m128i comma = _mm_set1_epi8(','), dot = _mm_set1_epi8('.'), zero = _mm_set1_epi8('0');
    const __m128i nine = _mm_set1_epi8(9);
    ByteClasses m;
    for (unsigned i = 0; i < 4; ++i) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
        const __m128i d = _mm_sub_epi8(x, zero);
        // SSE2 has no unsigned byte comparison, so d <= 9 is tested as min(d, 9) == d: '7' gives 7
        // and matches, while ',' wraps to 252, whose minimum is 9, and doesn't.
        const __m128i is_digit = _mm_cmpeq_epi8(_mm_min_epu8(d, nine), d);
        const __m128i is_comma = _mm_cmpeq_epi8(x, comma);
        const __m128i is_dot = _mm_cmpeq_epi8(x, dot);
        const __m128i known = _mm_or_si128(is_digit, _mm_or_si128(is_comma, is_dot));
        const unsigned shift = 16 * i;
        // movemask gives one bit per byte in the low 16 bits; widening to 64 bits comes before the
        // shift, which reaches 48 for the last block.
        m.comma |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(is_comma))} << shift;
        m.dot |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(is_dot))} << shift;
        m.digit |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(is_digit))} << shift;
        m.zero |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, zero)))} << shift;
        // The complement also sets the 16 bits above the mask; the cast drops them, or they would
        // mark bytes of the next block as other.
        m.other |= std::uint64_t{static_cast<std::uint16_t>(~_mm_movemask_epi8(known))} << shift;
    }
    return m;
#elif defined(ZORBEL_BYTE_CLASSES_WASM)
    const v128_t comma = wasm_i8x16_splat(','), dot = wasm_i8x16_splat('.'), zero = wasm_i8x16_splat('0');
    const v128_t nine = wasm_i8x16_splat(9);
    ByteClasses m;
    for (unsigned i = 0; i < 4; ++i) {
        const v128_t x = wasm_v128_load(p + 16 * i);
        const v128_t d = wasm_i8x16_sub(x, zero);
        // WebAssembly compares unsigned bytes directly, so the minimum used with SSE2 isn't needed
        // here.
        const v128_t is_digit = wasm_u8x16_le(d, nine);
        const v128_t is_comma = wasm_i8x16_eq(x, comma);
        const v128_t is_dot = wasm_i8x16_eq(x, dot);
        const v128_t known = wasm_v128_or(is_digit, wasm_v128_or(is_comma, is_dot));
        const unsigned shift = 16 * i;
        m.comma |= std::uint64_t{static_cast<std::uint16_t>(wasm_i8x16_bitmask(is_comma))} << shift;
        m.dot |= std::uint64_t{static_cast<std::uint16_t>(wasm_i8x16_bitmask(is_dot))} << shift;
        m.digit |= std::uint64_t{static_cast<std::uint16_t>(wasm_i8x16_bitmask(is_digit))} << shift;
        m.zero |= std::uint64_t{static_cast<std::uint16_t>(wasm_i8x16_bitmask(wasm_i8x16_eq(x, zero)))} << shift;
        m.other |= std::uint64_t{static_cast<std::uint16_t>(~wasm_i8x16_bitmask(known))} << shift;
    }
    return m;
#else
    return classify_64_bytes_portable(p);
#endif
}

// The line feeds and the digits among 64 bytes (bit i for byte i), for counting the lines
// that start with a digit.
struct LineBytes {
    // A line start is the position after a newline bit, so for a newline in bit 63 the digit to
    // look at is bit 0 of the next block.
    std::uint64_t newline = 0;
    std::uint64_t digit = 0;
};

inline LineBytes line_bytes_64_portable(const char* p) {
    LineBytes m;
    for (unsigned i = 0; i < 64; ++i) {
        const std::uint64_t bit = std::uint64_t{1} << i;
        if (p[i] == '\n') m.newline |= bit;
        if (static_cast<unsigned char>(p[i] - '0') < 10) m.digit |= bit;
    }
    return m;
}

// Reads exactly 64 bytes from p.
inline LineBytes line_bytes_64(const char* p) {
#if defined(ZORBEL_BYTE_CLASSES_SSE2)
    const __m128i lf = _mm_set1_epi8('\n'), zero = _mm_set1_epi8('0'), nine = _mm_set1_epi8(9);
    LineBytes m;
    for (unsigned i = 0; i < 4; ++i) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
        const __m128i d = _mm_sub_epi8(x, zero);
        const unsigned shift = 16 * i;
        m.newline |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, lf)))} << shift;
        m.digit |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(d, nine), d)))}
                   << shift;
    }
    return m;
#elif defined(ZORBEL_BYTE_CLASSES_WASM)
    const v128_t lf = wasm_i8x16_splat('\n'), zero = wasm_i8x16_splat('0'), nine = wasm_i8x16_splat(9);
    LineBytes m;
    for (unsigned i = 0; i < 4; ++i) {
        const v128_t x = wasm_v128_load(p + 16 * i);
        const unsigned shift = 16 * i;
        m.newline |= std::uint64_t{static_cast<std::uint16_t>(wasm_i8x16_bitmask(wasm_i8x16_eq(x, lf)))} << shift;
        m.digit |= std::uint64_t{static_cast<std::uint16_t>(wasm_i8x16_bitmask(wasm_u8x16_le(wasm_i8x16_sub(x, zero), nine)))}
                   << shift;
    }
    return m;
#else
    return line_bytes_64_portable(p);
#endif
}

// The number of bits set. The x86-64 baseline has no instruction for it and the compiler
// would call a library routine; these few operations are cheaper.
inline unsigned count_bits(std::uint64_t x) {
#if (defined(__x86_64__) || defined(_M_X64)) && !defined(__POPCNT__)
    // Each pair of bits becomes its own count, 0 to 2: 1011 minus 0101 is 0110, the pairs holding
    // 1 and 2.
    x -= (x >> 1) & 0x5555555555555555ull;
    // Neighbouring pairs add up to counts per four bits: 0110 gives 2 + 1 = 3.
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    // Two four-bit counts make at most 8, which fits in four bits, so masking after the addition
    // loses nothing.
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    // The multiplication sums all eight bytes into the top one; the total is at most 64, so it
    // can't overflow there.
    return static_cast<unsigned>((x * 0x0101010101010101ull) >> 56);
#else
    return static_cast<unsigned>(std::popcount(x));
#endif
}

#if defined(ZORBEL_X86_64_V3)
// Call this only where the processor is known to have AVX2. It reads 64 bytes in two unaligned
// loads, and its masks equal those of classify_64_bytes.
ZORBEL_TARGET_V3 inline ByteClasses classify_64_bytes_v3(const char* p) {
    const __m256i comma = _mm256_set1_epi8(','), dot = _mm256_set1_epi8('.'), zero = _mm256_set1_epi8('0');
    const __m256i nine = _mm256_set1_epi8(9);
    ByteClasses m;
    for (unsigned i = 0; i < 2; ++i) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * i));
        const __m256i d = _mm256_sub_epi8(x, zero);
        const __m256i is_digit = _mm256_cmpeq_epi8(_mm256_min_epu8(d, nine), d);
        const __m256i is_comma = _mm256_cmpeq_epi8(x, comma);
        const __m256i is_dot = _mm256_cmpeq_epi8(x, dot);
        const __m256i known = _mm256_or_si256(is_digit, _mm256_or_si256(is_comma, is_dot));
        const unsigned shift = 32 * i;
        // All 32 bits of the int are in use here, so it goes through uint32_t first: with byte 31
        // set the int is negative, and sign extension would fill the upper half.
        m.comma |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(is_comma))} << shift;
        m.dot |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(is_dot))} << shift;
        m.digit |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(is_digit))} << shift;
        m.zero |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(x, zero)))} << shift;
        m.other |= std::uint64_t{static_cast<std::uint32_t>(~_mm256_movemask_epi8(known))} << shift;
    }
    return m;
}

// Needs the same processor check as classify_64_bytes_v3, since the builtin may turn into an
// instruction the baseline lacks.
ZORBEL_TARGET_V3 inline unsigned count_bits_v3(std::uint64_t x) {
    return static_cast<unsigned>(__builtin_popcountll(x));
}
#endif

}  // namespace zorbel
