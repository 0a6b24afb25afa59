// The gas-root solver shared by the AGA-8 methods, on equations whose answer is known by hand.
#include "GasDensity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using methods::SolveGasDensity;

namespace {

// Z = 1 - a D: P = R T D (1 - a D) peaks at D = 1/(2a) with P = R T / (4a).
auto Linear(double a)
{
    return [a](double d, double &z, double &dz) {
        z = 1 - a * d;
        dz = -a * d;
    };
}

TEST(GasDensity, FindsTheGasRootOfAKnownEquation)
{
    const double rt = 2494.2, a = 0.05; // kPa L/mol, L/mol
    for (double fraction : {1e-6, 0.3, 0.9, 0.999}) {
        const double p = fraction * rt / (4 * a);
        double d = 0;
        ASSERT_TRUE(SolveGasDensity(p, rt, Linear(a), d)) << fraction;
        // The smaller root of a rt d^2 - rt d + p = 0, in the form free of cancellation.
        const double expected = 2 * p / rt / (1 + std::sqrt(1 - 4 * a * p / rt));
        EXPECT_NEAR(d / expected, 1, 1e-12) << fraction;
    }
}

TEST(GasDensity, AGivenStartFindsTheSameGasRoot)
{
    // A start on either side of the root, or none usable (the ideal gas then), ends at the
    // same root; a start past the peak of P(D) must not end on the other branch.
    const double rt = 2494.2, a = 0.05;
    const double p = 0.9 * rt / (4 * a);
    const double expected = 2 * p / rt / (1 + std::sqrt(1 - 4 * a * p / rt));
    for (double start : {0.5 * expected, 1.05 * expected, 1.5 / (2 * a), 0.0, -1.0,
                         std::numeric_limits<double>::quiet_NaN()}) {
        double d = 0;
        ASSERT_TRUE(SolveGasDensity(p, rt, Linear(a), d, start)) << start;
        EXPECT_NEAR(d / expected, 1, 1e-12) << start;
    }
}

TEST(GasDensity, NoGasRootIsAFailureNotTheIdealGasDensity)
{
    const double rt = 2494.2, a = 0.05;
    double d = -1;
    EXPECT_FALSE(SolveGasDensity(1.01 * rt / (4 * a), rt, Linear(a), d));
    EXPECT_EQ(d, -1); // left untouched
}

} // namespace
