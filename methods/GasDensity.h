#pragma once

#include <boost/math/tools/toms748_solve.hpp>

#include <cmath>
#include <cstdint>
#include <exception>

namespace methods {

// The gas root of P = D R T Z(D) for an equation of state given as evaluate(D, Z, D dZ/dD),
// with D in mol/L, P in kPa and R T in kPa L/mol. Newton on ln(volume) from `start` (the
// ideal-gas density when it is not a positive number), where ln P is close to linear; when a
// step leaves the gas branch, the root is bracketed upwards from far below the ideal-gas density
// and solved by TOMS 748. Returns false when there is no gas root; the caller reports that,
// never an ideal-gas value.
template <typename Evaluate>
bool SolveGasDensity(double pressure_kPa, double rt, Evaluate evaluate, double &density,
                     double start = 0)
{
    const double logP = std::log(pressure_kPa);
    double d = start > 0 && std::isfinite(start) ? start : pressure_kPa / rt;
    double z = 1, dz = 0;
    for (int iteration = 0; iteration < 30; ++iteration) {
        evaluate(d, z, dz);
        const double stiffness = z + dz; // (dP/dD) / (R T)
        if (!(z > 0) || !(stiffness > 0) || !std::isfinite(z) || !std::isfinite(stiffness))
            break;
        // The pressure this density gives over the one wanted. Close to the root a Newton step
        // on D itself needs no logarithm or exponential and converges as fast; both are
        // Newton steps, so the answer is the same root.
        const double ratio = d * rt * z / pressure_kPa;
        double step; // relative change of the density
        if (std::abs(ratio - 1) < 1e-3) {
            step = (1 - 1 / ratio) * z / stiffness;
            d -= d * step;
        } else {
            step = (std::log(d * rt * z) - logP) * z / stiffness;
            d *= std::exp(-step);
        }
        // Newton converges quadratically: after a step below 1e-9 what is left is of the order
        // of its square, so the evaluation that would confirm it is saved. (Estimating the
        // constant from the last two steps saved more, but misjudged it where the step changes
        // from ln D to D, leaving errors of 1e-14.)
        if (std::abs(step) < 1e-9) {
            density = d;
            return true;
        }
    }

    auto residual = [&](double logD) {
        double zz, dzz;
        const double dd = std::exp(logD);
        evaluate(dd, zz, dzz);
        return std::log(dd * rt * zz) - logP;
    };
    // Start where the pressure is surely below the target: far enough down every gas is ideal.
    double lo = std::log(pressure_kPa / rt) - 3;
    for (int i = 0; i < 10 && !(residual(lo) < 0); ++i)
        lo -= 3;
    if (!(residual(lo) < 0))
        return false;
    for (int i = 0; i < 600; ++i) {
        const double hi = lo + 0.05;
        double zz, dzz;
        evaluate(std::exp(hi), zz, dzz);
        if (!(zz > 0) || !(zz + dzz > 0) || !std::isfinite(zz))
            return false; // the pressure stopped rising before it reached the target
        if (residual(hi) >= 0) {
            std::uintmax_t iterations = 200;
            try {
                const auto [a, b] = boost::math::tools::toms748_solve(
                    residual, lo, hi, boost::math::tools::eps_tolerance<double>(52), iterations);
                if (iterations >= 200)
                    return false;
                density = std::exp((a + b) / 2);
                return true;
            } catch (const std::exception &) {
                return false; // Boost's report that the bracket or an evaluation failed
            }
        }
        lo = hi;
    }
    return false;
}

} // namespace methods
