// fmt's shortest-digits routine (dragonbox) compiled here from its headers, with its full table
// of powers of ten rather than the compressed one the shared library is built with: less than
// two thirds of the instructions per number, which tells in files of millions of them. Everything
// fmt defines in this file is inline and hidden, so the library's own copies stay the ones the
// rest of the program uses; the tests hold these digits to the library's.
#define FMT_HEADER_ONLY
#define FMT_USE_FULL_CACHE_DRAGONBOX 1
#undef FMT_SHARED // else its declarations ask for exported symbols
#include "shortest_digits.h"

#include <fmt/format.h>

ShortestDigits FindShortestDigits(double v)
{
    const auto shortest = fmt::detail::dragonbox::to_decimal(v);
    return {shortest.significand, shortest.exponent};
}
