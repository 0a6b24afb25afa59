#include "Gpa2172.h"

#include "GasModel.h"
#include "Text.h"
#include "Units.h"

#include <cmath>

namespace methods {

namespace {

// GPA 2145 component values (FPS): molar mass (g/mol), ideal gross heating value (Btu/ft3 at
// 60 degF and 14.696 psia) and summation factor sqrt(b) (psia^-1/2 at 60 degF), in AGA-8 order.
//
// This table is not one edition, and the result says so. What each column was checked against:
// - 2145-16 as tabulated in the public repository thomasmortiz/pyngl (src/thermo/gpa_2145.py),
//   which covers 15 of these components; its summation factor is sqrt(1 - Z) at 14.696 psia,
//   i.e. our sqrt(b) times sqrt(14.696).
// - The molar-mass column of the public AGA Report No. 5 Amarillo worksheet (imperial units),
//   which lists all 21 components.
// Molar mass: all 21 agree with that worksheet, and the 15 that pyngl lists agree with 2145-16.
// Heating value: agrees with 2145-16 except where marked; nonane, decane, hydrogen, carbon
//   monoxide and water have no public table here and are unverified.
// Summation factor: only methane (0.04438 / sqrt(14.696), cut to 0.01157) and nitrogen
//   (0.01696 -> 0.00442, to the digits entered) match 2145-16; those marked "2145-16:" differ
//   from it (they look like an older edition's, which no public table here confirms), and
//   nonane, decane, carbon monoxide, water and argon are unverified.
// The AGA-5 Amarillo gas cannot tell the two sets apart: both give its printed Z, heating value
// and relative densities.
struct Gpa2145
{
    double molar_mass, heating_value, summation_factor;
};

constexpr Gpa2145 kGpa2145[kComponentCount] = {
    {16.0425, 1010.0, 0.01157}, // methane
    {28.0134, 0, 0.0044},       // nitrogen
    {44.0095, 0, 0.0197},       // carbon dioxide (2145-16: 0.0748 -> 0.01951)
    {30.0690, 1769.7, 0.0239},  // ethane (2145-16: 0.0913 -> 0.02382)
    {44.0956, 2516.1, 0.0344},  // propane (2145-16: 0.1329 -> 0.03467)
    {58.1222, 3251.9, 0.0458},  // isobutane (2145-16: 0.1690 -> 0.04408)
    {58.1222, 3262.3, 0.0478},  // n-butane (2145-16: 0.1801 -> 0.04698)
    {72.1488, 4000.9, 0.0581},  // isopentane (2145-16: 0.2206 -> 0.05754)
    {72.1488, 4008.7, 0.0631},  // n-pentane (2145-16: 0.2323 -> 0.06060)
    {86.1754, 4755.9, 0.0802},  // n-hexane (2145-16: 0.2973 -> 0.07755)
    {100.2019, 5502.5, 0.0944}, // n-heptane (2145-16: 5502.6; 0.3646 -> 0.09511)
    {114.2285, 6248.9, 0.1137}, // n-octane (2145-16: 6249.0; 0.4326 -> 0.11285)
    {128.2551, 6996.5, 0.1331}, // n-nonane
    {142.2817, 7742.9, 0.1538}, // n-decane
    {2.0159, 324.2, 0},         // hydrogen (Z above 1: no real summation factor)
    {31.9988, 0, 0.0073},       // oxygen (2145-16: 0.02752 -> 0.00718)
    {28.0101, 320.5, 0.0053},   // carbon monoxide
    {18.0153, 50.31, 0.0623},   // water (never used: the dry basis refuses it)
    {34.0809, 637.1, 0.0253},   // hydrogen sulfide (2145-16: 0.0917 -> 0.02392)
    {4.0026, 0, 0},             // helium (2145-16 gives no summation factor)
    {39.948, 0, 0.0071},        // argon
};

constexpr double kZAirTable = 0.99959;       // air at 60 degF and 14.696 psia
constexpr double kTablePressure = 14.696;    // psia
constexpr double kTableTemperature = 519.67; // degR, 60 degF

} // namespace

GpaHeatingValue HeatingValueGpa2172(const Composition &fractions, const BaseConditions &base)
{
    GpaHeatingValue out;
    out.base = base;
    const double pb = base.pressure_Pa / kPaPerPsi;
    const double tb = base.temperature_K * 1.8; // degR
    if (!(std::isfinite(pb) && pb > 0))
        out.findings.push_back({"gpa2172-base", Severity::Error, "base_pressure",
                                Printf("The base pressure %g Pa is not a usable absolute pressure.",
                                       base.pressure_Pa)});
    if (!(std::isfinite(tb) && tb > 0))
        out.findings.push_back(
            {"gpa2172-base", Severity::Error, "base_temperature",
             Printf("The base temperature %g K is not a usable absolute temperature.",
                    base.temperature_K)});

    CheckedComposition checked = CheckComposition(fractions);
    out.findings.insert(out.findings.end(), checked.findings.begin(), checked.findings.end());
    const Composition &x = checked.fractions;
    const double water = x[static_cast<std::size_t>(Component::Water)];
    if (water > 0)
        out.findings.push_back({"gpa2172-water", Severity::Error, "water",
                                Printf("The composition holds %g mol %% water; the dry-basis "
                                       "heating value needs a water-free analysis.",
                                       100 * water)});
    if (HasError(out.findings))
        return out;

    if (std::abs(tb - kTableTemperature) > 1e-6)
        out.findings.push_back(
            {"gpa2172-base-temperature", Severity::Warning, "base_temperature",
             Printf("GPA 2145 tabulates its values at 60 degF; at the base temperature %.2f degF "
                    "the volume is scaled as an ideal gas, while combustion and the summation "
                    "factors stay at 60 degF.",
                    tb - 459.67)});

    double hv = 0, mass = 0, sum = 0;
    for (std::size_t i = 0; i < kComponentCount; ++i) {
        hv += x[i] * kGpa2145[i].heating_value;
        mass += x[i] * kGpa2145[i].molar_mass;
        sum += x[i] * kGpa2145[i].summation_factor;
    }
    out.ideal_gross = hv * (pb / kTablePressure) * (kTableTemperature / tb);
    out.z = 1 - pb * sum * sum;
    out.real_gross = out.ideal_gross / out.z;
    out.molar_mass = mass;
    out.relative_density_ideal = mass / kMolarMassAir;
    const double zAir = 1 - pb * (1 - kZAirTable) / kTablePressure;
    out.relative_density_real = out.relative_density_ideal * zAir / out.z;
    return out;
}

} // namespace methods
