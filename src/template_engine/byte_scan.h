#pragma once
// Finding the first byte of a small set in a text, sixteen bytes at a time where the processor
// offers SSE2 (every x86-64 one), one at a time otherwise and for the last few bytes.
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zv::te {

/// The first byte in [p, end) equal to one of `Set...`, or `end`. `hashes`, when given, gets
/// whether a "#" lies before that byte.
template <char... Set> const char* FindAny(const char* p, const char* end, bool* hashes = nullptr) {
    bool hash = false;
#if defined(__SSE2__)
    while (end - p >= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int stops =
            _mm_movemask_epi8((_mm_cmpeq_epi8(block, _mm_set1_epi8(Set)) | ...));
        const int marks = hashes ? _mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8('#'))) : 0;
        if (stops != 0) {
            const int at = __builtin_ctz(static_cast<unsigned>(stops));
            if (hashes)
                *hashes = hash || (marks & ((1 << at) - 1)) != 0;
            return p + at;
        }
        hash = hash || marks != 0;
        p += 16;
    }
#endif
    while (p != end && ((*p != Set) && ...)) {
        hash = hash || *p == '#';
        ++p;
    }
    if (hashes)
        *hashes = hash;
    return p;
}

} // namespace zv::te
