// The C interface to today's methods: unit conversion at the door, findings copied out, and one
// translator that turns every exception into a status.

#include "tarnwell_methods.h"

#include "Aga8Detail.h"
#include "Aga8Gross.h"
#include "Gpa2172.h"
#include "Orifice.h"
#include "Text.h"
#include "Units.h"

#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

using namespace methods;

namespace {

// Exposes gas models, heating values and orifice flow through a C interface. Each entry point
// first checks its pointers, size fields and enumerations, then converts the caller's US customary
// units to SI and runs the method inside Translate, so no exception crosses into C. Findings are
// copied into a heap list that the caller frees. A gas handle holds GROSS models for both ranges;
// a gas built from names and fractions also holds its composition and both DETAIL models. Orifice
// calls go through OrificeRunner, which wraps the model in KeptStates and keeps the last heating
// value, so rows that share conditions reuse earlier solutions.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Dividing a density in kg/m3 by this gives lbm/ft3; for example, 16.018463373960138 kg/m3 becomes
// 1 lbm/ft3.
constexpr double kKgPerM3PerLbmPerFt3 = 16.018463373960138;

// Owns copies of each finding's texts, so the pointers that tarnwell_method_findings_get hands out
// stay valid until the list is freed.
struct StoredFinding
{
    std::string code;
    tarnwell_method_severity severity;
    std::string input;
    std::string message;
};

} // namespace

// The opaque list behind the C findings handle: HandOver allocates it and
// tarnwell_method_findings_free deletes it.
struct tarnwell_method_findings
{
    std::vector<StoredFinding> list;
};

struct tarnwell_gas
{
    // Set only by tarnwell_gas_new; the fraction and heating value calls refuse or return NaN
    // without it.
    bool has_composition = false;
    // Meaningful only when has_composition is set.
    Composition fractions{};
    // One model per range, made once: the range decides which composition findings are errors.
    std::optional<Aga8Detail> detail[2];
    // Both constructors fill both entries, which lets ModelOf and tarnwell_gas_molar_mass use them
    // without a check.
    std::optional<Aga8Gross> gross[2];
};

namespace {

// Runs body and returns its status. Running out of memory becomes OUT_OF_MEMORY, and any other
// exception becomes INTERNAL_ERROR. It is noexcept, so nothing unwinds through the C callers.
template <typename F> tarnwell_methods_status Translate(F &&body) noexcept
{
    try {
        return body();
    } catch (const std::bad_alloc &) {
        return TARNWELL_METHODS_OUT_OF_MEMORY;
    } catch (...) {
        return TARNWELL_METHODS_INTERNAL_ERROR;
    }
}

// Writes the findings out when the caller asked for them; a list is always handed over, empty
// when there were none.
void HandOver(const Findings &findings, tarnwell_method_findings **out)
{
    // A null out means the caller wants no findings, so nothing is allocated.
    if (!out)
        return;
    // Built in a unique_ptr, so if a copy throws, the partial list is freed, *out is left
    // untouched and Translate reports the status.
    auto list = std::make_unique<tarnwell_method_findings>();
    list->list.reserve(findings.size());
    for (const Finding &f : findings)
        list->list.push_back(
            {std::string(f.code),
             f.severity == Severity::Error ? TARNWELL_METHOD_ERROR : TARNWELL_METHOD_WARNING,
             std::string(f.input), f.message});
    *out = list.release();
}

// Keeps only the warnings, in their order; used to hand over normal-range GROSS findings once the
// expanded range has shown no error.
Findings WarningsOf(const Findings &findings)
{
    Findings warnings;
    for (const Finding &f : findings)
        if (f.severity == Severity::Warning)
            warnings.push_back(f);
    return warnings;
}

// The range value indexes the two-element model arrays directly, so only these two values may
// reach that indexing.
bool KnownRange(tarnwell_aga8_range range)
{
    return range == TARNWELL_AGA8_NORMAL || range == TARNWELL_AGA8_EXPANDED;
}

// Returns null for an unknown range or method, or for DETAIL on a gas that has no composition;
// every caller turns null into BAD_ARGUMENT.
const GasModel *ModelOf(const tarnwell_gas &gas, tarnwell_gas_method method,
                        tarnwell_aga8_range range)
{
    if (!KnownRange(range))
        return nullptr;
    if (method == TARNWELL_GAS_DETAIL)
        return gas.detail[range] ? &*gas.detail[range] : nullptr;
    if (method == TARNWELL_GAS_GROSS)
        return &*gas.gross[range];
    return nullptr;
}

// Entry r is the range that constructors build into detail[r] and gross[r], and that ModelOf
// selects by the caller's range value.
constexpr Aga8Range kRanges[2] = {Aga8Range::Normal, Aga8Range::Expanded};

} // namespace

extern "C" {

// Returns static literals that the caller must not free; a value outside the switch falls through
// to the generic text.
const char *tarnwell_methods_status_text(tarnwell_methods_status status)
{
    switch (status) {
    case TARNWELL_METHODS_OK:
        return "no error";
    case TARNWELL_METHODS_NULL_POINTER:
        return "a pointer that must not be NULL was NULL";
    case TARNWELL_METHODS_BAD_SIZE:
        return "a struct's size field is not one this library knows";
    case TARNWELL_METHODS_BAD_ARGUMENT:
        return "an argument is not one this function takes";
    case TARNWELL_METHODS_BAD_GAS:
        return "no gas can be made of these inputs";
    case TARNWELL_METHODS_OUT_OF_MEMORY:
        return "out of memory";
    case TARNWELL_METHODS_INTERNAL_ERROR:
        return "a fault inside the library";
    }
    return "unknown status";
}

size_t tarnwell_component_count(void)
{
    return kComponentCount;
}

// An index at or past kComponentCount gives NULL rather than reading past the table.
const char *tarnwell_component_name(size_t index)
{
    // The names are literals, so their views end in a NUL.
    return index < kComponentCount ? kComponentNames[index].data() : nullptr;
}

// A null handle counts as an empty list.
size_t tarnwell_method_findings_count(const tarnwell_method_findings *findings)
{
    return findings ? findings->list.size() : 0;
}

// The caller must set finding->size first. The checks run in this order: null pointers, then size,
// then index. The returned texts borrow from the list and stay valid only until it is freed.
tarnwell_methods_status tarnwell_method_findings_get(const tarnwell_method_findings *findings,
                                                     size_t index, tarnwell_method_finding *finding)
{
    if (!findings || !finding)
        return TARNWELL_METHODS_NULL_POINTER;
    if (finding->size != sizeof(tarnwell_method_finding))
        return TARNWELL_METHODS_BAD_SIZE;
    if (index >= findings->list.size())
        return TARNWELL_METHODS_BAD_ARGUMENT;
    const StoredFinding &f = findings->list[index];
    finding->code = f.code.c_str();
    finding->severity = f.severity;
    finding->input = f.input.c_str();
    finding->message = f.message.c_str();
    return TARNWELL_METHODS_OK;
}

// Linear scan that stops at the first error; a null list has none.
int tarnwell_method_findings_has_error(const tarnwell_method_findings *findings)
{
    if (findings)
        for (const StoredFinding &f : findings->list)
            if (f.severity == TARNWELL_METHOD_ERROR)
                return 1;
    return 0;
}

// Deleting null does nothing, so a null handle may be passed.
void tarnwell_method_findings_free(tarnwell_method_findings *findings)
{
    delete findings;
}

tarnwell_methods_status tarnwell_gas_new(const char *const *names, const double *fractions,
                                         size_t count, tarnwell_gas **gas,
                                         tarnwell_method_findings **findings)
{
    // fractions and names may be NULL only when count is zero.
    if (!gas || (count > 0 && (!names || !fractions)))
        return TARNWELL_METHODS_NULL_POINTER;
    *gas = nullptr;
    // Null names are refused before anything is built, outside Translate.
    for (size_t i = 0; i < count; ++i)
        if (!names[i])
            return TARNWELL_METHODS_NULL_POINTER;
    return Translate([&] {
        // Each view reads its name up to the NUL and lives only for this call;
        // CompositionFromNamed gets the names and fractions in the caller's order.
        std::vector<std::pair<std::string_view, double>> named;
        named.reserve(count);
        for (size_t i = 0; i < count; ++i)
            named.emplace_back(names[i], fractions[i]);
        CheckedComposition checked = CompositionFromNamed(named);
        // On a composition error no gas is made and *gas stays NULL, but the findings still go out
        // so the caller can see why.
        if (HasError(checked.findings)) {
            HandOver(checked.findings, findings);
            return TARNWELL_METHODS_BAD_GAS;
        }
        // Made in a unique_ptr, so an exception while building the models frees the gas and leaves
        // *gas NULL.
        auto made = std::make_unique<tarnwell_gas>();
        made->has_composition = true;
        made->fractions = checked.fractions;
        // Both ranges of both models are built here, so later calls only pick one by index.
        for (int r = 0; r < 2; ++r) {
            made->detail[r].emplace(checked.fractions, kRanges[r]);
            made->gross[r].emplace(Aga8Gross::FromComposition(checked.fractions, kRanges[r]));
        }
        // Any warnings go out alongside the new gas.
        HandOver(checked.findings, findings);
        *gas = made.release();
        return TARNWELL_METHODS_OK;
    });
}

tarnwell_methods_status tarnwell_gross_gas_new(double relative_density, double heating_value,
                                               double nitrogen, double carbon_dioxide,
                                               tarnwell_gas **gas,
                                               tarnwell_method_findings **findings)
{
    if (!gas)
        return TARNWELL_METHODS_NULL_POINTER;
    *gas = nullptr;
    return Translate([&] {
        // A NaN input means it was not given. Exactly one of heating value and nitrogen must be
        // given. For example, a heating value with NaN nitrogen gives true == false, so the gas is
        // made by method 1. With both given or neither given, the two sides are equal and the gas
        // is refused.
        const bool method1 = !std::isnan(heating_value);
        if (method1 == !std::isnan(nitrogen)) {
            HandOver({{"aga8-gross-method", Severity::Error, "heating_value",
                       method1 ? "Give either a heating value (GROSS method 1) or a nitrogen "
                                 "fraction (method 2), not both."
                               : "Give a heating value (GROSS method 1) or a nitrogen fraction "
                                 "(method 2)."}},
                     findings);
            return TARNWELL_METHODS_BAD_GAS;
        }
        // This gas has no composition and no DETAIL models, so later DETAIL requests on it get
        // BAD_ARGUMENT.
        auto made = std::make_unique<tarnwell_gas>();
        for (int r = 0; r < 2; ++r)
            made->gross[r].emplace(method1 ? Aga8Gross::Method1(relative_density, heating_value,
                                                                carbon_dioxide, kRanges[r])
                                           : Aga8Gross::Method2(relative_density, nitrogen,
                                                                carbon_dioxide, kRanges[r]));
        // In the expanded range only what no range choice can mend is an error.
        const Findings &expanded = made->gross[1]->CharacterizationFindings();
        // An expanded-range error refuses the gas, and those expanded findings are what the caller
        // sees.
        if (HasError(expanded)) {
            HandOver(expanded, findings);
            return TARNWELL_METHODS_BAD_GAS;
        }
        // On success only the normal-range warnings go out; normal-range errors neither refuse the
        // gas nor are handed over here.
        HandOver(WarningsOf(made->gross[0]->CharacterizationFindings()), findings);
        *gas = made.release();
        return TARNWELL_METHODS_OK;
    });
}

void tarnwell_gas_free(tarnwell_gas *gas)
{
    delete gas;
}

// Returns 1 only for a gas made by tarnwell_gas_new.
int tarnwell_gas_has_composition(const tarnwell_gas *gas)
{
    return gas && gas->has_composition ? 1 : 0;
}

// Returns NaN rather than failing when the gas is null, has no composition, or the index is at or
// past kComponentCount.
double tarnwell_gas_fraction(const tarnwell_gas *gas, size_t index)
{
    if (!gas || !gas->has_composition || index >= kComponentCount)
        return kNaN;
    return gas->fractions[index];
}

// Always reads the normal-range model. DETAIL on a gas without a composition, or an unknown
// method, gives NaN.
double tarnwell_gas_molar_mass(const tarnwell_gas *gas, tarnwell_gas_method method)
{
    if (!gas)
        return kNaN;
    if (method == TARNWELL_GAS_DETAIL && gas->detail[0])
        return gas->detail[0]->MolarMass();
    if (method == TARNWELL_GAS_GROSS)
        return gas->gross[0]->MolarMass();
    return kNaN;
}

// Call this before tarnwell_gas_at so the size field matches. The texts start as empty literals,
// not NULL.
void tarnwell_gas_state_init(tarnwell_gas_state *state)
{
    if (!state)
        return;
    *state = {sizeof *state, kNaN, kNaN, kNaN, "", ""};
}

// Takes degF and psia and returns density in lbm/ft3. The findings are handed over before the
// state is filled, and the size check guards against a struct of another layout.
tarnwell_methods_status tarnwell_gas_at(const tarnwell_gas *gas, tarnwell_gas_method method,
                                        tarnwell_aga8_range range, double temperature,
                                        double pressure, tarnwell_gas_state *state,
                                        tarnwell_method_findings **findings)
{
    if (!gas || !state)
        return TARNWELL_METHODS_NULL_POINTER;
    if (state->size != sizeof(tarnwell_gas_state))
        return TARNWELL_METHODS_BAD_SIZE;
    const GasModel *model = ModelOf(*gas, method, range);
    if (!model)
        return TARNWELL_METHODS_BAD_ARGUMENT;
    return Translate([&] {
        // For example, 60 degF becomes about 288.706 K, and the pressure is scaled by kPaPerPsi
        // before the model sees it.
        const GasState s = model->At(FromDegF(temperature), pressure * kPaPerPsi);
        HandOver(s.findings, findings);
        state->z = s.z;
        state->density = s.density / kKgPerM3PerLbmPerFt3;
        state->molar_mass = s.molar_mass;
        // The method's texts are literals.
        state->method = s.method.data();
        state->edition = s.edition.data();
        return TARNWELL_METHODS_OK;
    });
}

// Strides are in bytes, so an interleaved array can be read in place. A null z or density skips
// that output. No findings are returned for these rows.
tarnwell_methods_status
tarnwell_gas_at_many(const tarnwell_gas *gas, tarnwell_gas_method method, tarnwell_aga8_range range,
                     size_t count, const double *temperature, ptrdiff_t temperature_stride,
                     const double *pressure, ptrdiff_t pressure_stride, double *z,
                     ptrdiff_t z_stride, double *density, ptrdiff_t density_stride)
{
    if (!gas || (count > 0 && (!temperature || !pressure)))
        return TARNWELL_METHODS_NULL_POINTER;
    const GasModel *model = ModelOf(*gas, method, range);
    if (!model)
        return TARNWELL_METHODS_BAD_ARGUMENT;
    return Translate([&] {
        // Keeps the const-ness of base, so input columns stay const. For example, a stride of 16
        // bytes on row 3 reads 48 bytes past base.
        auto at = [](auto *base, ptrdiff_t stride, size_t i) {
            using Byte = std::conditional_t<std::is_const_v<std::remove_pointer_t<decltype(base)>>,
                                            const char, char>;
            return reinterpret_cast<decltype(base)>(reinterpret_cast<Byte *>(base) +
                                                    static_cast<ptrdiff_t>(i) * stride);
        };
        // If a row throws, the rows already written stay written and Translate reports the status.
        for (size_t i = 0; i < count; ++i) {
            const GasState s = model->At(FromDegF(*at(temperature, temperature_stride, i)),
                                         *at(pressure, pressure_stride, i) * kPaPerPsi);
            if (z)
                *at(z, z_stride, i) = s.z;
            if (density)
                *at(density, density_stride, i) = s.density / kKgPerM3PerLbmPerFt3;
        }
        return TARNWELL_METHODS_OK;
    });
}

// Call this before tarnwell_gas_heating_value so the size field matches; it fills the numbers with
// NaN and the texts with empty literals.
void tarnwell_heating_value_init(tarnwell_heating_value *value)
{
    if (!value)
        return;
    *value = {sizeof *value, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, "", ""};
}

tarnwell_methods_status tarnwell_gas_heating_value(const tarnwell_gas *gas, double base_temperature,
                                                   double base_pressure,
                                                   tarnwell_heating_value *value,
                                                   tarnwell_method_findings **findings)
{
    if (!gas || !value)
        return TARNWELL_METHODS_NULL_POINTER;
    if (value->size != sizeof(tarnwell_heating_value))
        return TARNWELL_METHODS_BAD_SIZE;
    // GPA 2172 needs the composition, so a gas given by GROSS inputs is refused here.
    if (!gas->has_composition)
        return TARNWELL_METHODS_BAD_ARGUMENT;
    return Translate([&] {
        // Converts the base from degF and psia the same way tarnwell_gas_at converts temperature
        // and pressure.
        const BaseConditions base{FromDegF(base_temperature), base_pressure * kPaPerPsi, ""};
        const GpaHeatingValue hv = HeatingValueGpa2172(gas->fractions, base);
        HandOver(hv.findings, findings);
        *value = {sizeof *value,
                  hv.ideal_gross,
                  hv.real_gross,
                  hv.z,
                  hv.molar_mass,
                  hv.relative_density_ideal,
                  hv.relative_density_real,
                  base_temperature,
                  base_pressure,
                  hv.method.data(),
                  hv.constants.data()};
        return TARNWELL_METHODS_OK;
    });
}

double tarnwell_material_expansion(const char *material)
{
    if (!material)
        return kNaN;
    // Both a null name and a name that ExpansionOfMaterial does not know give NaN.
    return ExpansionOfMaterial(material).value_or(kNaN);
}

// Measured values start as NaN, so any the caller leaves unset show up as NaN. The base of 60 degF
// and 14.73 psia is the only base at which a GROSS gas has a heating value (see HeatingValueAt).
void tarnwell_orifice_reading_init(tarnwell_orifice_reading *reading)
{
    if (!reading)
        return;
    *reading = {};
    reading->size = sizeof *reading;
    reading->standard = TARNWELL_AGA3_1992;
    reading->taps = TARNWELL_TAPS_FLANGE;
    reading->static_tap = TARNWELL_STATIC_TAP_UPSTREAM;
    reading->pressure_is_gauge = 0;
    reading->bore = reading->pipe = reading->differential = reading->pressure =
        reading->atmospheric_pressure = reading->temperature = kNaN;
    reading->bore_expansion = kStainlessExpansion;
    reading->pipe_expansion = kCarbonSteelExpansion;
    reading->base_temperature = 60;
    reading->base_pressure = 14.73;
    reading->isentropic_exponent = 1.3;
    reading->viscosity = 0.010268;
}

// Every number starts as NaN and every text as an empty literal; iterations is zeroed by the value
// initialisation.
void tarnwell_orifice_result_init(tarnwell_orifice_result *result)
{
    if (!result)
        return;
    *result = {};
    result->size = sizeof *result;
    for (double *v :
         {&result->cd, &result->ev, &result->y, &result->beta, &result->reynolds,
          &result->z_flowing, &result->z_base, &result->density_flowing, &result->density_base,
          &result->mass_flow, &result->volume_flow, &result->heating_value, &result->energy_flow,
          &result->base_temperature, &result->base_pressure})
        *v = kNaN;
    result->standard = result->edition = result->taps = result->static_tap = result->gas_method =
        result->gas_edition = "";
}

} // extern "C"

namespace {

// OrificeRunner maps each enum with a ternary whose last branch takes every other value, so
// unknown values have to be refused here first.
bool KnownChoices(tarnwell_orifice_standard standard, tarnwell_taps taps,
                  tarnwell_static_tap staticTap)
{
    return (standard == TARNWELL_AGA3_1992 || standard == TARNWELL_ISO5167_2003) &&
           (taps == TARNWELL_TAPS_FLANGE || taps == TARNWELL_TAPS_CORNER ||
            taps == TARNWELL_TAPS_D_AND_D_OVER_2) &&
           (staticTap == TARNWELL_STATIC_TAP_UPSTREAM ||
            staticTap == TARNWELL_STATIC_TAP_DOWNSTREAM);
}

// A row's findings as codes into codes[0 .. capacity), errors first: how many there are. A
// finding's code is a literal of the methods (see Finding), so it outlives the call.
size_t PutCodes(const Findings &findings, tarnwell_method_code *codes, size_t capacity)
{
    // n counts every finding, including those past capacity, so a count above capacity shows
    // truncation. For example, one error and two warnings with a capacity of 2 write the error and
    // the first warning, and return 3.
    size_t n = 0;
    for (Severity severity : {Severity::Error, Severity::Warning})
        for (const Finding &f : findings)
            if (f.severity == severity) {
                if (n < capacity)
                    codes[n] = {f.code.data(), severity == Severity::Error
                                                   ? TARNWELL_METHOD_ERROR
                                                   : TARNWELL_METHOD_WARNING};
                ++n;
            }
    return n;
}

// The gas at the base conditions is the same for every row of a run: solved once, when first
// asked for. Readings often repeat the last row's temperature and pressure (a value held between
// changes, a meter shut in): that flowing state is kept too. Other states as asked.
class KeptStates final : public GasModel
{
public:
    // Holds only a reference, so the wrapped model must outlive this object.
    explicit KeptStates(const GasModel &model) : model_(model) {}

    // Setting the same base again keeps its solved state; a new base drops it, and it is solved
    // again on the next request.
    void SetBase(double temperature_K, double pressure_Pa)
    {
        if (temperature_K == base_[0] && pressure_Pa == base_[1])
            return;
        base_[0] = temperature_K;
        base_[1] = pressure_Pa;
        solved_ = false;
    }

    GasState At(double temperature_K, double pressure_Pa) const override
    {
        // A request at the base is served from the base cache even when it comes as a flowing
        // state.
        if (temperature_K == base_[0] && pressure_Pa == base_[1]) {
            if (!solved_) {
                state_ = model_.At(temperature_K, pressure_Pa);
                solved_ = true;
            }
            return state_;
        }
        // Only one flowing state is kept; any other temperature and pressure replace it.
        if (temperature_K != last_[0] || pressure_Pa != last_[1]) {
            lastState_ = model_.At(temperature_K, pressure_Pa);
            last_[0] = temperature_K;
            last_[1] = pressure_Pa;
        }
        return lastState_;
    }

private:
    const GasModel &model_;
    double base_[2] = {kNaN, kNaN}; // NaN matches nothing
    // These are mutable because At is const in GasModel, yet it fills the caches.
    mutable bool solved_ = false;
    mutable GasState state_;
    mutable double last_[2] = {kNaN, kNaN};
    mutable GasState lastState_;
};

// The flows of many readings of one gas; keeps the heating value of the last base, since rows
// mostly share theirs.
class OrificeRunner
{
public:
    // The enums are mapped once here; Run overwrites every per-row field of reading_.
    OrificeRunner(const tarnwell_gas &gas, const GasModel &model,
                  tarnwell_orifice_standard standard, tarnwell_taps taps,
                  tarnwell_static_tap staticTap, bool gauge)
        : gas_(gas), model_(model)
    {
        reading_.standard = standard == TARNWELL_AGA3_1992 ? OrificeStandard::Aga3_1992
                                                           : OrificeStandard::Iso5167_2003;
        reading_.taps = taps == TARNWELL_TAPS_FLANGE   ? Taps::Flange
                        : taps == TARNWELL_TAPS_CORNER ? Taps::Corner
                                                       : Taps::DAndDOver2;
        reading_.static_tap =
            staticTap == TARNWELL_STATIC_TAP_UPSTREAM ? StaticTap::Upstream : StaticTap::Downstream;
        reading_.pressure_kind = gauge ? PressureKind::Gauge : PressureKind::Absolute;
    }

    // Converts the caller's units to SI: inches to metres, inches of water at 60 degF to Pa, psi
    // to Pa, degF to K and centipoise to Pa·s.
    OrificeResult Run(double bore, double pipe, double boreExpansion, double pipeExpansion,
                      double differential, double pressure, double atmospheric, double temperature,
                      double baseTemperature, double basePressure, double isentropicExponent,
                      double viscosity)
    {
        OrificeReading &r = reading_;
        r.bore_m = MetresFromInches(bore);
        r.pipe_m = MetresFromInches(pipe);
        r.bore_expansion_per_degF = boreExpansion;
        r.pipe_expansion_per_degF = pipeExpansion;
        r.differential_Pa = PaFromInH2O60(differential);
        r.pressure_Pa = PaFromPsi(pressure);
        r.atmospheric_pressure_Pa = PaFromPsi(atmospheric);
        r.temperature_K = FromDegF(temperature);
        r.isentropic_exponent = isentropicExponent;
        r.viscosity_Pa_s = PaSFromCentipoise(viscosity);
        r.base = {FromDegF(baseTemperature), PaFromPsi(basePressure), ""};
        // The heating value must be set before OrificeFlow, which reads heating_value_J_m3 from
        // the reading.
        HeatingValueAt(baseTemperature, basePressure);
        r.heating_value_J_m3 = heatingValue_;
        // Moves the cached base to this row's base before the flow is solved, so z_base and
        // density_base come from the right state.
        model_.SetBase(r.base.temperature_K, r.base.pressure_Pa);
        OrificeResult result = OrificeFlow(r, model_);
        // A row with a flow error reports only its flow findings. Otherwise the kept heating
        // findings are appended, and so they repeat on every row that shares the base.
        if (!HasError(result.findings))
            result.findings.insert(result.findings.end(), heatingFindings_.begin(),
                                   heatingFindings_.end());
        return result;
    }

private:
    void HeatingValueAt(double baseTemperature, double basePressure)
    {
        // The cache is keyed on the base in the caller's units. The flag is needed because
        // heatingBase_ starts at 0 and 0, which a real first row could match.
        if (haveHeating_ && baseTemperature == heatingBase_[0] && basePressure == heatingBase_[1])
            return;
        haveHeating_ = true;
        heatingBase_[0] = baseTemperature;
        heatingBase_[1] = basePressure;
        heatingFindings_.clear();
        // The value is reset so that a base with no usable heating value gives NaN, and with it no
        // energy flow.
        heatingValue_ = kNaN;
        if (gas_.has_composition) {
            const GpaHeatingValue hv = HeatingValueGpa2172(
                gas_.fractions, {FromDegF(baseTemperature), PaFromPsi(basePressure), ""});
            heatingFindings_ = hv.findings;
            // A real gross value that is not finite leaves NaN.
            if (std::isfinite(hv.real_gross))
                heatingValue_ = JoulesPerCubicMetre(hv.real_gross);
        } else if (baseTemperature == 60 && basePressure == 14.73) {
            // Uses the normal-range GROSS model for the heating value.
            heatingValue_ = JoulesPerCubicMetre(gas_.gross[0]->HeatingValue());
        } else {
            heatingFindings_.push_back(
                {"heating-value-base", Severity::Warning, "base_temperature",
                 Printf("A gas given by GROSS inputs has its heating value at 60 degF and 14.73 "
                        "psia only; at the base %.10g degF and %.10g psia no energy flow is "
                        "given.",
                        baseTemperature, basePressure)});
        }
    }

    const tarnwell_gas &gas_;
    // Built from the model reference passed to the constructor; it is the model that OrificeFlow
    // sees.
    KeptStates model_;
    OrificeReading reading_;
    // Stays false until the first row, so the first row always computes a heating value.
    bool haveHeating_ = false;
    double heatingBase_[2] = {0, 0};
    double heatingValue_ = kNaN;
    Findings heatingFindings_;
};

} // namespace

extern "C" {

// Works on one reading with a fresh runner, so nothing is cached across calls. Both size fields
// must match.
tarnwell_methods_status tarnwell_orifice_flow(const tarnwell_gas *gas, tarnwell_gas_method method,
                                              tarnwell_aga8_range range,
                                              const tarnwell_orifice_reading *reading,
                                              tarnwell_orifice_result *result,
                                              tarnwell_method_findings **findings)
{
    if (!gas || !reading || !result)
        return TARNWELL_METHODS_NULL_POINTER;
    if (reading->size != sizeof(tarnwell_orifice_reading) ||
        result->size != sizeof(tarnwell_orifice_result))
        return TARNWELL_METHODS_BAD_SIZE;
    const GasModel *model = ModelOf(*gas, method, range);
    if (!model || !KnownChoices(reading->standard, reading->taps, reading->static_tap))
        return TARNWELL_METHODS_BAD_ARGUMENT;
    return Translate([&] {
        const tarnwell_orifice_reading &in = *reading;
        OrificeRunner runner(*gas, *model, in.standard, in.taps, in.static_tap,
                             in.pressure_is_gauge != 0);
        const OrificeResult r =
            runner.Run(in.bore, in.pipe, in.bore_expansion, in.pipe_expansion, in.differential,
                       in.pressure, in.atmospheric_pressure, in.temperature, in.base_temperature,
                       in.base_pressure, in.isentropic_exponent, in.viscosity);
        // The findings go out before the result is filled.
        HandOver(r.findings, findings);
        tarnwell_orifice_result &out = *result;
        out.cd = r.cd;
        out.ev = r.ev;
        out.y = r.y;
        out.beta = r.beta;
        out.reynolds = r.reynolds;
        out.z_flowing = r.z_flowing;
        out.z_base = r.z_base;
        out.density_flowing = r.density_flowing;
        out.density_base = r.density_base;
        out.mass_flow = r.mass_flow;
        out.volume_flow = r.volume_flow;
        out.heating_value = r.heating_value;
        out.energy_flow = r.energy_flow;
        out.iterations = r.iterations;
        // Every text of the result is a literal.
        out.standard = r.standard.data();
        out.edition = r.edition.data();
        out.taps = r.taps.data();
        out.static_tap = r.static_tap.data();
        // An empty view may have a null data pointer, so an empty literal is given instead.
        out.gas_method = r.gas_method.empty() ? "" : r.gas_method.data();
        out.gas_edition = r.gas_edition.empty() ? "" : r.gas_edition.data();
        // The base is echoed in the caller's units, as in tarnwell_gas_heating_value.
        out.base_temperature = in.base_temperature;
        out.base_pressure = in.base_pressure;
        return TARNWELL_METHODS_OK;
    });
}

tarnwell_methods_status
tarnwell_orifice_flow_many(const tarnwell_gas *gas, tarnwell_gas_method method,
                           tarnwell_aga8_range range, const tarnwell_orifice_columns *columns,
                           size_t count, const tarnwell_orifice_outputs *outputs)
{
    // The same run with no codes; counts is null, so no finding codes are written.
    return tarnwell_orifice_flow_many_codes(gas, method, range, columns, count, outputs, nullptr, 0,
                                            nullptr);
}

// One runner serves every row, so base states, flowing states and heating values carry from row to
// row. No findings list is made; codes are the only per-row report.
tarnwell_methods_status
tarnwell_orifice_flow_many_codes(const tarnwell_gas *gas, tarnwell_gas_method method,
                                 tarnwell_aga8_range range, const tarnwell_orifice_columns *columns,
                                 size_t count, const tarnwell_orifice_outputs *outputs,
                                 tarnwell_method_code *codes, size_t capacity, size_t *counts)
{
    if (!gas || !columns || !outputs)
        return TARNWELL_METHODS_NULL_POINTER;
    if (columns->size != sizeof(tarnwell_orifice_columns) ||
        outputs->size != sizeof(tarnwell_orifice_outputs))
        return TARNWELL_METHODS_BAD_SIZE;
    // Gathered only to check that every input column has data.
    const tarnwell_method_column *in[] = {&columns->bore,
                                          &columns->pipe,
                                          &columns->bore_expansion,
                                          &columns->pipe_expansion,
                                          &columns->differential,
                                          &columns->pressure,
                                          &columns->atmospheric_pressure,
                                          &columns->temperature,
                                          &columns->base_temperature,
                                          &columns->base_pressure,
                                          &columns->isentropic_exponent,
                                          &columns->viscosity};
    // With no rows, null column data is allowed.
    if (count > 0) {
        for (const tarnwell_method_column *c : in)
            if (!c->data)
                return TARNWELL_METHODS_NULL_POINTER;
        // codes may be null only when capacity is zero, in which case only the counts are written.
        if (counts && !codes && capacity > 0)
            return TARNWELL_METHODS_NULL_POINTER;
    }
    const GasModel *model = ModelOf(*gas, method, range);
    if (!model || !KnownChoices(columns->standard, columns->taps, columns->static_tap))
        return TARNWELL_METHODS_BAD_ARGUMENT;
    return Translate([&] {
        OrificeRunner runner(*gas, *model, columns->standard, columns->taps, columns->static_tap,
                             columns->pressure_is_gauge != 0);
        // Strides are in bytes, as in tarnwell_gas_at_many.
        const auto get = [](const tarnwell_method_column &c, size_t i) {
            return *reinterpret_cast<const double *>(reinterpret_cast<const char *>(c.data) +
                                                     static_cast<ptrdiff_t>(i) * c.stride);
        };
        // An output with null data is skipped, so callers ask only for the columns they need.
        const auto put = [](const tarnwell_method_output &o, size_t i, double v) {
            if (o.data)
                *reinterpret_cast<double *>(reinterpret_cast<char *>(o.data) +
                                            static_cast<ptrdiff_t>(i) * o.stride) = v;
        };
        const tarnwell_orifice_columns &c = *columns;
        const tarnwell_orifice_outputs &o = *outputs;
        for (size_t i = 0; i < count; ++i) {
            const OrificeResult r = runner.Run(
                get(c.bore, i), get(c.pipe, i), get(c.bore_expansion, i), get(c.pipe_expansion, i),
                get(c.differential, i), get(c.pressure, i), get(c.atmospheric_pressure, i),
                get(c.temperature, i), get(c.base_temperature, i), get(c.base_pressure, i),
                get(c.isentropic_exponent, i), get(c.viscosity, i));
            put(o.cd, i, r.cd);
            put(o.ev, i, r.ev);
            put(o.y, i, r.y);
            put(o.beta, i, r.beta);
            put(o.reynolds, i, r.reynolds);
            put(o.z_flowing, i, r.z_flowing);
            put(o.z_base, i, r.z_base);
            put(o.density_flowing, i, r.density_flowing);
            put(o.density_base, i, r.density_base);
            put(o.mass_flow, i, r.mass_flow);
            put(o.volume_flow, i, r.volume_flow);
            put(o.heating_value, i, r.heating_value);
            put(o.energy_flow, i, r.energy_flow);
            // Each row owns capacity slots; for example, with a capacity of 4, row 2 writes
            // codes[8] to codes[11].
            if (counts)
                counts[i] = PutCodes(r.findings, codes + i * capacity, capacity);
        }
        return TARNWELL_METHODS_OK;
    });
}

} // extern "C"
