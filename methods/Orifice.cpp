#include "Orifice.h"

#include "Text.h"

#include <cmath>
#include <numbers>
#include <string>

namespace methods {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kTolerance = 1e-12;

bool Positive(double x)
{
    return std::isfinite(x) && x > 0;
}

// A discharge coefficient is below 1: the jet contracts behind a sharp edge. An iterate outside
// is no step towards an answer.
bool Plausible(double cd)
{
    return cd > 0 && cd < 1;
}

void Error(Findings &findings, std::string_view code, std::string_view input, std::string message)
{
    findings.push_back({code, Severity::Error, input, std::move(message)});
}

std::string_view TapsName(Taps taps)
{
    switch (taps) {
    case Taps::Flange:
        return "flange";
    case Taps::Corner:
        return "corner";
    case Taps::DAndDOver2:
        return "d_and_d_over_2";
    }
    return "";
}

void CheckInputs(const OrificeReading &r, Findings &findings)
{
    if (!Positive(r.bore_m))
        Error(findings, "orifice-input", "bore",
              Printf("The bore %g m is not a usable diameter.", r.bore_m));
    if (!Positive(r.pipe_m))
        Error(findings, "orifice-input", "pipe",
              Printf("The pipe diameter %g m is not a usable diameter.", r.pipe_m));
    if (Positive(r.bore_m) && Positive(r.pipe_m) && r.bore_m >= r.pipe_m)
        Error(findings, "orifice-input", "bore",
              Printf("The bore %g m is not smaller than the pipe %g m.", r.bore_m, r.pipe_m));
    if (!std::isfinite(r.bore_expansion_per_degF) || r.bore_expansion_per_degF < 0)
        Error(findings, "orifice-input", "bore_expansion",
              Printf("The bore's expansion coefficient %g per degF is not usable.",
                     r.bore_expansion_per_degF));
    if (!std::isfinite(r.pipe_expansion_per_degF) || r.pipe_expansion_per_degF < 0)
        Error(findings, "orifice-input", "pipe_expansion",
              Printf("The pipe's expansion coefficient %g per degF is not usable.",
                     r.pipe_expansion_per_degF));
    if (!std::isfinite(r.differential_Pa) || r.differential_Pa < 0)
        Error(findings, "orifice-input", "differential",
              Printf("The differential pressure %g Pa is not 0 or more.", r.differential_Pa));
    if (!std::isfinite(r.pressure_Pa))
        Error(findings, "orifice-input", "pressure",
              Printf("The static pressure %g Pa is not a number.", r.pressure_Pa));
    if (r.pressure_kind == PressureKind::Gauge && !Positive(r.atmospheric_pressure_Pa))
        Error(findings, "orifice-atmospheric-pressure", "atmospheric_pressure",
              "A gauge pressure needs the atmospheric pressure stated; none is assumed.");
    if (!Positive(r.temperature_K))
        Error(findings, "orifice-input", "temperature",
              Printf("The flowing temperature %g K is not a usable absolute temperature.",
                     r.temperature_K));
    if (!Positive(r.isentropic_exponent))
        Error(findings, "orifice-input", "isentropic_exponent",
              Printf("The isentropic exponent %g is not above 0.", r.isentropic_exponent));
    if (!Positive(r.viscosity_Pa_s))
        Error(findings, "orifice-input", "viscosity",
              Printf("The viscosity %g Pa s is not above 0.", r.viscosity_Pa_s));
    if (!Positive(r.base.temperature_K))
        Error(findings, "orifice-input", "base_temperature",
              Printf("The base temperature %g K is not usable.", r.base.temperature_K));
    if (!Positive(r.base.pressure_Pa))
        Error(findings, "orifice-input", "base_pressure",
              Printf("The base pressure %g Pa is not usable.", r.base.pressure_Pa));
    if (!std::isnan(r.heating_value_J_m3) &&
        !(std::isfinite(r.heating_value_J_m3) && r.heating_value_J_m3 >= 0))
        Error(findings, "orifice-input", "heating_value",
              Printf("The heating value %g J/m3 is not 0 or more.", r.heating_value_J_m3));
}

} // namespace

std::optional<double> ExpansionOfMaterial(std::string_view name)
{
    if (name == "stainless")
        return kStainlessExpansion;
    if (name == "monel")
        return kMonelExpansion;
    if (name == "carbon_steel")
        return kCarbonSteelExpansion;
    return std::nullopt;
}

DischargeCurve::DischargeCurve(OrificeStandard standard, Taps taps, double beta, double pipe_m)
    : iso_(standard == OrificeStandard::Iso5167_2003), logBeta_(std::log(beta))
{
    // Powers of beta from its logarithm, which the powers of ReD need anyway.
    logA_ = std::log(19000.0 / 1e6) + logBeta_;
    beta07_ = std::exp(0.7 * logBeta_);
    const double b2 = beta * beta, b4 = b2 * b2, b8 = b4 * b4;
    b4_ = b4;
    if (!iso_) {
        // Reader-Harris/Gallagher as AGA-3 1992 fits it, with N4 = 1 in.
        const double l = kMetresPerInch / pipe_m; // L1 = L2
        const double m1 = std::max(2.8 - pipe_m / kMetresPerInch, 0.0);
        const double m2 = 2 * l / (1 - beta);
        fixed_ = 0.5961 + 0.0291 * b2 - 0.2290 * b8 + 0.003 * (1 - beta) * m1; // Ci(CT)
        upstream_ = 0.0433 + 0.0712 * std::exp(-8.5 * l) - 0.1145 * std::exp(-6.0 * l);
        upstreamBeta_ = b4 / (1 - b4);
        downstream_ = -0.0116 * (m2 - 0.52 * std::pow(m2, 1.3)) * std::exp(1.1 * logBeta_);
        return;
    }
    double l1 = 0, l2 = 0;
    switch (taps) {
    case Taps::Corner:
        break;
    case Taps::Flange:
        l1 = l2 = 0.0254 / pipe_m;
        break;
    case Taps::DAndDOver2:
        l1 = 1;
        l2 = 0.47;
        break;
    }
    const double m2 = 2 * l2 / (1 - beta);
    fixed_ = 0.5961 + 0.0261 * b2 - 0.216 * b8;
    beta35_ = std::exp(3.5 * logBeta_);
    upstream_ = 0.043 + 0.080 * std::exp(-10 * l1) - 0.123 * std::exp(-7 * l1);
    upstreamBeta_ = 1 - b4;
    tail_ = 0.031 * (m2 - 0.8 * std::pow(m2, 1.1)) * std::exp(1.3 * logBeta_);
    const double pipe_mm = pipe_m * 1000;
    smallPipe_ = pipe_mm < 71.12 ? 0.011 * (0.75 - beta) * (2.8 - pipe_mm / 25.4) : 0;
}

double DischargeCurve::operator()(double reynolds) const
{
    // The powers of ReD from one logarithm: a power each was most of the cost of a reading.
    // The terms in the order the editions write them.
    const double l = std::log(1e6 / reynolds);
    const double a = std::exp(0.8 * (logA_ + l));
    if (!iso_) {
        const double c = std::exp(0.35 * l);
        const double upstream = upstream_ * (1 - 0.23 * a) * upstreamBeta_;
        const double downstream = downstream_ * (1 - 0.14 * a);
        return fixed_ + upstream + downstream + 0.000511 * (beta07_ * c * c) +
               (0.0210 + 0.0049 * a) * b4_ * c;
    }
    const double c = fixed_ + 0.000521 * std::exp(0.7 * (logBeta_ + l)) +
                     (0.0188 + 0.0063 * a) * beta35_ * std::exp(0.3 * l) +
                     upstream_ * (1 - 0.11 * a) * b4_ / upstreamBeta_ - tail_;
    return c + smallPipe_; // adding 0 leaves c as it is
}

double DischargeCoefficientAga3_1992(double beta, double pipe_m, double reynolds)
{
    return DischargeCurve(OrificeStandard::Aga3_1992, Taps::Flange, beta, pipe_m)(reynolds);
}

double DischargeCoefficientIso5167_2003(Taps taps, double beta, double pipe_m, double reynolds)
{
    return DischargeCurve(OrificeStandard::Iso5167_2003, taps, beta, pipe_m)(reynolds);
}

double ExpansionFactorAga3_1992(double beta, double differential_Pa, double upstream_Pa,
                                double isentropic_exponent)
{
    const double b4 = beta * beta * beta * beta;
    const double x1 = differential_Pa / upstream_Pa;
    return 1 - (0.41 + 0.35 * b4) * x1 / isentropic_exponent;
}

double ExpansionFactorIso5167_2003(double beta, double differential_Pa, double upstream_Pa,
                                   double isentropic_exponent)
{
    const double b4 = beta * beta * beta * beta;
    const double ratio = (upstream_Pa - differential_Pa) / upstream_Pa; // p2 / p1
    return 1 -
           (0.351 + 0.256 * b4 + 0.93 * b4 * b4) * (1 - std::pow(ratio, 1 / isentropic_exponent));
}

std::optional<DischargeSolution>
SolveDischargeCoefficient(const std::function<double(double reynolds)> &coefficient,
                          double reynolds_per_cd, int max_iterations)
{
    // The root of g(cd) = cd - coefficient(cd ReD/cd) by the secant method, which needs no
    // derivative of the coefficient; where a secant step is undefined or implausible, a plain
    // substitution step instead. Cd varies little with ReD, so both start close.
    double x0 = 0.6;
    double g0 = x0 - coefficient(x0 * reynolds_per_cd);
    double x1 = x0 - g0;
    for (int i = 1; i <= max_iterations; ++i) {
        if (!Plausible(x1))
            return std::nullopt;
        const double f1 = coefficient(x1 * reynolds_per_cd);
        if (!Plausible(f1))
            return std::nullopt;
        const double g1 = x1 - f1;
        // Settled when a substitution step would change Cd by less than the tolerance: the
        // residual, not the step, so that a wild step cannot pass for convergence.
        if (std::abs(g1) <= kTolerance * f1)
            return DischargeSolution{f1, i};
        double x2 = g1 != g0 ? x1 - g1 * (x1 - x0) / (g1 - g0) : f1;
        if (!Plausible(x2))
            x2 = f1;
        x0 = x1;
        g0 = g1;
        x1 = x2;
    }
    return std::nullopt;
}

namespace {

// What an edition states: its names, its equations and the limits of its coefficients, in SI.
// A new edition (AGA-3 2012 with its own expansion factor) is one more entry.
struct Edition
{
    std::string_view standard, edition, title;
    bool flange_taps_only;
    double min_bore_m;
    double min_pipe_m, max_pipe_m; // max 0: none
    double min_beta, max_beta;
    double min_reynolds;
    double (*expansion)(double beta, double differential_Pa, double upstream_Pa, double k);
    bool (*pressure_ratio_inside)(double differential_Pa, double upstream_Pa);
    const char *pressure_ratio_message;
};

// AGA-3 (1990) Part 1: nominal pipe 2 in and larger, bore over 0.45 in, beta 0.1 to 0.75, ReD
// of 4000 or more; its expansion factor for dP/P1 up to 0.2.
constexpr Edition kAga3_1992{
    "AGA-3",
    "1992",
    "AGA-3 1992",
    true,
    0.45 * kMetresPerInch,
    2 * kMetresPerInch,
    0,
    0.1,
    0.75,
    4000,
    ExpansionFactorAga3_1992,
    [](double dp, double p1) { return dp / p1 <= 0.2; },
    "AGA-3 1992 states its expansion factor for dP/P1 up to 0.2; it is %.6f."};

// ISO 5167-2:2003, 5.3.1; the Reynolds limits that depend on taps and beta are checked apart.
constexpr Edition kIso5167_2003{
    "ISO 5167-2",
    "2003",
    "ISO 5167-2:2003",
    false,
    0.0125,
    0.050,
    1.000,
    0.1,
    0.75,
    5000,
    ExpansionFactorIso5167_2003,
    [](double dp, double p1) { return (p1 - dp) / p1 >= 0.75; },
    "ISO 5167-2:2003 states its expansibility factor for p2/p1 from 0.75; it is %.6f."};

const Edition &EditionOf(OrificeStandard standard)
{
    return standard == OrificeStandard::Aga3_1992 ? kAga3_1992 : kIso5167_2003;
}

// The meter's size limits, on bore and pipe as measured: a meter stays inside or outside them
// whatever the temperature of the day.
void CheckGeometry(const Edition &e, double d, double D, Findings &findings)
{
    const char *title = e.title.data();
    if (!(d >= e.min_bore_m))
        Error(findings, "orifice-bore-limit", "bore",
              Printf("%s needs a bore of at least %.4g mm (%.4g in); it is %.4f mm (%.4f in).",
                     title, e.min_bore_m * 1000, e.min_bore_m / kMetresPerInch, d * 1000,
                     d / kMetresPerInch));
    if (!(D >= e.min_pipe_m))
        Error(findings, "orifice-pipe-limit", "pipe",
              Printf("%s needs a pipe of at least %.4g mm (%.4g in); it is %.4f mm (%.4f in).",
                     title, e.min_pipe_m * 1000, e.min_pipe_m / kMetresPerInch, D * 1000,
                     D / kMetresPerInch));
    if (e.max_pipe_m > 0 && !(D <= e.max_pipe_m))
        Error(findings, "orifice-pipe-limit", "pipe",
              Printf("%s is stated for pipes up to %.4g mm; it is %.4f mm.", title,
                     e.max_pipe_m * 1000, D * 1000));
    const double beta = d / D;
    if (!(beta >= e.min_beta && beta <= e.max_beta))
        Error(findings, "orifice-beta-limit", "bore",
              Printf("%s is stated for beta from %.2f to %.2f; it is %.6f.", title, e.min_beta,
                     e.max_beta, beta));
}

void CheckReynolds(const Edition &e, Taps taps, double beta, double D, double reynolds,
                   Findings &findings)
{
    const char *title = e.title.data();
    if (!(reynolds >= e.min_reynolds))
        Error(findings, "orifice-reynolds-limit", "differential",
              Printf("%s is stated for a pipe Reynolds number of %.0f or more; it is %.1f.", title,
                     e.min_reynolds, reynolds));
    if (&e != &kIso5167_2003)
        return;
    if (taps == Taps::Flange) {
        const double min = 170 * beta * beta * D * 1000;
        if (!(reynolds >= min))
            Error(findings, "orifice-reynolds-limit", "differential",
                  Printf("%s flange taps need ReD of at least 170 beta^2 D(mm) = %.1f; it is "
                         "%.1f.",
                         title, min, reynolds));
    } else if (beta > 0.56) {
        const double min = 16000 * beta * beta;
        if (!(reynolds >= min))
            Error(findings, "orifice-reynolds-limit", "differential",
                  Printf("%s corner and D and D/2 taps need ReD of at least 16000 beta^2 = %.1f "
                         "above beta 0.56; it is %.1f.",
                         title, min, reynolds));
    }
}

} // namespace

OrificeResult OrificeFlow(const OrificeReading &r, const GasModel &gas)
{
    OrificeResult out;
    const Edition &e = EditionOf(r.standard);
    out.standard = e.standard;
    out.edition = e.edition;
    out.taps = TapsName(r.taps);
    out.static_tap = r.static_tap == StaticTap::Upstream ? "upstream" : "downstream";
    out.base = r.base;

    Findings &findings = out.findings;
    CheckInputs(r, findings);
    if (e.flange_taps_only && r.taps != Taps::Flange)
        Error(findings, "orifice-taps", "taps",
              Printf("%s states its discharge coefficient for flange taps only.", e.title.data()));
    if (HasError(findings))
        return out;

    const double absolute =
        r.pressure_Pa + (r.pressure_kind == PressureKind::Gauge ? r.atmospheric_pressure_Pa : 0);
    const double p1 = r.static_tap == StaticTap::Upstream ? absolute : absolute + r.differential_Pa;
    if (!Positive(absolute) || !(p1 > r.differential_Pa)) {
        Error(findings, "orifice-input", "pressure",
              Printf("The absolute static pressure %.6g Pa leaves no downstream pressure with a "
                     "differential of %.6g Pa.",
                     absolute, r.differential_Pa));
        return out;
    }
    CheckGeometry(e, r.bore_m, r.pipe_m, findings);
    if (!e.pressure_ratio_inside(r.differential_Pa, p1))
        Error(findings, "orifice-pressure-ratio-limit", "differential",
              Printf(e.pressure_ratio_message, r.differential_Pa / p1));

    const double dT = ToDegF(r.temperature_K) - 68; // from the reference temperature, degF
    const double d = r.bore_m * (1 + r.bore_expansion_per_degF * dT);
    const double D = r.pipe_m * (1 + r.pipe_expansion_per_degF * dT);
    const double beta = d / D;

    const GasState flowing = gas.At(r.temperature_K, p1);
    const GasState base = gas.At(r.base.temperature_K, r.base.pressure_Pa);
    out.gas_method = flowing.method;
    out.gas_edition = flowing.edition;
    findings.insert(findings.end(), flowing.findings.begin(), flowing.findings.end());
    for (const Finding &f : base.findings) {
        // The gas's own findings (its composition) come with both states: say them once.
        bool repeated = false;
        for (const Finding &g : flowing.findings)
            repeated = repeated || (g.code == f.code && g.message == f.message);
        if (!repeated)
            findings.push_back(f);
    }
    if (HasError(findings))
        return out;
    if (!Positive(flowing.density) || !Positive(base.density)) {
        Error(findings, "orifice-gas", "gas", "The gas model gave no usable density.");
        return out;
    }

    const double ev = 1 / std::sqrt(1 - beta * beta * beta * beta);
    const double y = e.expansion(beta, r.differential_Pa, p1, r.isentropic_exponent);
    // qm = Cd x perCd; ReD = 4 qm / (pi mu D) with the pipe diameter.
    const double perCd =
        std::numbers::pi / 4 * ev * y * d * d * std::sqrt(2 * flowing.density * r.differential_Pa);
    const double reynoldsPerCd = 4 * perCd / (std::numbers::pi * r.viscosity_Pa_s * D);

    double cd = kNaN, reynolds = 0;
    if (r.differential_Pa > 0) {
        const DischargeCurve curve(r.standard, r.taps, beta, D);
        // By reference: the curve is too big for std::function to hold without allocating.
        const auto solution =
            SolveDischargeCoefficient([&curve](double re) { return curve(re); }, reynoldsPerCd);
        const double roughReynolds = 0.6 * reynoldsPerCd; // with a typical coefficient
        if (!solution && roughReynolds < e.min_reynolds) {
            // Far below its Reynolds range the equation has no solution: that range is the cause.
            Error(findings, "orifice-reynolds-limit", "differential",
                  Printf("%s is stated for a pipe Reynolds number of %.0f or more; it is about "
                         "%.3g, where the discharge coefficient has no solution.",
                         e.title.data(), e.min_reynolds, roughReynolds));
            return out;
        }
        if (!solution) {
            Error(findings, "orifice-no-convergence", "",
                  Printf("The discharge coefficient of %s did not converge (beta %.6f, pipe "
                         "%.6g m).",
                         e.title.data(), beta, D));
            return out;
        }
        cd = solution->cd;
        out.iterations = solution->iterations;
        reynolds = cd * reynoldsPerCd;
        CheckReynolds(e, r.taps, beta, D, reynolds, findings);
    } else {
        findings.push_back({"orifice-no-flow", Severity::Warning, "differential",
                            "The differential pressure is 0: there is no flow and no discharge "
                            "coefficient."});
    }
    if (HasError(findings))
        return out;

    const double mass = r.differential_Pa > 0 ? cd * perCd : 0;
    out.cd = cd;
    out.ev = ev;
    out.y = y;
    out.beta = beta;
    out.reynolds = reynolds;
    out.z_flowing = flowing.z;
    out.z_base = base.z;
    out.density_flowing_kg_m3 = flowing.density;
    out.density_base_kg_m3 = base.density;
    out.mass_flow_kg_s = mass;
    out.volume_flow_m3_s = mass / base.density;
    out.heating_value_J_m3 = r.heating_value_J_m3;
    out.energy_flow_W = out.volume_flow_m3_s * r.heating_value_J_m3;
    out.upstream_pressure_Pa = p1;
    out.bore_flowing_m = d;
    out.pipe_flowing_m = D;

    out.density_flowing = PoundsPerCubicFoot(flowing.density);
    out.density_base = PoundsPerCubicFoot(base.density);
    out.mass_flow = PoundsPerHour(mass);
    out.volume_flow = McfPerDay(out.volume_flow_m3_s);
    out.heating_value = BtuPerCubicFoot(r.heating_value_J_m3);
    out.energy_flow = MMBtuPerDay(out.energy_flow_W);
    return out;
}

} // namespace methods
