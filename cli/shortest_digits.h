#pragma once

#include <cstdint>

// The shortest digits that read back as v (finite, not negative): significand * 10^exponent.
struct ShortestDigits
{
    std::uint64_t significand;
    int exponent;
};
ShortestDigits FindShortestDigits(double v);
