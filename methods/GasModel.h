#pragma once

#include "Finding.h"

#include <string_view>

namespace methods {

// The molar mass of the air that relative densities refer to, g/mol (AGA-8, GPA 2145).
inline constexpr double kMolarMassAir = 28.9625;

// A gas's state at one temperature and pressure, as a compressibility method gives it.
struct GasState
{
    double z = 0;             // compressibility factor; NaN when an error finding stands
    double density = 0;       // kg/m3
    double molar_mass = 0;    // g/mol, the method's own molar masses
    Findings findings;        // range errors (or warnings in the expanded range), non-convergence
    std::string_view method;  // e.g. "AGA-8 DETAIL"; static text
    std::string_view edition; // e.g. "AGA Report No. 8 Part 1, 2017 (1994 equation)"; static text
};

// What the orifice equation needs of a gas: its state at a temperature and pressure. AGA-8
// DETAIL and GROSS implement it; implementations keep what depends only on the composition
// across calls, and are safe to call from several threads at once.
class GasModel
{
public:
    virtual ~GasModel() = default;
    virtual GasState At(double temperature_K, double pressure_Pa) const = 0;
};

} // namespace methods
