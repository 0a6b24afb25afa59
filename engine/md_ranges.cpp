#include "md_ranges.h"

#include "md_formulas.h"
#include "md_text.h"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace {

namespace F = flow_formula;
using engine_detail::format;

// Flange taps: the method's coefficients are stated for diameter ratios 0.15 to 0.70.
constexpr double kBetaLow = 0.15, kBetaHigh = 0.70;
// Above this ratio of differential to absolute static pressure the expansion factor leaves the
// range it is stated for.
constexpr double kMaxDifferentialRatio = 0.2;
// A differential of the whole absolute static pressure would leave nothing downstream: the
// expansion factor's x1 is (P1 - P2) / P1, which must stay below 1. Short of that the factors
// stay positive (Y > 0.41); beyond it Y falls to zero and below (400 psi at 100 psig: -0.107).
constexpr double kDifferentialRatioLimit = 1.0;
// The method's coefficients are stated for flange-tapped meter tubes of 2 in nominal and larger;
// the thickest wall of that size (double extra strong) leaves 1.503 in. Below 0.625 in the term
// 0.4 (1.6 - 1/Meter)^5 of the coefficient turns negative and below about 0.4 in it drives the
// flow negative.
constexpr double kSmallestMeter = 1.5;
constexpr double kGravityLow = 0.554, kGravityHigh = 1.0;
// The compressibility correlation is the Dranchuk-Purvis-Robinson equation cut down to four
// terms (no rho^5 term, no exponential term) and run for a fixed five passes. The full
// equation is stated for Tpr 1.05 to 3.0 and Ppr 0.2 to 30; the cut-down form follows it only
// near the ideal gas. Compared with the full equation solved to convergence, its z stays within
// 0.5 % for Tpr 1.2 to 3.0 at Ppr up to 2.0, and departs fast outside (2 % at Tpr 1.05 and
// Ppr 1; 5 % at Tpr 1.5 and Ppr 4; beyond Ppr 4 near Tpr 1.2 the five passes do not settle).
// Low Ppr is harmless (z tends to 1), so the lower bound is 0; Ppr is the engine's own, from
// gauge pressure.
constexpr double kTprLow = 1.2, kTprHigh = 3.0;
constexpr double kPprLow = 0.0, kPprHigh = 2.0;

bool finite(double v)
{
    return std::isfinite(v);
}

bool outside(double v, double low, double high)
{
    return !(v >= low && v <= high);
}

// The warnings, each in one place for the full check and the row check.
constexpr FindingCode kBetaRange{"beta-range", Severity::Warning, FlowInput::Plate};
constexpr FindingCode kGravityRange{"gravity-range", Severity::Warning, FlowInput::SpecGravity};
constexpr FindingCode kDifferentialRatio{"differential-ratio", Severity::Warning,
                                         FlowInput::Difference};
constexpr FindingCode kTprRange{"tpr-range", Severity::Warning, FlowInput::Temp};
constexpr FindingCode kPprRange{"ppr-range", Severity::Warning, FlowInput::Pressure};

// Inputs that passed every input check and lie in these bounds give positive factors and a
// positive flow, or fail a step, which the caller's failed steps report; only inputs outside
// them are computed to be sure. Lower bounds there: Fl 0.94, FTf 0.022, FTb 1.1e-16, FPb 1.4e-5,
// Fg 1e-3, Fr 1 (E > 0: its cubic in beta is above -0.9 and 530/sqrt(Meter) above 16),
// Y 0.41, Z 7.4e-155 (z finite), Fa 0.99, K0 0.5 (A >= 0 for Meter >= 0.625, B <= 0.012),
// Fb 1.7e-4, sqrt(hw (P + 14.65)) 2.6e-3: the flow stays above 1e-188, clear of underflow.
// Base temperature and static pressure are bounded too, so that neither alone can carry the
// flow beyond the largest double.
bool meterSurelyPositive(const FlowInputs &in)
{
    return in.Meter <= 1000 && in.Plate >= 1e-3 && in.Tb <= 1e6 && in.Pb <= 1e6 &&
           in.SpecGravity <= 1e6 && in.Elev <= 1e6;
}
bool readingsSurelyPositive(const FlowInputs &in)
{
    return in.Temp <= 1e6 && in.Pressure <= 1e6 && in.Difference >= 1e-6;
}
bool factorsSurelyPositive(const FlowInputs &in)
{
    return meterSurelyPositive(in) && readingsSurelyPositive(in);
}

// Runs every check in order; report(code, severity, input, message) is called for each
// finding, with `message` a callable that builds the text only when it is wanted.
template <class Report>
void check(const FlowInputs &in, const FlowStepSet &failedSteps, Report report)
{
    bool anyError = false;
    const auto error = [&](std::string_view code, FlowInput input, auto message) {
        anyError = true;
        report(code, Severity::Error, input, message);
    };
    const auto notPositive = [&](std::string_view code, FlowInput input) {
        const FlowInputField &field = flowInputField(input);
        const double v = in.*field.value;
        if (finite(v) && !(v > 0))
            error(code, input, [&] {
                return format("%s %.6g%s%s is not positive", field.label, v, *field.unit ? " " : "",
                              field.unit);
            });
    };

    for (const FlowInputField &field : kFlowInputFields)
        if (!finite(in.*field.value))
            error("input-not-finite", field.input, [&] {
                return format("%s is not a finite number (%g)", field.label, in.*field.value);
            });
    notPositive("meter-not-positive", FlowInput::Meter);
    notPositive("bore-not-positive", FlowInput::Plate);
    notPositive("gravity-not-positive", FlowInput::SpecGravity);
    notPositive("differential-not-positive", FlowInput::Difference);
    if (finite(in.Temp) && !(in.Temp + F::kRankine > 0))
        error("temperature-not-positive", FlowInput::Temp, [&] {
            return format("absolute flowing temperature %.6g degR (%.6g degF) is not positive",
                          in.Temp + F::kRankine, in.Temp);
        });
    if (finite(in.Pressure) && !(F::Pf(in.Pressure) > 0))
        error("pressure-not-positive", FlowInput::Pressure, [&] {
            return format("absolute static pressure %.6g psia (%.6g psig + %.6g) is not positive",
                          F::Pf(in.Pressure), in.Pressure, F::kFactorAtmosphere);
        });
    if (in.Plate > 0 && in.Meter > 0 && finite(in.Plate) && finite(in.Meter) &&
        !(in.Plate < in.Meter))
        error("bore-not-below-meter", FlowInput::Plate, [&] {
            return format("orifice bore %.6g in is not smaller than the meter inside diameter "
                          "%.6g in",
                          in.Plate, in.Meter);
        });
    if (finite(in.Tb) && !(in.Tb + F::kRankine > 0))
        error("base-temperature-not-positive", FlowInput::Tb, [&] {
            return format("absolute base temperature %.6g degR (%.6g degF) is not positive",
                          in.Tb + F::kRankine, in.Tb);
        });
    notPositive("base-pressure-not-positive", FlowInput::Pb);
    if (finite(in.Lat) && !(std::fabs(in.Lat) <= 90))
        error("latitude-range", FlowInput::Lat,
              [&] { return format("latitude %.6g deg is outside -90 to 90", in.Lat); });
    if (in.Meter > 0 && in.Meter < kSmallestMeter)
        error("meter-too-small", FlowInput::Meter, [&] {
            return format("meter inside diameter %.6g in is below %.6g in, the smallest meter "
                          "tube the method covers",
                          in.Meter, kSmallestMeter);
        });
    if (in.Difference > 0 && F::Pf(in.Pressure) > 0 && finite(in.Difference) &&
        finite(in.Pressure) && !(in.Difference / F::Pf(in.Pressure) < kDifferentialRatioLimit))
        error("differential-ratio-limit", FlowInput::Difference, [&] {
            return format("differential %.6g psi is %.6g of the absolute static pressure %.6g "
                          "psia; it must be below %.6g, or nothing is left downstream",
                          in.Difference, in.Difference / F::Pf(in.Pressure), F::Pf(in.Pressure),
                          kDifferentialRatioLimit);
        });
    // What the input checks let through can still give a factor or a flow that is not
    // positive at extreme magnitudes (a bore of 1e-162 in squares to 0).
    if (!anyError && !factorsSurelyPositive(in)) {
        FlowEngine engine;
        const FlowFactors f = engine.ComputeFactors(in);
        const double flow = F::flowRate(in.Pressure, in.Difference, f.CPrime);
        if (engine.FailedSteps().empty()) {
            bool factorReported = false;
            for (const FlowFactorField &field : kFlowFactorFields) {
                const double v = f.*field.value;
                // The products All and C' follow from the others.
                if (field.factor != FlowFactor::All && field.factor != FlowFactor::CPrime &&
                    !(v > 0)) {
                    factorReported = true;
                    error("factor-not-positive", FlowInput::None,
                          [&] { return format("factor %s is %.6g, not positive", field.name, v); });
                }
            }
            // An infinite flow counts too: the flow rate gives 0 for it.
            if (!factorReported && !(flow > 0 && std::isfinite(flow)))
                error("flow-not-positive", FlowInput::None,
                      [&] { return format("the flow %.6g Mcf/d is not a positive number", flow); });
        }
    }
    if (!failedSteps.empty())
        error("step-failed", FlowInput::None, [&] {
            return "these steps failed and their values were not computed: " +
                   DescribeSteps(failedSteps);
        });

    const auto warning = [&](std::string_view code, FlowInput input, auto message) {
        report(code, Severity::Warning, input, message);
    };
    if (in.Plate > 0 && in.Meter > 0 && in.Plate < in.Meter && finite(in.Meter)) {
        const double beta = F::beta(in.Plate, in.Meter);
        if (!(beta >= kBetaLow && beta <= kBetaHigh))
            warning(kBetaRange.code, kBetaRange.input, [&] {
                return format("diameter ratio %.6g (bore %.6g in, meter %.6g in) is outside "
                              "%.2f to %.2f (flange taps)",
                              beta, in.Plate, in.Meter, kBetaLow, kBetaHigh);
            });
    }
    if (in.Difference > 0 && F::Pf(in.Pressure) > 0 && finite(in.Difference) &&
        finite(in.Pressure)) {
        const double ratio = in.Difference / F::Pf(in.Pressure);
        // Beyond the limit the error says it all.
        if (ratio > kMaxDifferentialRatio && ratio < kDifferentialRatioLimit)
            warning(kDifferentialRatio.code, kDifferentialRatio.input, [&] {
                return format("differential %.6g psi is %.6g of the absolute static pressure "
                              "%.6g psia, above %.6g",
                              in.Difference, ratio, F::Pf(in.Pressure), kMaxDifferentialRatio);
            });
    }
    if (in.SpecGravity > 0 && finite(in.SpecGravity)) {
        if (in.Temp + F::kRankine > 0 && finite(in.Temp)) {
            const double tpr = F::Tpr(in.Temp, F::Tpc(in.SpecGravity));
            if (outside(tpr, kTprLow, kTprHigh))
                warning(kTprRange.code, kTprRange.input, [&] {
                    return format("pseudo-reduced temperature %.6g is outside %.6g to %.6g, "
                                  "where the compressibility correlation holds",
                                  tpr, kTprLow, kTprHigh);
                });
        }
        if (finite(in.Pressure)) {
            const double ppr = F::Ppr(in.Pressure, F::Ppc(in.SpecGravity));
            if (outside(ppr, kPprLow, kPprHigh))
                warning(kPprRange.code, kPprRange.input, [&] {
                    return format("pseudo-reduced pressure %.6g is outside %.6g to %.6g, "
                                  "where the compressibility correlation holds",
                                  ppr, kPprLow, kPprHigh);
                });
        }
        if (!(in.SpecGravity >= kGravityLow && in.SpecGravity <= kGravityHigh))
            warning(kGravityRange.code, kGravityRange.input, [&] {
                return format("specific gravity %.6g is outside %.6g to %.6g", in.SpecGravity,
                              kGravityLow, kGravityHigh);
            });
    }
}

} // namespace

std::vector<Finding> CheckRanges(const FlowInputs &in, const FlowStepSet &failedSteps)
{
    std::vector<Finding> findings;
    check(in, failedSteps,
          [&](std::string_view code, Severity severity, FlowInput input, const auto &message) {
              findings.push_back({code, severity, input, message()});
          });
    return findings;
}

namespace {

void addCodes(const FlowInputs &in, const FlowStepSet &failedSteps, FindingCodes &codes)
{
    check(in, failedSteps, [&](std::string_view code, Severity severity, FlowInput input, auto &&) {
        if (codes.count < FindingCodes::kCapacity)
            codes.items[codes.count++] = {code.data(), severity, input};
    });
}

} // namespace

FindingCodes CheckRangeCodes(const FlowInputs &in, const FlowStepSet &failedSteps)
{
    FindingCodes codes;
    addCodes(in, failedSteps, codes);
    return codes;
}

bool HasInputError(const FlowInputs &in)
{
    bool any = false;
    check(in, FlowStepSet{}, [&](std::string_view, Severity severity, FlowInput, const auto &) {
        any |= severity == Severity::Error;
    });
    return any;
}

// Inline: most of a row's work; the ratio it gives serves the warnings too.
inline bool RowRangeCodes::soundRow(const FlowInputs &in, double &ratio)
{
    // A meter is learnt on its second row in a row: where it changes on every row, learning
    // would cost a check of its own on each.
    if (std::memcmp(meter_.data(), &in.Tb, sizeof meter_) != 0) {
        std::memcpy(meter_.data(), &in.Tb, sizeof meter_);
        learnt_ = false;
        return false;
    }
    if (!learnt_)
        learnMeter(in);
    // Sound readings: none of the checks that read them can find an error, and the factors
    // are sure to be positive, so only the warnings on them remain to be found.
    const double pf = F::Pf(in.Pressure);
    ratio = in.Difference / pf;
    return meterSound_ && std::isfinite(in.Temp) && std::isfinite(in.Pressure) &&
           std::isfinite(in.Difference) && readingsSurelyPositive(in) &&
           in.Temp + F::kRankine > 0 && pf > 0 && ratio < kDifferentialRatioLimit;
}

FindingCodes RowRangeCodes::operator()(const FlowInputs &in)
{
    // One object returned on every path: the buffer is large to copy.
    FindingCodes codes;
    double ratio;
    if (!soundRow(in, ratio)) {
        addCodes(in, {}, codes);
        return codes;
    }
    const auto add = [&](const FindingCode &code) { codes.items[codes.count++] = code; };
    if (beta_)
        add(*beta_);
    if (ratio > kMaxDifferentialRatio)
        add(kDifferentialRatio);
    if (outside(F::Tpr(in.Temp, tpc_), kTprLow, kTprHigh))
        add(kTprRange);
    if (outside(F::Ppr(in.Pressure, ppc_), kPprLow, kPprHigh))
        add(kPprRange);
    if (gravity_)
        add(*gravity_);
    return codes;
}

bool RowRangeCodes::hasError(const FlowInputs &in)
{
    double ratio;
    return !soundRow(in, ratio) && HasInputError(in);
}

void RowRangeCodes::learnMeter(const FlowInputs &in)
{
    static_assert(offsetof(FlowInputs, Elev) - offsetof(FlowInputs, Tb) ==
                  (kMeterFields - 1) * sizeof(double));
    learnt_ = true;
    // These values with readings on which no check can find anything: every finding is then
    // about the meter, the base conditions or the site, or a warning of Tpr or Ppr.
    FlowInputs probe = in;
    probe.Temp = 60;
    probe.Pressure = 100;
    probe.Difference = 1;
    const FindingCodes found = CheckRangeCodes(probe, {});
    meterSound_ = !found.hasError() && meterSurelyPositive(in);
    tpc_ = F::Tpc(in.SpecGravity);
    ppc_ = F::Ppc(in.SpecGravity);
    beta_.reset();
    gravity_.reset();
    for (const FindingCode &f : found) { // the check reports these very texts
        if (f.code == kBetaRange.code)
            beta_ = f;
        else if (f.code == kGravityRange.code)
            gravity_ = f;
    }
}

bool HasError(const std::vector<Finding> &findings)
{
    for (const Finding &f : findings)
        if (f.severity == Severity::Error)
            return true;
    return false;
}
