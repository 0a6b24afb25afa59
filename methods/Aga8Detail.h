#pragma once

#include "Aga8Range.h"
#include "Composition.h"
#include "GasModel.h"

#include <array>

namespace methods {

// AGA-8 DETAIL compressibility from a 21-component composition (AGA Report No. 8 Part 1, 2017;
// the equation of the 1994 edition). What depends only on the composition is worked out once
// here; each call works out the temperature's terms and then the density.
class Aga8Detail final : public GasModel
{
public:
    // The fractions go through CheckComposition: a sum within 1 % is normalised with a warning
    // that every result carries; anything worse leaves every result NaN with the error.
    explicit Aga8Detail(const Composition &fractions, Aga8Range range = Aga8Range::Normal);

    // Z and density at a temperature and pressure, with the range findings; NaN when an error
    // stands (outside the normal range, no convergence, a bad composition).
    GasState At(double temperature_K, double pressure_Pa) const override;

    // The equation alone, with no range check: for studies and for check values printed beyond
    // the range. Convergence and input findings still apply.
    GasState AtWithoutRangeCheck(double temperature_K, double pressure_Pa) const;

    // g/mol, from DETAIL's own molar masses; NaN for a composition that failed its check.
    double MolarMass() const { return molar_mass_; }
    const Composition &Fractions() const { return x_; }
    // What the composition check and the normal range found, once for all results.
    const Findings &CompositionFindings() const { return composition_findings_; }

    static constexpr std::size_t kTerms = 58;
    static constexpr std::size_t kVirialTerms = 18;

private:
    struct Temperature; // the terms that depend on the temperature
    GasState Solve(double temperature_K, double pressure_Pa, Findings findings) const;
    template <std::size_t N>
    void AddTemperatureTerm(const double *unit, Temperature &tt, double &virialB) const;

    Composition x_{};
    Findings composition_findings_;
    double molar_mass_ = 0;
    double k3_ = 0;                        // K^3, the mixture size parameter cubed (L/mol)
    std::array<double, kVirialTerms> b_{}; // B = sum b_n T^-u_n (L/mol), n = 1..18
    std::array<double, kTerms> c_{};       // C*_n (n = 13..58 used)
};

} // namespace methods
