// Tarnwell's calculation for C++: the factors and findings of one reading, the two solvers and
// the column batch, with base conditions and site as inputs. A thin layer over the C interface
// of tarnwell.h, so the library exports C symbols only; a status the C interface reports and
// C++ cannot rule out is thrown as tarnwell::Error (std::bad_alloc when out of memory).
#pragma once

#include "FlowClass.h"
#include "tarnwell.h"

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwell {

class Error : public std::runtime_error
{
public:
    explicit Error(tarnwell_status status)
        : std::runtime_error(tarnwell_status_text(status)), status_(status)
    {
    }
    tarnwell_status status() const noexcept { return status_; }

private:
    tarnwell_status status_;
};

namespace detail {
inline void check(tarnwell_status status)
{
    if (status == TARNWELL_OUT_OF_MEMORY)
        throw std::bad_alloc();
    if (status != TARNWELL_OK)
        throw Error(status);
}
} // namespace detail

// The inputs of one calculation; the numbers are those of tarnwell_input.
enum class FlowInput : unsigned char {
    None = TARNWELL_INPUT_NONE,
    Temp = TARNWELL_INPUT_TEMPERATURE,
    Tb = TARNWELL_INPUT_BASE_TEMPERATURE,
    Pb = TARNWELL_INPUT_BASE_PRESSURE,
    Plate = TARNWELL_INPUT_BORE,
    Meter = TARNWELL_INPUT_METER,
    SpecGravity = TARNWELL_INPUT_GRAVITY,
    Lat = TARNWELL_INPUT_LATITUDE,
    Elev = TARNWELL_INPUT_ELEVATION,
    Pressure = TARNWELL_INPUT_PRESSURE,
    Difference = TARNWELL_INPUT_DIFFERENTIAL,
};

// One reading with its base conditions and site, in the engine's units. A reading left unset
// is NaN, which the findings report, never 0; base conditions and site default to the flow
// server's.
struct FlowInputs
{
    static constexpr double kUnset = std::numeric_limits<double>::quiet_NaN();
    double Temp = kUnset;                   // flowing temperature, degF
    double Tb = FlowClass::BaseTemperature; // contract base temperature, degF
    double Pb = FlowClass::BasePressure;    // contract base pressure, psia
    double Plate = kUnset;                  // orifice bore, inches
    double Meter = kUnset;                  // meter run inside diameter, inches
    double SpecGravity = kUnset;            // gas specific gravity (air = 1)
    double Lat = FlowClass::Latitude;       // latitude, degrees
    double Elev = FlowClass::Elevation;     // elevation, feet
    double Pressure = kUnset;               // upstream static pressure, psi gauge
    double Difference = kUnset;             // differential pressure, psi
};

struct FlowInputField
{
    FlowInput input;
    const char *name; // the field's name in FlowInputs
    double FlowInputs::*value;
    const char *key;   // its name in tarnwell_inputs, e.g. "bore"
    const char *label; // what it is, for messages
    const char *unit;  // the engine's unit, "" for none
};

// Every field of FlowInputs once, in declaration order (entry i is FlowInput(i + 1)).
inline const std::array<FlowInputField, 10> &FlowInputFields()
{
    static const std::array<FlowInputField, 10> fields = [] {
        struct Member
        {
            const char *name;
            double FlowInputs::*value;
        };
        constexpr Member members[] = {
            {"Temp", &FlowInputs::Temp},
            {"Tb", &FlowInputs::Tb},
            {"Pb", &FlowInputs::Pb},
            {"Plate", &FlowInputs::Plate},
            {"Meter", &FlowInputs::Meter},
            {"SpecGravity", &FlowInputs::SpecGravity},
            {"Lat", &FlowInputs::Lat},
            {"Elev", &FlowInputs::Elev},
            {"Pressure", &FlowInputs::Pressure},
            {"Difference", &FlowInputs::Difference},
        };
        std::array<FlowInputField, 10> table{};
        for (std::size_t i = 0; i < table.size(); ++i) {
            const auto c = static_cast<tarnwell_input>(TARNWELL_INPUT_TEMPERATURE + int(i));
            table[i] = {static_cast<FlowInput>(c), members[i].name,         members[i].value,
                        tarnwell_input_name(c),    tarnwell_input_label(c), tarnwell_input_unit(c)};
        }
        return table;
    }();
    return fields;
}

// The entry of FlowInputFields() for `input`, which must not be None.
inline const FlowInputField &flowInputField(FlowInput input)
{
    return FlowInputFields()[static_cast<std::size_t>(input) - 1];
}

// Factors of one calculation. All = every factor but Fb; CPrime = All * Fb.
struct FlowFactors
{
    double Fr = 0, Y = 0, Z = 0, Fl = 0, Fa = 0, FTb = 0, FTf = 0, FPb = 0, Fb = 0, Fg = 0;
    double All = 0, CPrime = 0;
};

// Names a field of FlowFactors; the numbers are those of tarnwell_factor.
enum class FlowFactor : unsigned char { Fr, Y, Z, Fl, Fa, FTb, FTf, FPb, Fb, Fg, All, CPrime };

struct FlowFactorField
{
    FlowFactor factor;
    const char *name; // the field's name in FlowFactors
    double FlowFactors::*value;
};

// Every field of FlowFactors once, in declaration order.
inline constexpr std::array<FlowFactorField, 12> kFlowFactorFields = {{
    {FlowFactor::Fr, "Fr", &FlowFactors::Fr},
    {FlowFactor::Y, "Y", &FlowFactors::Y},
    {FlowFactor::Z, "Z", &FlowFactors::Z},
    {FlowFactor::Fl, "Fl", &FlowFactors::Fl},
    {FlowFactor::Fa, "Fa", &FlowFactors::Fa},
    {FlowFactor::FTb, "FTb", &FlowFactors::FTb},
    {FlowFactor::FTf, "FTf", &FlowFactors::FTf},
    {FlowFactor::FPb, "FPb", &FlowFactors::FPb},
    {FlowFactor::Fb, "Fb", &FlowFactors::Fb},
    {FlowFactor::Fg, "Fg", &FlowFactors::Fg},
    {FlowFactor::All, "All", &FlowFactors::All},
    {FlowFactor::CPrime, "CPrime", &FlowFactors::CPrime},
}};

// Indexed by FlowFactor.
using FlowFactorSet = std::bitset<kFlowFactorFields.size()>;

enum class Severity : unsigned char {
    Error = TARNWELL_SEVERITY_ERROR,    // no flow can stand on these inputs
    Warning = TARNWELL_SEVERITY_WARNING // the method is used outside the range it is stated for
};

// One range finding.
struct Finding
{
    std::string_view code; // stable, e.g. "beta-range"; static text
    Severity severity = Severity::Error;
    FlowInput input = FlowInput::None; // the input it is about, if one
    std::string message;               // plain text with the numbers in it
};

inline bool HasError(const std::vector<Finding> &findings)
{
    for (const Finding &f : findings)
        if (f.severity == Severity::Error)
            return true;
    return false;
}

// One calculation on a new engine, as tarnwell_evaluate makes it.
struct Evaluation
{
    FlowFactors factors;
    std::uint64_t failedSteps = 0; // bit n-1 for step n that stored nothing
    FlowFactorSet notComputed;     // the factors whose own step failed
    double flow = 0;               // Mcf/d; NaN when an error finding stands
    std::vector<Finding> findings; // errors first; empty when not asked for
};

namespace detail {
inline tarnwell_inputs toC(const FlowInputs &in)
{
    tarnwell_inputs c;
    tarnwell_inputs_init(&c);
    c.meter = in.Meter;
    c.bore = in.Plate;
    c.gravity = in.SpecGravity;
    c.temperature = in.Temp;
    c.pressure = in.Pressure;
    c.differential = in.Difference;
    c.base_temperature = in.Tb;
    c.base_pressure = in.Pb;
    c.latitude = in.Lat;
    c.elevation = in.Elev;
    return c;
}

inline std::vector<Finding> takeFindings(tarnwell_findings *list)
{
    const std::unique_ptr<tarnwell_findings, decltype(&tarnwell_findings_free)> owner(
        list, tarnwell_findings_free);
    std::vector<Finding> findings;
    const std::size_t n = tarnwell_findings_count(list);
    findings.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        tarnwell_finding f{};
        f.size = sizeof f;
        check(tarnwell_findings_get(list, i, &f));
        findings.push_back({f.code, static_cast<Severity>(f.severity),
                            static_cast<FlowInput>(f.input), f.message});
    }
    return findings;
}
} // namespace detail

enum class WithFindings : bool { No, Yes };

// Every factor, C', the flow and (unless not wanted) the findings of one reading.
inline Evaluation Evaluate(const FlowInputs &in, WithFindings with = WithFindings::Yes)
{
    const tarnwell_inputs c = detail::toC(in);
    tarnwell_factors f;
    tarnwell_factors_init(&f);
    tarnwell_findings *list = nullptr;
    detail::check(tarnwell_evaluate(&c, &f, with == WithFindings::Yes ? &list : nullptr));
    Evaluation e;
    if (list)
        e.findings = detail::takeFindings(list);
    e.factors = {f.fr, f.y, f.z, f.fl, f.fa, f.ftb, f.ftf, f.fpb, f.fb, f.fg, f.all, f.c_prime};
    e.failedSteps = f.failed_steps;
    e.notComputed = FlowFactorSet(f.not_computed);
    e.flow = f.flow_mcfd;
    return e;
}

// The findings about the inputs alone, without a calculation.
inline std::vector<Finding> CheckInputs(const FlowInputs &in)
{
    const tarnwell_inputs c = detail::toC(in);
    tarnwell_findings *list = nullptr;
    detail::check(tarnwell_check_inputs(&c, &list));
    return detail::takeFindings(list);
}

// The codes of the input errors alone, as tarnwell_input_error_codes gives them: how many
// there are, the first `capacity` of them in codes.
inline std::size_t InputErrorCodes(const FlowInputs &in, const char **codes, std::size_t capacity)
{
    const tarnwell_inputs c = detail::toC(in);
    return tarnwell_input_error_codes(&c, codes, capacity);
}

// Every finding's code and severity about the inputs alone, errors first, as
// tarnwell_input_codes gives them: how many there are, the first `capacity` of them in codes.
inline std::size_t InputCodes(const FlowInputs &in, tarnwell_finding_code *codes,
                              std::size_t capacity)
{
    const tarnwell_inputs c = detail::toC(in);
    return tarnwell_input_codes(&c, codes, capacity);
}

// The answer of a solver: a value, or the reason there is none (see tarnwell_solution).
struct SolveResult
{
    bool solved = false;
    double value = 0; // psi or inches; NaN when not solved
    double flow = 0;  // flow at value, Mcf/d
    bool atRowBoundary = false;
    std::string_view code; // static text; empty when solved without remark
    std::string message;
};

namespace detail {
using Solver = tarnwell_status (*)(const tarnwell_inputs *, double, tarnwell_solution *, char *,
                                   std::size_t);

inline SolveResult solve(Solver solver, const FlowInputs &in, double wanted)
{
    const tarnwell_inputs c = toC(in);
    tarnwell_solution s;
    tarnwell_solution_init(&s);
    std::vector<char> message(1024);
    tarnwell_status status = solver(&c, wanted, &s, message.data(), message.size());
    if ((status == TARNWELL_OK || status == TARNWELL_NO_SOLUTION) &&
        s.message_length >= message.size()) {
        message.resize(s.message_length + 1);
        status = solver(&c, wanted, &s, message.data(), message.size());
    }
    if (status != TARNWELL_NO_SOLUTION)
        check(status);
    return {status == TARNWELL_OK,  s.value, s.flow_mcfd,
            s.at_row_boundary != 0, s.code,  std::string(message.data(), s.message_length)};
}
} // namespace detail

// The differential (psi) at which the flow equals flowMcfd (in.Difference is ignored).
inline SolveResult SolveDifferential(const FlowInputs &in, double flowMcfd)
{
    return detail::solve(tarnwell_solve_differential, in, flowMcfd);
}

// The smallest bore (inches) at which the flow equals flowMcfd (in.Plate is ignored).
inline SolveResult SizeBore(const FlowInputs &in, double flowMcfd)
{
    return detail::solve(tarnwell_size_bore, in, flowMcfd);
}

// The quantity numbered step `step` computes ("beta" for 7), or null outside 1 to 46.
inline const char *StepName(int step)
{
    return tarnwell_step_name(step);
}

// The steps set in `steps` (bit n-1 for step n), in order: "7 (beta), 40 (Fr)" or "beta Fr".
inline std::string DescribeSteps(std::uint64_t steps,
                                 tarnwell_step_style style = TARNWELL_STEPS_NUMBERED)
{
    const std::size_t length = tarnwell_describe_steps(steps, style, nullptr, 0);
    std::vector<char> buffer(length + 1);
    tarnwell_describe_steps(steps, style, buffer.data(), buffer.size());
    return std::string(buffer.data(), length);
}

// One input column of a batch: row i reads the double at data + i * stride bytes.
struct FlowColumn
{
    const char *data = nullptr;
    std::ptrdiff_t stride = 0;

    // Consecutive values, or every `step`-th.
    static FlowColumn Of(const double *values, std::ptrdiff_t step = 1)
    {
        return {reinterpret_cast<const char *>(values),
                step * static_cast<std::ptrdiff_t>(sizeof(double))};
    }
    // The same value for every row.
    static FlowColumn Repeat(const double &value) { return Of(&value, 0); }
};

// The inputs of a batch, one column per field of FlowInputs; base conditions and site default
// to the flow server's.
struct FlowBatchInputs
{
    FlowColumn Temp;
    FlowColumn Tb = FlowColumn::Repeat(FlowClass::BaseTemperature);
    FlowColumn Pb = FlowColumn::Repeat(FlowClass::BasePressure);
    FlowColumn Plate, Meter, SpecGravity;
    FlowColumn Lat = FlowColumn::Repeat(FlowClass::Latitude);
    FlowColumn Elev = FlowColumn::Repeat(FlowClass::Elevation);
    FlowColumn Pressure, Difference;
};

// The flows (Mcf/d) of `rows` independent readings into the doubles at flow + i * flowStride
// bytes, NaN where an input has an error or a step fails, and, when failed is not null, a mark
// (TARNWELL_ROW_FAILED for a NaN flow) into the bytes at failed + i * failedStride. Throws
// Error for a column without data.
namespace detail {
inline tarnwell_batch toBatch(const FlowBatchInputs &in)
{
    tarnwell_batch batch;
    tarnwell_batch_init(&batch);
    batch.meter = {in.Meter.data, in.Meter.stride};
    batch.bore = {in.Plate.data, in.Plate.stride};
    batch.gravity = {in.SpecGravity.data, in.SpecGravity.stride};
    batch.temperature = {in.Temp.data, in.Temp.stride};
    batch.pressure = {in.Pressure.data, in.Pressure.stride};
    batch.differential = {in.Difference.data, in.Difference.stride};
    batch.base_temperature = {in.Tb.data, in.Tb.stride};
    batch.base_pressure = {in.Pb.data, in.Pb.stride};
    batch.latitude = {in.Lat.data, in.Lat.stride};
    batch.elevation = {in.Elev.data, in.Elev.stride};
    return batch;
}
} // namespace detail

inline void ComputeFlows(const FlowBatchInputs &in, std::size_t rows, char *flow,
                         std::ptrdiff_t flowStride, char *failed = nullptr,
                         std::ptrdiff_t failedStride = 1)
{
    const tarnwell_batch batch = detail::toBatch(in);
    detail::check(tarnwell_flow_batch(&batch, rows, flow, flowStride, failed, failedStride));
}

// ComputeFlows with each row's input findings from the same check, as
// tarnwell_flow_batch_codes gives them: row i's first `capacity` codes at codes[i * capacity]
// and how many it has at counts[i].
inline void ComputeFlowsWithCodes(const FlowBatchInputs &in, std::size_t rows, char *flow,
                                  std::ptrdiff_t flowStride, char *failed,
                                  std::ptrdiff_t failedStride, tarnwell_finding_code *codes,
                                  std::size_t capacity, std::size_t *counts)
{
    const tarnwell_batch batch = detail::toBatch(in);
    detail::check(tarnwell_flow_batch_codes(&batch, rows, flow, flowStride, failed, failedStride,
                                            codes, capacity, counts));
}

// The same into consecutive outputs.
inline void ComputeFlowsWithCodes(const FlowBatchInputs &in, std::size_t rows, double *flow,
                                  unsigned char *failed, tarnwell_finding_code *codes,
                                  std::size_t capacity, std::size_t *counts)
{
    ComputeFlowsWithCodes(in, rows, reinterpret_cast<char *>(flow), sizeof(double),
                          reinterpret_cast<char *>(failed), 1, codes, capacity, counts);
}

// The same into consecutive outputs.
inline void ComputeFlows(const FlowBatchInputs &in, std::size_t rows, double *flow,
                         unsigned char *failed = nullptr)
{
    ComputeFlows(in, rows, reinterpret_cast<char *>(flow), sizeof(double),
                 reinterpret_cast<char *>(failed), 1);
}

} // namespace tarnwell
