#include "TodaysMethod.h"

#include "Aga8Detail.h"
#include "Aga8Gross.h"
#include "DialUnits.h"
#include "Gpa2172.h"
#include "Text.h"

#include <algorithm>
#include <cmath>
#include <memory>

using namespace methods;

namespace {

// The factor method's Fb is 338.17 d^2 K0 with d in inches; dividing it out leaves the flow
// coefficient its discharge term stands for.
constexpr double kFactorBoreConstant = 338.17;
// The factor method adds 14.65 psi to the gauge pressure in its flow rate.
constexpr double kFactorFlowAtmosphere = 14.65;
// Today's terms in the factor method's form: degR, 60 degF in degR, 14.73 psia.
constexpr double kRankine = 459.67;
constexpr double kStandardRankine = 519.67;
constexpr double kFactorBasePsia = 14.73;

// Whatever the gas model depends on: a change of any of these builds it again.
struct GasKey
{
    CompareSettings::GasKind kind{};
    Composition composition{};
    double gravity = 0, heatingValue = 0, nitrogen = 0, carbonDioxide = 0;
    double baseK = 0, basePa = 0;

    bool operator==(const GasKey &o) const
    {
        // Bitwise equal numbers: NaN keys (an unknown heating value) then match themselves.
        const auto same = [](double a, double b) {
            return a == b || (std::isnan(a) && std::isnan(b));
        };
        for (std::size_t i = 0; i < composition.size(); ++i)
            if (!same(composition[i], o.composition[i]))
                return false;
        return kind == o.kind && same(gravity, o.gravity) && same(heatingValue, o.heatingValue) &&
               same(nitrogen, o.nitrogen) && same(carbonDioxide, o.carbonDioxide) &&
               same(baseK, o.baseK) && same(basePa, o.basePa);
    }
};

struct GasCache
{
    std::optional<GasKey> key;
    std::unique_ptr<GasModel> model;
    double heatingValue_J_m3 = TodaysFlow::kNaN;
    Findings heatingFindings;
    double idealRelativeDensity = TodaysFlow::kNaN; // the gas's molar mass over air's
};

// The window calculates on its own thread only; a cache per thread needs no lock.
GasCache &gasFor(const GasKey &key)
{
    thread_local GasCache cache;
    if (cache.key && *cache.key == key)
        return cache;
    cache.key = key;
    cache.heatingValue_J_m3 = TodaysFlow::kNaN;
    cache.heatingFindings.clear();
    const BaseConditions base{key.baseK, key.basePa, ""};
    switch (key.kind) {
    case CompareSettings::GasKind::Composition: {
        cache.model = std::make_unique<Aga8Detail>(key.composition);
        const GpaHeatingValue hv = HeatingValueGpa2172(key.composition, base);
        cache.heatingFindings = hv.findings;
        if (std::isfinite(hv.real_gross))
            cache.heatingValue_J_m3 = JoulesPerCubicMetre(hv.real_gross);
        break;
    }
    case CompareSettings::GasKind::Gross1: {
        auto gross = std::make_unique<Aga8Gross>(
            Aga8Gross::Method1(key.gravity, key.heatingValue, key.carbonDioxide));
        // The heating value is stated at 60 degF and 14.73 psia; at another base it would take
        // the real gas's volume change, which GROSS inputs do not pin down.
        if (key.baseK == kUsBase.temperature_K && key.basePa == kUsBase.pressure_Pa)
            cache.heatingValue_J_m3 = JoulesPerCubicMetre(key.heatingValue);
        else
            cache.heatingFindings.push_back(
                {"heating-value-base", methods::Severity::Warning, "base_temperature",
                 Printf("A gas given by GROSS inputs has its heating value at 60 degF and 14.73 "
                        "psia only; at the base %.10g degF and %.10g psia no energy flow is "
                        "given.",
                        ToDegF(key.baseK), key.basePa / kPaPerPsi)});
        cache.model = std::move(gross);
        break;
    }
    case CompareSettings::GasKind::Gross2:
        cache.model = std::make_unique<Aga8Gross>(
            Aga8Gross::Method2(key.gravity, key.nitrogen, key.carbonDioxide));
        break;
    }
    const double molarMass = cache.model->At(key.baseK, key.basePa).molar_mass;
    cache.idealRelativeDensity = molarMass > 0 ? molarMass / kMolarMassAir : TodaysFlow::kNaN;
    return cache;
}

// The flow dial's first unit (MMcF/D) is the engine's Mcf/d over a factor; its other units
// relate to the first exactly.
double flowInDialUnit(double mcfPerDay, const QString &caption)
{
    const auto units = DialUnits::all();
    const auto first = std::find_if(units.begin(), units.end(), [](const DialUnits::Unit &u) {
        return u.dial == DialUnits::Flow;
    });
    return DialUnits::of(DialUnits::Flow, caption).fromFirst(first->fromEngine(mcfPerDay));
}

// The walk from the factor method's flow to today's, term by term.
QList<DifferenceStep> differenceSteps(const Calculation &c, const TodaysFlow &t)
{
    const FlowFactors &f = c.factors;
    const FlowInputs &in = c.inputs;
    const OrificeResult &r = t.result;
    const double factorFlow = c.flowMcfd, todaysFlow = r.volume_flow;
    if (!(factorFlow > 0 && std::isfinite(factorFlow) && todaysFlow > 0 &&
          std::isfinite(todaysFlow)))
        return {};

    const double boreRatio = r.bore_flowing_m / t.reading.bore_m;
    const double tfR = in.Temp + kRankine;
    const double tbR = ToDegF(r.base.temperature_K) + kRankine;
    const double pbPsia = r.base.pressure_Pa / kPaPerPsi;
    const double pf1Psia = r.upstream_pressure_Pa / kPaPerPsi;
    QList<DifferenceStep> steps = {
        {QStringLiteral("Discharge coefficient"),
         f.Fb * f.Fr * f.Fa / (kFactorBoreConstant * in.Plate * in.Plate),
         r.cd * r.ev * boreRatio * boreRatio},
        {QStringLiteral("Expansion factor"), f.Y, r.y},
        {QStringLiteral("Compressibility"), f.Z, std::sqrt(r.z_base / r.z_flowing)},
        {QStringLiteral("Pressure and temperature bases"),
         f.FTf * f.FTb * f.FPb * std::sqrt(in.Pressure + kFactorFlowAtmosphere),
         std::sqrt(kStandardRankine / tfR) * (tbR / kStandardRankine) * (kFactorBasePsia / pbPsia) *
             std::sqrt(pf1Psia)},
    };
    // The window's G against the gas's own: where a composition is known, often the largest
    // term.
    if (t.idealRelativeDensity > 0)
        steps.insert(
            3, {QStringLiteral("Relative density"), f.Fg, std::sqrt(1 / t.idealRelativeDensity)});

    // Log-ratios add up exactly to ln(today/factor); one common scale turns them into percent
    // of the factor method's flow.
    const double total = std::log(todaysFlow / factorFlow);
    const double scale = total == 0 ? 100 : 100 * std::expm1(total) / total;
    double sum = 0;
    for (DifferenceStep &s : steps) {
        s.share = scale * std::log(s.today / s.factor);
        sum += s.share;
    }
    // What is left: the factor method's Fl, the real gas at base (Zb beyond the compressibility
    // term, air's Z) and the constants of its flow rate. Taken as the remainder so that the
    // shares add up.
    steps.append({QStringLiteral("What is left (Fl, real gas at base, constants)"),
                  DifferenceStep::kNaN, DifferenceStep::kNaN, t.differencePercent - sum});
    return steps;
}

} // namespace

double atmosphericPressureFromElevation(double feet)
{
    // Troposphere of the 1976 standard: P = P0 (1 - L H / T0)^(g0 M / (R L)), at the
    // geopotential height H of the geometric elevation.
    constexpr double p0 = 101325, t0 = 288.15, lapse = 0.0065;
    constexpr double g0 = 9.80665, molarMass = 0.0289644, r = 8.31432; // the standard's own R*
    constexpr double earthRadius = 6356766;
    const double z = feet * kMetresPerFoot;
    const double h = earthRadius * z / (earthRadius + z);
    const double base = 1 - lapse * h / t0;
    if (!(base > 0))
        return TodaysFlow::kNaN;
    return p0 * std::pow(base, g0 * molarMass / (r * lapse)) / kPaPerPsi;
}

QStringList TodaysFlow::findingLines() const
{
    QStringList lines;
    for (const methods::Finding &f : findings)
        lines << (f.severity == methods::Severity::Error ? QStringLiteral("Error: ")
                                                         : QStringLiteral("Warning: ")) +
                     localizedSentence(f.message);
    return lines;
}

TodaysFlow computeTodaysFlow(const Calculation &c, const CompareSettings &settings,
                             double elevationFt)
{
    TodaysFlow t;
    t.settings = settings;
    const FlowInputs &in = c.inputs;
    const bool metric = settings.base == CompareSettings::Base::Metric;

    OrificeReading &r = t.reading;
    r.standard = settings.standard;
    r.taps = settings.taps;
    r.static_tap = settings.staticTap;
    r.bore_m = MetresFromInches(in.Plate);
    r.pipe_m = MetresFromInches(in.Meter);
    // The settings are read leniently, so their names are known ones; NaN would be reported.
    r.bore_expansion_per_degF =
        ExpansionOfMaterial(settings.boreMaterial.toStdString()).value_or(TodaysFlow::kNaN);
    r.pipe_expansion_per_degF =
        ExpansionOfMaterial(settings.pipeMaterial.toStdString()).value_or(TodaysFlow::kNaN);
    r.differential_Pa = PaFromPsi(in.Difference);
    t.differentialInH2O60 = in.Difference * kInH2O60PerPsi;
    r.pressure_Pa = PaFromPsi(in.Pressure);
    r.pressure_kind = PressureKind::Gauge;
    t.atmosphericFromElevation = !settings.atmosphericPressurePsia.has_value();
    t.atmosphericPressurePsia =
        settings.atmosphericPressurePsia.value_or(atmosphericPressureFromElevation(elevationFt));
    r.atmospheric_pressure_Pa = PaFromPsi(t.atmosphericPressurePsia);
    r.temperature_K = FromDegF(in.Temp);
    r.base = metric ? kMetricBase : BaseConditions{FromDegF(in.Tb), PaFromPsi(in.Pb), ""};

    GasKey key;
    key.kind = settings.gasKind;
    key.baseK = r.base.temperature_K;
    key.basePa = r.base.pressure_Pa;
    if (settings.gasKind == CompareSettings::GasKind::Composition) {
        key.composition = settings.composition;
    } else {
        key.gravity = in.SpecGravity; // the window's G rules
        t.settings.grossGravity = in.SpecGravity;
        key.carbonDioxide = settings.grossCarbonDioxide;
        if (settings.gasKind == CompareSettings::GasKind::Gross1)
            key.heatingValue = settings.grossHeatingValue;
        else
            key.nitrogen = settings.grossNitrogen;
    }
    const GasCache &gas = gasFor(key);
    r.heating_value_J_m3 = gas.heatingValue_J_m3;
    t.idealRelativeDensity = gas.idealRelativeDensity;

    t.result = OrificeFlow(r, *gas.model);
    t.findings = t.result.findings;
    if (!HasError(t.findings))
        t.findings.insert(t.findings.end(), gas.heatingFindings.begin(), gas.heatingFindings.end());

    t.flowUnit = c.gauges[DialUnits::Flow].caption;
    t.energyUnit = metric ? QStringLiteral("GJ/d") : QStringLiteral("MMBtu/d");
    if (t.hasError())
        return t;
    t.flow = flowInDialUnit(t.result.volume_flow, t.flowUnit);
    if (std::isfinite(t.result.energy_flow_W))
        t.energy = metric ? t.result.energy_flow_W * kSecondsPerDay / 1e9 : t.result.energy_flow;
    if (c.flowMcfd > 0 && std::isfinite(c.flowMcfd))
        t.differencePercent = (t.result.volume_flow / c.flowMcfd - 1) * 100;
    t.steps = differenceSteps(c, t);
    return t;
}
