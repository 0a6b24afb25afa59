#pragma once

#include "BaseConditions.h"
#include "Finding.h"
#include "GasModel.h"
#include "Units.h"

#include <functional>
#include <limits>
#include <optional>
#include <string_view>

namespace methods {

// The orifice equation's editions. AGA-3 1992 is flange taps only; ISO 5167-2:2003 takes
// corner, flange and D and D/2 taps.
enum class OrificeStandard : unsigned char { Aga3_1992, Iso5167_2003 };
enum class Taps : unsigned char { Flange, Corner, DAndDOver2 };
enum class StaticTap : unsigned char { Upstream, Downstream };
enum class PressureKind : unsigned char { Absolute, Gauge };

// Linear thermal expansion of plate and pipe materials per degF (AGA-3).
inline constexpr double kStainlessExpansion = 9.25e-6; // 304 and 316 stainless
inline constexpr double kMonelExpansion = 7.95e-6;
inline constexpr double kCarbonSteelExpansion = 6.20e-6;
// "stainless", "monel" or "carbon_steel"; nothing for another name.
std::optional<double> ExpansionOfMaterial(std::string_view name);

// One reading of an orifice meter, in SI units. Bore and pipe are as measured at the reference
// temperature 68 degF (20 degC).
struct OrificeReading
{
    static constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    OrificeStandard standard = OrificeStandard::Aga3_1992;
    Taps taps = Taps::Flange;
    double bore_m = kNaN;
    double pipe_m = kNaN;
    double bore_expansion_per_degF = kStainlessExpansion;
    double pipe_expansion_per_degF = kCarbonSteelExpansion;
    double differential_Pa = kNaN; // 0 is no flow, with a warning
    double pressure_Pa = kNaN;     // static pressure at the static tap
    PressureKind pressure_kind = PressureKind::Absolute;
    double atmospheric_pressure_Pa = kNaN; // needed, and used, only for gauge pressure
    StaticTap static_tap = StaticTap::Upstream;
    double temperature_K = kNaN;
    double isentropic_exponent = 1.3;
    double viscosity_Pa_s = PaSFromCentipoise(0.010268);
    BaseConditions base = kUsBase;
    double heating_value_J_m3 = kNaN; // at base conditions; NaN gives no energy flow
};

// The result of one reading. Every number is NaN when an error finding stands.
struct OrificeResult
{
    static constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    std::string_view standard;   // "AGA-3" or "ISO 5167-2"
    std::string_view edition;    // "1992" or "2003"
    std::string_view taps;       // "flange", "corner" or "d_and_d_over_2"
    std::string_view static_tap; // "upstream" or "downstream"
    BaseConditions base;
    std::string_view gas_method, gas_edition; // the compressibility method the gas model names

    double cd = kNaN, ev = kNaN, y = kNaN, beta = kNaN, reynolds = kNaN;
    double z_flowing = kNaN, z_base = kNaN;
    // US customary: lbm/ft3, lbm/h, Mcf/d at base, Btu/ft3 at base, MMBtu/d.
    double density_flowing = kNaN, density_base = kNaN;
    double mass_flow = kNaN, volume_flow = kNaN, heating_value = kNaN, energy_flow = kNaN;
    // SI: kg/m3, kg/s, m3/s at base, J/m3 at base, W; the pressure at the upstream tap, the bore
    // and the pipe at flowing temperature.
    double density_flowing_kg_m3 = kNaN, density_base_kg_m3 = kNaN;
    double mass_flow_kg_s = kNaN, volume_flow_m3_s = kNaN, heating_value_J_m3 = kNaN,
           energy_flow_W = kNaN;
    double upstream_pressure_Pa = kNaN, bore_flowing_m = kNaN, pipe_flowing_m = kNaN;
    int iterations = 0; // of the discharge coefficient
    Findings findings;
};

// The orifice equation qm = (pi/4) Cd Ev Y d^2 sqrt(2 rho dP) for one reading, with the
// discharge coefficient iterated with the pipe Reynolds number, densities from the gas model at
// the upstream tap and at base, and every limit of the edition checked. The gas model's
// findings pass through.
OrificeResult OrificeFlow(const OrificeReading &reading, const GasModel &gas);

// The discharge coefficient as each edition states it, at the flowing-temperature diameters
// (metres) and the pipe Reynolds number.
double DischargeCoefficientAga3_1992(double beta, double pipe_m, double reynolds);
double DischargeCoefficientIso5167_2003(Taps taps, double beta, double pipe_m, double reynolds);

// The same for one meter at one flowing temperature, as a function of the Reynolds number
// alone: the solver asks for several Reynolds numbers per reading, so what depends only on beta,
// the pipe and the taps (half the powers and exponentials) is worked out once.
class DischargeCurve
{
public:
    DischargeCurve(OrificeStandard standard, Taps taps, double beta, double pipe_m);
    double operator()(double reynolds) const;

private:
    // L = ln(1e6 / ReD) gives the powers of ReD: A = (19000 beta / ReD)^0.8 = exp(0.8 (logA_ + L))
    // and (1e6 beta / ReD)^0.7 = exp(0.7 (logBeta_ + L)).
    bool iso_;
    double b4_ = 0;
    double logA_ = 0;         // ln(19000 beta / 1e6)
    double logBeta_ = 0;      // ln(beta)
    double beta07_ = 0;       // AGA-3: beta^0.7, so that (1e6 beta / ReD)^0.7 = beta^0.7 C^2
    double fixed_ = 0;        // the terms free of ReD
    double upstream_ = 0;     // the upstream tap term's factor free of ReD
    double upstreamBeta_ = 0; // AGA-3: B = beta^4/(1 - beta^4); ISO: 1 - beta^4
    double downstream_ = 0;   // AGA-3: the downstream tap term's factor free of ReD
    double beta35_ = 0;       // ISO: beta^3.5
    double tail_ = 0;         // ISO: the downstream tap term, subtracted last
    double smallPipe_ = 0;    // ISO: the term of pipes under 71.12 mm, 0 for others
};

// The expansion factor of the upstream tap; each edition has its own function.
double ExpansionFactorAga3_1992(double beta, double differential_Pa, double upstream_Pa,
                                double isentropic_exponent);
double ExpansionFactorIso5167_2003(double beta, double differential_Pa, double upstream_Pa,
                                   double isentropic_exponent);

// Solves cd = coefficient(cd x reynolds_per_cd) to a relative change below 1e-12 (secant
// steps). Returns nothing when it does not settle within max_iterations or the coefficient
// leaves (0, 1).
struct DischargeSolution
{
    double cd;
    int iterations;
};
std::optional<DischargeSolution>
SolveDischargeCoefficient(const std::function<double(double reynolds)> &coefficient,
                          double reynolds_per_cd, int max_iterations = 50);

} // namespace methods
