#include "Aga8Gross.h"

#include "GasDensity.h"
#include "Text.h"
#include "Units.h"

#include <cmath>
#include <limits>

namespace methods {

namespace {

using C = Component;
constexpr double kR = 8.31451; // J/(mol K) = kPa L/(mol K)
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::string_view kEdition = "AGA Report No. 8 Part 1, 2017";

// Molar masses (g/mol): GROSS uses DETAIL's.
constexpr double kMassN2 = 28.0135;
constexpr double kMassCO2 = 44.01;
constexpr double kMasses[kComponentCount] = {
    16.043,  28.0135, 44.01,   30.07,  44.097,  58.123, 58.123,  72.15,  72.15,  86.177, 100.204,
    114.231, 128.258, 142.285, 2.0159, 31.9988, 28.01,  18.0153, 34.082, 4.0026, 39.948};

// Ideal gross heating values at 25 degC (kJ/mol) as AGA-8 GROSS takes them (AGA Report No. 5,
// 2009), for characterizing a composition.
constexpr double kHeatingValues[kComponentCount] = {
    890.63, 0,       0,       1560.69, 2219.17, 2868.2, 2877.4, 3528.83, 3535.77, 4194.95, 4853.43,
    5511.8, 6171.15, 6829.77, 285.83,  0,       282.98, 44.016, 562.01,  0,       0};

// The equivalent hydrocarbon's molar mass from its heating value: M = G1 + G2 H.
constexpr double kG1 = -2.709328;   // g/mol
constexpr double kG2 = 0.021062199; // g/kJ

// Heating values are converted from 25 degC to the combustion temperature with this slope.
constexpr double kCombustionSlope = 0.0001027; // 1/K
double CombustionFactor(const GrossReference &r)
{
    return 1 + kCombustionSlope * (r.combustion_temperature_K - 298.15);
}

// 1 Btu(IT)/ft3 in MJ/m3.
constexpr double kMJPerM3 = JoulesPerCubicMetre(1) / 1e6;

struct Quadratic // a0 + a1 T + a2 T^2
{
    double a0, a1, a2;
    double operator()(double t) const { return a0 + (a1 + a2 * t) * t; }
};

// Second virial coefficients (L/mol) of nitrogen, nitrogen-CO2, CO2, and third (L/mol)^2.
constexpr Quadratic kB22{-0.1446, 0.00074091, -0.00000091195};
constexpr Quadratic kB23{-0.339693, 0.00161176, -0.00000204429};
constexpr Quadratic kB33{-0.86834, 0.0040376, -0.0000051657};
constexpr Quadratic kC222{0.0078498, -0.000039895, 0.000000061187};
constexpr Quadratic kC223{0.00552066, -0.0000168609, 0.0000000157169};
constexpr Quadratic kC233{0.00358783, 0.00000806674, -0.0000000325798};
constexpr Quadratic kC333{0.0020513, 0.000034888, -0.000000083703};
// The equivalent hydrocarbon's B and C are quadratic in its heating value H (kJ/mol), with
// coefficients quadratic in T.
constexpr Quadratic kB11[3] = {{-0.425468, 0.002865, -0.00000462073},
                               {0.000877118, -0.00000556281, 0.0000000088151},
                               {-0.000000824747, 0.00000000431436, -6.08319E-12}};
constexpr Quadratic kC111[3] = {{-0.302488, 0.00195861, -0.00000316302},
                                {0.000646422, -0.00000422876, 0.00000000688157},
                                {-0.000000332805, 0.0000000022316, -3.67713E-12}};
// The second virial coefficient of air at the reference temperature, for its Z there.
constexpr Quadratic kBAir{-0.12527, 0.000591, -0.000000662};

struct Virial
{
    double b = kNaN, c = kNaN;
    bool ok = false;
};

// B and C of the three-component mixture at T for an equivalent hydrocarbon of heating value h.
Virial MixtureVirial(double t, const double (&x)[3], double h)
{
    const double b11 = kB11[0](t) + (kB11[1](t) + kB11[2](t) * h) * h;
    const double c111 = kC111[0](t) + (kC111[1](t) + kC111[2](t) * h) * h;
    const double b22 = kB22(t), b23 = kB23(t), b33 = kB33(t);
    const double c222 = kC222(t), c223 = kC223(t), c233 = kC233(t), c333 = kC333(t);
    if (!(b11 * b33 >= 0) || !(c111 >= 0))
        return {};
    const double b12 = (0.72 + 1.875e-5 * (320 - t) * (320 - t)) * (b11 + b22) / 2;
    const double b13 = -0.865 * std::sqrt(b11 * b33);
    const double f = 0.92 + 0.0013 * (t - 270);
    const double c112 = f * std::cbrt(c111 * c111 * c222);
    const double c122 = f * std::cbrt(c111 * c222 * c222);
    const double c113 = 0.92 * std::cbrt(c111 * c111 * c333);
    const double c133 = 0.92 * std::cbrt(c111 * c333 * c333);
    const double c123 = 1.1 * std::cbrt(c111 * c222 * c333);
    const auto [x1, x2, x3] = x;
    Virial v;
    v.b = x1 * x1 * b11 + x2 * x2 * b22 + x3 * x3 * b33 + 2 * x1 * x2 * b12 + 2 * x1 * x3 * b13 +
          2 * x2 * x3 * b23;
    v.c = x1 * x1 * x1 * c111 + x2 * x2 * x2 * c222 + x3 * x3 * x3 * c333 +
          3 * x1 * x1 * x2 * c112 + 3 * x1 * x1 * x3 * c113 + 3 * x1 * x2 * x2 * c122 +
          3 * x1 * x3 * x3 * c133 + 3 * x2 * x2 * x3 * c223 + 3 * x2 * x3 * x3 * c233 +
          6 * x1 * x2 * x3 * c123;
    v.ok = std::isfinite(v.b) && std::isfinite(v.c);
    return v;
}

// Z of air at the reference, from its second virial coefficient.
double AirZ(const GrossReference &r)
{
    return 1 + kBAir(r.density_temperature_K) * (r.density_pressure_Pa / 1000) /
                   (kR * r.density_temperature_K);
}

// Molar density (mol/L) of a GROSS mixture at T and P, or NaN when there is no gas root.
double Density(const Virial &v, double t, double p_kPa)
{
    auto evaluate = [&](double d, double &z, double &dz) {
        z = 1 + (v.b + v.c * d) * d;
        dz = (v.b + 2 * v.c * d) * d;
    };
    double d = 0;
    return SolveGasDensity(p_kPa, kR * t, evaluate, d) ? d : kNaN;
}

bool IsFraction(double x)
{
    return std::isfinite(x) && x >= 0 && x <= 1;
}

} // namespace

void Aga8Gross::Fail(std::string_view code, std::string_view input, std::string message)
{
    findings_.push_back({code, Severity::Error, input, std::move(message)});
}

void Aga8Gross::CheckDescription(Aga8Range range)
{
    CheckGasLimit("aga8-gross-range", "nitrogen", "nitrogen mole percent", 100 * x_[1], 0, 50, " %",
                  range, findings_);
    CheckGasLimit("aga8-gross-range", "carbon_dioxide", "carbon_dioxide mole percent", 100 * x_[2],
                  0, 30, " %", range, findings_);

    // AGA-8 states the relative density and heating value limits at 60 degF and 14.73 psia
    // (combustion at 60 degF): a gas described at other references is judged there.
    const GrossReference &us = kGrossUsReference;
    const double td = us.density_temperature_K, pd = us.density_pressure_Pa / 1000;
    const Virial v = MixtureVirial(td, x_, h_ch_);
    if (!v.ok)
        return; // At() reports that the equation has no answer for this gas
    const double zd = 1 + v.b * pd / (kR * td);
    const double gUs = molar_mass_ * AirZ(us) / (kMolarMassAir * zd);
    const double hvUs = x_[0] * h_ch_ * pd / (zd * kR * td) / CombustionFactor(us) / kMJPerM3;
    CheckGasLimit("aga8-gross-range", "relative_density",
                  "The relative density at 60 degF and 14.73 psia", gUs, 0.554, 0.87, "", range,
                  findings_);
    CheckGasLimit("aga8-gross-range", "heating_value",
                  "The heating value at 60 degF and 14.73 psia", hvUs, 477, 1150, " Btu/ft3", range,
                  findings_);
}

void Aga8Gross::CheckRelativeDensity()
{
    if (!(std::isfinite(relative_density_) && relative_density_ > 0))
        Fail("aga8-gross-input", "relative_density",
             Printf("The relative density %g must be a positive number.", relative_density_));
}

bool Aga8Gross::IterateReferenceZ(const std::function<bool(double)> &characterize)
{
    // Z at the reference conditions from B alone, as AGA-8 characterizes with it; the
    // iteration contracts fast, so 100 steps without settling means it never will.
    const double td = reference_.density_temperature_K, pd = reference_.density_pressure_Pa / 1000;
    double zd = 1;
    for (int iteration = 0; iteration < 100; ++iteration) {
        if (!characterize(zd))
            return false;
        const Virial v = MixtureVirial(td, x_, h_ch_);
        if (!v.ok)
            return false;
        const double z = 1 + v.b * pd / (kR * td);
        const bool settled = std::abs(z - zd) < 1e-14;
        zd = z;
        if (settled)
            return characterize(zd);
    }
    return false;
}

Aga8Gross Aga8Gross::Method1(double relative_density, double heating_value, double carbon_dioxide,
                             Aga8Range range, const GrossReference &reference)
{
    Aga8Gross gas("AGA-8 GROSS method 1", reference);
    gas.relative_density_ = relative_density;
    gas.heating_value_ = heating_value;
    gas.x_[2] = carbon_dioxide;
    gas.CheckRelativeDensity();
    if (!(std::isfinite(heating_value) && heating_value > 0))
        gas.Fail("aga8-gross-input", "heating_value",
                 Printf("The heating value %g Btu/ft3 must be a positive number.", heating_value));
    if (!IsFraction(carbon_dioxide) || carbon_dioxide >= 1)
        gas.Fail("aga8-gross-input", "carbon_dioxide",
                 Printf("The carbon_dioxide mole fraction %g must be at least 0 and below 1.",
                        carbon_dioxide));
    if (HasError(gas.findings_))
        return gas;

    const double rtd = kR * reference.density_temperature_K;
    const double pd = reference.density_pressure_Pa / 1000, zAir = AirZ(reference);
    const double hv = heating_value * kMJPerM3; // MJ/m3 = kJ/L
    const bool characterized = gas.IterateReferenceZ([&](double zd) {
        const double hn = zd * rtd / pd * hv * CombustionFactor(reference); // kJ/mol at 25 degC
        gas.molar_mass_ = relative_density * zd * kMolarMassAir / zAir;
        // M = x_CH (G1 + G2 H_CH) + x_N2 M_N2 + x_CO2 M_CO2 with x_CH H_CH = H_N
        const double xch = (gas.molar_mass_ - kG2 * hn - (1 - carbon_dioxide) * kMassN2 -
                            carbon_dioxide * kMassCO2) /
                           (kG1 - kMassN2);
        const double xn2 = 1 - xch - carbon_dioxide;
        if (!(xch > 0) || !(xn2 >= 0)) {
            gas.Fail("aga8-gross-characterization", "",
                     Printf("Relative density %g, heating value %g Btu/ft3 and carbon_dioxide %g "
                            "give no gas of the three GROSS components (hydrocarbon %.4g, "
                            "nitrogen %.4g).",
                            relative_density, heating_value, carbon_dioxide, xch, xn2));
            return false;
        }
        gas.x_[0] = xch;
        gas.x_[1] = xn2;
        gas.h_ch_ = hn / xch;
        return true;
    });
    if (!characterized) {
        if (!HasError(gas.findings_))
            gas.Fail("aga8-gross-characterization", "",
                     Printf("Relative density %g, heating value %g Btu/ft3 and carbon_dioxide %g "
                            "could not be characterized as a GROSS gas.",
                            relative_density, heating_value, carbon_dioxide));
        return gas;
    }
    gas.CheckDescription(range);
    return gas;
}

Aga8Gross Aga8Gross::Method2(double relative_density, double nitrogen, double carbon_dioxide,
                             Aga8Range range, const GrossReference &reference)
{
    Aga8Gross gas("AGA-8 GROSS method 2", reference);
    gas.relative_density_ = relative_density;
    gas.x_[1] = nitrogen;
    gas.x_[2] = carbon_dioxide;
    gas.CheckRelativeDensity();
    if (!IsFraction(nitrogen))
        gas.Fail("aga8-gross-input", "nitrogen",
                 Printf("The nitrogen mole fraction %g must be from 0 to 1.", nitrogen));
    if (!IsFraction(carbon_dioxide))
        gas.Fail(
            "aga8-gross-input", "carbon_dioxide",
            Printf("The carbon_dioxide mole fraction %g must be from 0 to 1.", carbon_dioxide));
    if (!HasError(gas.findings_) && !(nitrogen + carbon_dioxide < 1))
        gas.Fail("aga8-gross-input", "",
                 Printf("Nitrogen %g and carbon_dioxide %g leave no hydrocarbon.", nitrogen,
                        carbon_dioxide));
    if (HasError(gas.findings_))
        return gas;

    const double rtd = kR * reference.density_temperature_K;
    const double pd = reference.density_pressure_Pa / 1000, zAir = AirZ(reference);
    const double xch = 1 - nitrogen - carbon_dioxide;
    gas.x_[0] = xch;
    double zd = 1;
    const bool characterized = gas.IterateReferenceZ([&](double z) {
        zd = z;
        gas.molar_mass_ = relative_density * zd * kMolarMassAir / zAir;
        const double mch = (gas.molar_mass_ - nitrogen * kMassN2 - carbon_dioxide * kMassCO2) / xch;
        gas.h_ch_ = (mch - kG1) / kG2;
        return true;
    });
    if (!characterized) {
        gas.Fail("aga8-gross-characterization", "",
                 Printf("Relative density %g with nitrogen %g and carbon_dioxide %g could not be "
                        "characterized as a GROSS gas (equivalent hydrocarbon %.6g kJ/mol).",
                        relative_density, nitrogen, carbon_dioxide, gas.h_ch_));
        return gas;
    }
    const double density = pd / (zd * rtd);
    gas.heating_value_ = gas.h_ch_ * xch * density / CombustionFactor(reference) / kMJPerM3;
    gas.CheckDescription(range);
    return gas;
}

GrossInputs Aga8Gross::InputsFromComposition(const Composition &fractions,
                                             const GrossReference &reference)
{
    const Aga8Gross gas = FromComposition(fractions, Aga8Range::Expanded, reference);
    GrossInputs inputs{gas.relative_density_, gas.heating_value_, {}};
    for (const Finding &f : gas.findings_)
        if (f.severity == Severity::Error)
            inputs.findings.push_back(f);
    return inputs;
}

Aga8Gross Aga8Gross::FromComposition(const Composition &fractions, Aga8Range range,
                                     const GrossReference &reference)
{
    Aga8Gross gas("AGA-8 GROSS", reference);
    CheckedComposition checked = CheckComposition(fractions);
    gas.findings_ = std::move(checked.findings);
    if (HasError(gas.findings_)) {
        gas.molar_mass_ = gas.relative_density_ = gas.heating_value_ = kNaN;
        return gas;
    }
    const Composition &x = checked.fractions;
    auto at = [&](C c) { return x[static_cast<std::size_t>(c)]; };

    // GROSS knows only hydrocarbons, nitrogen and carbon dioxide; anything else would be folded
    // into the equivalent hydrocarbon.
    for (C c : {C::Hydrogen, C::Oxygen, C::CarbonMonoxide, C::Water, C::HydrogenSulfide, C::Helium,
                C::Argon}) {
        const std::string_view name = kComponentNames[static_cast<std::size_t>(c)];
        CheckGasLimit("aga8-gross-component", name,
                      std::string(name) + " mole percent (not a GROSS component)", 100 * at(c), 0,
                      0, " %", range, gas.findings_);
    }

    gas.x_[1] = at(C::Nitrogen);
    gas.x_[2] = at(C::CarbonDioxide);
    gas.x_[0] = 1 - gas.x_[1] - gas.x_[2];
    double hn = 0;
    gas.molar_mass_ = 0;
    for (std::size_t i = 0; i < kComponentCount; ++i) {
        hn += x[i] * kHeatingValues[i];
        gas.molar_mass_ += x[i] * kMasses[i];
    }
    if (!(gas.x_[0] > 0)) {
        gas.Fail("aga8-gross-characterization", "",
                 "Nitrogen and carbon_dioxide leave no hydrocarbon for GROSS.");
        return gas;
    }
    gas.h_ch_ = hn / gas.x_[0];

    const double td = reference.density_temperature_K, pd = reference.density_pressure_Pa / 1000;
    const Virial v = MixtureVirial(td, gas.x_, gas.h_ch_);
    const double d = v.ok ? Density(v, td, pd) : kNaN;
    if (!std::isfinite(d)) {
        gas.Fail("aga8-gross-characterization", "",
                 Printf("The composition's equivalent hydrocarbon (%.6g kJ/mol) has no GROSS "
                        "density at the reference conditions.",
                        gas.h_ch_));
        return gas;
    }
    const double zd = pd / (d * kR * td);
    gas.relative_density_ = gas.molar_mass_ * AirZ(reference) / (kMolarMassAir * zd);
    gas.heating_value_ = hn * d / CombustionFactor(reference) / kMJPerM3;
    gas.CheckDescription(range);
    return gas;
}

GasState Aga8Gross::At(double temperature_K, double pressure_Pa) const
{
    Findings findings = findings_;
    CheckState(kGrossLimits, temperature_K, pressure_Pa, findings);
    return Solve(temperature_K, pressure_Pa, std::move(findings));
}

GasState Aga8Gross::AtWithoutRangeCheck(double temperature_K, double pressure_Pa) const
{
    return Solve(temperature_K, pressure_Pa,
                 FindingsWithoutRange(findings_, temperature_K, pressure_Pa));
}

GasState Aga8Gross::Solve(double temperature_K, double pressure_Pa, Findings findings) const
{
    GasState state{kNaN, kNaN, molar_mass_, std::move(findings), method_, kEdition};
    if (HasError(state.findings))
        return state;
    const Virial v = MixtureVirial(temperature_K, x_, h_ch_);
    const double d = v.ok ? Density(v, temperature_K, pressure_Pa / 1000) : kNaN;
    if (!std::isfinite(d)) {
        state.findings.push_back(
            {"aga8-no-convergence", Severity::Error, "",
             Printf("%s found no gas density at %.2f K and %.6g MPa.", std::string(method_).c_str(),
                    temperature_K, pressure_Pa / 1e6)});
        return state;
    }
    state.z = 1 + (v.b + v.c * d) * d;
    state.density = d * molar_mass_;
    return state;
}

} // namespace methods
