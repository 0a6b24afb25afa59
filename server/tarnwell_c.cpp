/*
 * Exposes a flow-calculation engine to C callers through opaque handles, versioned structs and
 * plain status codes. Each struct-taking export first checks its pointers and that the struct's
 * size field equals this build's sizeof. It then converts the C inputs to engine FlowInputs
 * through the kCFields member-pointer table and runs the engine under a HeldFloatingPoint scope.
 * Results come back as NaN-marked doubles, truncated copies of text, or heap-allocated findings
 * lists that the caller frees. The batch path reads byte-strided columns a chunk at a time and
 * writes a flow and a failure mark for each row.
 */
#include "tarnwell.h"

#include "FlowClass.h"
#include "HeldFloatingPoint.h"
#include "md_batch.h"
#include "md_formulas.h"
#include "md_ranges.h"
#include "md_solve.h"
#include "md_units.h"
#include "md_vbcalc.h"
#include "TarnwellVersion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

// Opaque handle around a FlowClass; tarnwell_flow_class_new creates it and
// tarnwell_flow_class_free destroys it.
struct tarnwell_flow_class
{
    FlowClass object;
};

// The list handed out by tarnwell_evaluate and tarnwell_check_inputs; the code and message
// pointers that tarnwell_findings_get returns point into it, so they stay valid only until
// tarnwell_findings_free.
struct tarnwell_findings
{
    std::vector<Finding> items;
};

namespace {

// Marks a value that was not computed: unset readings from tarnwell_inputs_init, failed batch
// rows, unsolved solutions and rejected flows.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Nothing may unwind through the C boundary: every export funnels its work through here.
template <class R, class F> R guarded(F f, R onError, R onNoMemory) noexcept
{
    // f's return value must convert to R; std::bad_alloc maps to onNoMemory and any other
    // exception to onError.
    try {
        return f();
    } catch (const std::bad_alloc &) {
        return onNoMemory;
    } catch (...) {
        return onError;
    }
}

template <class F> tarnwell_status guardedStatus(F f) noexcept
{
    // Status form: a thrown exception becomes TARNWELL_OUT_OF_MEMORY or TARNWELL_INTERNAL_ERROR
    // instead of reaching C.
    return guarded<tarnwell_status>(f, TARNWELL_INTERNAL_ERROR, TARNWELL_OUT_OF_MEMORY);
}

// The C names of the inputs beside the engine's, in FlowInput order, so that entry i belongs
// to kFlowInputFields[i].
struct CField
{
    FlowInput input;
    const char *name;
    // Member pointer into the single-set struct, for engineInputs.
    double tarnwell_inputs::*value;
    // Member pointer to the matching batch column, for rowInputs and flowBatch.
    tarnwell_column tarnwell_batch::*column;
};

constexpr CField kCFields[] = {
    {FlowInput::Temp, "temperature", &tarnwell_inputs::temperature, &tarnwell_batch::temperature},
    {FlowInput::Tb, "base_temperature", &tarnwell_inputs::base_temperature,
     &tarnwell_batch::base_temperature},
    {FlowInput::Pb, "base_pressure", &tarnwell_inputs::base_pressure,
     &tarnwell_batch::base_pressure},
    {FlowInput::Plate, "bore", &tarnwell_inputs::bore, &tarnwell_batch::bore},
    {FlowInput::Meter, "meter", &tarnwell_inputs::meter, &tarnwell_batch::meter},
    {FlowInput::SpecGravity, "gravity", &tarnwell_inputs::gravity, &tarnwell_batch::gravity},
    {FlowInput::Lat, "latitude", &tarnwell_inputs::latitude, &tarnwell_batch::latitude},
    {FlowInput::Elev, "elevation", &tarnwell_inputs::elevation, &tarnwell_batch::elevation},
    {FlowInput::Pressure, "pressure", &tarnwell_inputs::pressure, &tarnwell_batch::pressure},
    {FlowInput::Difference, "differential", &tarnwell_inputs::differential,
     &tarnwell_batch::differential},
};
// The table must cover every engine input field, one entry each.
static_assert(std::size(kCFields) == kFlowInputFields.size());
// Proves at compile time that entry i names the same input as kFlowInputFields[i] and that its C
// enum value is TARNWELL_INPUT_TEMPERATURE + i, which lets cField index directly; e.g.
// TARNWELL_INPUT_TEMPERATURE + 3 lands on entry 3, bore/Plate.
static_assert([] {
    for (std::size_t i = 0; i < std::size(kCFields); ++i)
        if (kCFields[i].input != kFlowInputFields[i].input ||
            static_cast<int>(kCFields[i].input) != TARNWELL_INPUT_TEMPERATURE + static_cast<int>(i))
            return false;
    return true;
}());
// Ties the C factor constants for C prime and Fb to the engine's FlowFactor values.
static_assert(static_cast<int>(FlowFactor::CPrime) == TARNWELL_FACTOR_C_PRIME &&
              static_cast<int>(FlowFactor::Fb) == TARNWELL_FACTOR_FB);

// The server's fixed base conditions and site, for the defaults of inputs and batches.
constexpr double kServerBase[] = {FlowClass::BaseTemperature, FlowClass::BasePressure,
                                  FlowClass::Latitude, FlowClass::Elevation};

// Turns a C input enum into its table entry, or nullptr outside the table; the name, label and
// unit exports pass that on as NULL.
const CField *cField(tarnwell_input input)
{
    const int i = static_cast<int>(input) - TARNWELL_INPUT_TEMPERATURE;
    return i >= 0 && i < static_cast<int>(std::size(kCFields)) ? &kCFields[i] : nullptr;
}

FlowInputs engineInputs(const tarnwell_inputs &c)
{
    // Each field is copied unchanged, so NaN or out-of-range readings reach the engine and its
    // range checks.
    FlowInputs in;
    for (const CField &f : kCFields)
        in.*flowInputField(f.input).value = c.*f.value;
    return in;
}

double readDouble(const tarnwell_column &column, std::size_t row)
{
    double v;
    // Stride is in bytes and the data may be unaligned, hence memcpy; e.g. row 5 with stride 16
    // reads bytes 80..87, and stride 0 reads the same double for every row.
    std::memcpy(&v, column.data + static_cast<std::ptrdiff_t>(row) * column.stride, sizeof v);
    return v;
}

FlowInputs rowInputs(const tarnwell_batch &batch, std::size_t row)
{
    FlowInputs in;
    for (const CField &f : kCFields)
        in.*flowInputField(f.input).value = readDouble(batch.*f.column, row);
    return in;
}

// Copies text into buffer[0 .. capacity), cut short and terminated; returns its whole length.
std::size_t copyText(std::string_view text, char *buffer, std::size_t capacity)
{
    // With capacity 0 nothing is written, so buffer may be NULL; a return value >= capacity tells
    // the caller the text was cut, e.g. "hello" into capacity 3 writes "he" and returns 5.
    if (capacity > 0) {
        const std::size_t n = std::min(text.size(), capacity - 1);
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
    }
    return text.size();
}

// A code for C: never NULL (an empty string_view may have no data), always terminated (every
// code the engine gives is a string literal).
const char *codeText(std::string_view code)
{
    return code.empty() ? "" : code.data();
}

FlowStepSet stepSet(std::uint64_t bits)
{
    // Bit i-1 stands for step i, as steps count from 1; bits past kFlowStepCount are ignored, e.g.
    // 0b101 gives steps 1 and 3.
    FlowStepSet set;
    for (std::size_t i = 1; i <= kFlowStepCount; ++i)
        if (bits >> (i - 1) & 1)
            set.insert(static_cast<FlowStep>(i));
    return set;
}

std::uint64_t stepBits(const FlowStepSet &set)
{
    // Inverse of stepSet: step i sets bit i-1.
    std::uint64_t bits = 0;
    for (std::size_t i = 1; i <= kFlowStepCount; ++i)
        if (set.contains(static_cast<FlowStep>(i)))
            bits |= std::uint64_t(1) << (i - 1);
    return bits;
}

using Solver = SolveResult (*)(const FlowInputs &, double);

tarnwell_status solve(Solver solver, const tarnwell_inputs *inputs, double wanted,
                      tarnwell_solution *solution, char *message, std::size_t capacity)
{
    // message may be NULL only when capacity is 0.
    if (!inputs || !solution || (!message && capacity > 0))
        return TARNWELL_NULL_POINTER;
    if (inputs->size != sizeof *inputs || solution->size != sizeof *solution)
        return TARNWELL_BAD_SIZE;
    return guardedStatus([&] {
        SolveResult r;
        {
            // The scope ends before the results are written back, so the environment covers only
            // the engine call.
            const HeldFloatingPoint held;
            r = solver(engineInputs(*inputs), wanted);
        }
        // An unsolved result still fills code, message and the row-boundary flag; only the two
        // numbers become NaN.
        solution->value = r.solved ? r.value : kNaN;
        solution->flow_mcfd = r.solved ? r.flow : kNaN;
        solution->at_row_boundary = r.atRowBoundary;
        solution->code = codeText(r.code);
        // The full message length is stored even when it was cut to fit capacity.
        solution->message_length = copyText(r.message, message, capacity);
        // No solution is reported as its own status, after the solution has been filled in.
        return r.solved ? TARNWELL_OK : TARNWELL_NO_SOLUTION;
    });
}

// Rows per pass: the engine's marks and flows stay in cache while the range checks follow.
constexpr std::size_t kChunkRows = 1024;

// Where a batch puts each row's finding codes: `capacity` slots a row, and the count.
struct RowCodes
{
    // Row-major: row r's codes start at codes + r * capacity.
    tarnwell_finding_code *codes;
    std::size_t capacity;
    // Gets each row's full code count, which may exceed capacity when some codes did not fit.
    std::size_t *counts;
};

tarnwell_finding_code cCode(const FindingCode &f)
{
    // Any severity other than Error is reported as a warning.
    return {f.code,
            f.severity == Severity::Error ? TARNWELL_SEVERITY_ERROR : TARNWELL_SEVERITY_WARNING};
}

// The flows of one batch, and with `rowCodes` each row's finding codes from the same check
// that decides its mark; the caller has checked the pointers and holds the floating-point
// environment.
void flowBatch(const tarnwell_batch &batch, std::size_t rows, char *flow, std::ptrdiff_t flowStride,
               char *failed, std::ptrdiff_t failedStride, const RowCodes *rowCodes = nullptr)
{
    constexpr std::size_t kColumns = std::size(kCFields);
    // A column the engine cannot read as doubles in place (a stride that is no whole number
    // of doubles, or unaligned data) is copied, a chunk at a time.
    std::vector<double> staging;
    std::array<bool, kColumns> inPlace{};
    for (std::size_t c = 0; c < kColumns; ++c) {
        const tarnwell_column &column = batch.*kCFields[c].column;
        // Stride 0 passes this test, so a constant column such as those set by tarnwell_batch_init
        // is read in place with stride 0.
        inPlace[c] = column.stride % std::ptrdiff_t(sizeof(double)) == 0 &&
                     reinterpret_cast<std::uintptr_t>(column.data) % alignof(double) == 0;
        // Staging is allocated at most once, and only if some column needs copying; column c uses
        // the kChunkRows-double slice at offset c * kChunkRows.
        if (!inPlace[c] && staging.empty())
            staging.resize(kColumns * kChunkRows);
    }
    // Per-chunk outputs of the engine, reused on every pass.
    double flows[kChunkRows];
    unsigned char marks[kChunkRows];
    RowRangeCodes check;
    for (std::size_t first = 0; first < rows; first += kChunkRows) {
        // The last chunk may be short: 2500 rows run as 1024, 1024 and 452.
        const std::size_t n = std::min(kChunkRows, rows - first);
        if (n == 1) { // the vector path would compute a whole block of padding for one row
            // e.g. 1025 rows leave a final chunk of n = 1 that takes this scalar path.
            const FlowRow row = ComputeFlowRow(rowInputs(batch, first));
            flows[0] = row.flow;
            marks[0] = row.failed ? FlowRowFailed : FlowRowOk;
        } else {
            FlowBatchInputs chunk;
            for (std::size_t c = 0; c < kColumns; ++c) {
                const tarnwell_column &column = batch.*kCFields[c].column;
                FlowColumn &target = chunk.*kFlowBatchColumns[c];
                if (inPlace[c]) {
                    // The engine's stride is counted in doubles, so a 24-byte stride becomes 3.
                    target = {reinterpret_cast<const double *>(
                                  column.data + static_cast<std::ptrdiff_t>(first) * column.stride),
                              column.stride / std::ptrdiff_t(sizeof(double))};
                } else {
                    double *copy = staging.data() + c * kChunkRows;
                    for (std::size_t i = 0; i < n; ++i)
                        copy[i] = readDouble(column, first + i);
                    // A copied column is packed, so its stride is 1.
                    target = {copy, 1};
                }
            }
            ComputeFlowBatch(chunk, n, flows, marks);
        }
        // Read row i's inputs before its outputs are written: a ufunc may pass the same memory
        // for both, row for row.
        for (std::size_t i = 0; i < n; ++i) {
            bool inputError;
            if (rowCodes) {
                // With rowCodes, the full range check for the row both supplies the codes and
                // decides the error, so the two cannot disagree.
                const FindingCodes found = check(rowInputs(batch, first + i));
                tarnwell_finding_code *out = rowCodes->codes + (first + i) * rowCodes->capacity;
                // Only the first capacity codes are stored, but counts gets found.count.
                for (std::size_t k = 0; k < std::min(found.count, rowCodes->capacity); ++k)
                    out[k] = cCode(found.items[k]);
                rowCodes->counts[first + i] = found.count;
                inputError = found.hasError();
            } else {
                inputError = check.hasError(rowInputs(batch, first + i));
            }
            // A row fails if the engine marked it or its inputs have an error; either way its flow
            // is NaN.
            const bool bad = marks[i] != FlowRowOk || inputError;
            const double value = bad ? kNaN : flows[i];
            const auto row = static_cast<std::ptrdiff_t>(first + i);
            // The output may be unaligned and byte-strided, as with the inputs.
            std::memcpy(flow + row * flowStride, &value, sizeof value);
            // The failure marks are optional; a NULL failed buffer skips them.
            if (failed)
                failed[row * failedStride] = bad ? TARNWELL_ROW_FAILED : TARNWELL_ROW_OK;
        }
    }
}

} // namespace

namespace {

// The codes of the input checks, each kept by `keep` as it comes, without a message: the
// codes-only calls share it. Returns how many codes there are.
template <class Keep> std::size_t forEachInputCode(const tarnwell_inputs &inputs, Keep keep)
{
    // keep(n, f) reports whether f counts; n is the slot for the next counted code. Any exception
    // yields 0, the same as finding no codes.
    return guarded<std::size_t>(
        [&] {
            FindingCodes found;
            {
                const HeldFloatingPoint held;
                // The empty step set limits this to the input checks.
                found = CheckRangeCodes(engineInputs(inputs), {});
            }
            std::size_t n = 0;
            for (const FindingCode &f : found)
                n += keep(n, f) ? 1 : 0;
            return n;
        },
        0, 0);
}

} // namespace

extern "C" {

tarnwell_flow_class *tarnwell_flow_class_new(void)
{
    // Returns NULL if allocation or construction throws.
    return guarded<tarnwell_flow_class *>([] { return new tarnwell_flow_class; }, nullptr, nullptr);
}

void tarnwell_flow_class_free(tarnwell_flow_class *object)
{
    delete object;
}

double tarnwell_calc_flow(tarnwell_flow_class *object, double meter, double plate,
                          double spec_gravity, double temp, double pressure, double difference)
{
    // 0 stands for both a NULL handle and a thrown exception.
    if (!object)
        return 0;
    return guarded(
        [&] {
            return object->object.CalcFlow(meter, plate, spec_gravity, temp, pressure, difference);
        },
        0.0, 0.0);
}

const char *tarnwell_version(void)
{
    return TARNWELL_VERSION_TEXT;
}

const char *tarnwell_status_text(tarnwell_status status)
{
    // TARNWELL_STATUS_MAX_ENUM and any value outside the enum fall through to "unknown status".
    switch (status) {
    case TARNWELL_OK:
        return "no error";
    case TARNWELL_NULL_POINTER:
        return "a pointer that must not be NULL was NULL";
    case TARNWELL_BAD_SIZE:
        return "a struct's size field is not one this library knows";
    case TARNWELL_BAD_ARGUMENT:
        return "an argument is out of its range";
    case TARNWELL_NO_SOLUTION:
        return "no solution";
    case TARNWELL_OUT_OF_MEMORY:
        return "out of memory";
    case TARNWELL_INTERNAL_ERROR:
        return "internal error";
    case TARNWELL_STATUS_MAX_ENUM:
        break;
    }
    return "unknown status";
}

const char *tarnwell_input_name(tarnwell_input input)
{
    const CField *f = cField(input);
    return f ? f->name : nullptr;
}

const char *tarnwell_input_label(tarnwell_input input)
{
    const CField *f = cField(input);
    return f ? flowInputField(f->input).label : nullptr;
}

const char *tarnwell_input_unit(tarnwell_input input)
{
    const CField *f = cField(input);
    return f ? flowInputField(f->input).unit : nullptr;
}

// The six readings start as NaN so an unset one stays visible, and the base conditions and site
// start as the server's fixed values.
void tarnwell_inputs_init(tarnwell_inputs *inputs)
{
    if (!inputs)
        return;
    *inputs = {};
    inputs->size = sizeof *inputs;
    for (double tarnwell_inputs::*reading :
         {&tarnwell_inputs::meter, &tarnwell_inputs::bore, &tarnwell_inputs::gravity,
          &tarnwell_inputs::temperature, &tarnwell_inputs::pressure,
          &tarnwell_inputs::differential})
        inputs->*reading = kNaN;
    inputs->base_temperature = kServerBase[0];
    inputs->base_pressure = kServerBase[1];
    inputs->latitude = kServerBase[2];
    inputs->elevation = kServerBase[3];
}

// Only the size is set, which is what tarnwell_evaluate checks before it overwrites the struct.
void tarnwell_factors_init(tarnwell_factors *factors)
{
    if (!factors)
        return;
    *factors = {};
    factors->size = sizeof *factors;
}

// factors is both checked and written; findings is optional. With findings, the error decision
// comes from the full check including failed steps; without it, the decision uses the failed steps
// and the input check alone.
tarnwell_status tarnwell_evaluate(const tarnwell_inputs *inputs, tarnwell_factors *factors,
                                  tarnwell_findings **findings)
{
    if (!inputs || !factors)
        return TARNWELL_NULL_POINTER;
    if (inputs->size != sizeof *inputs || factors->size != sizeof *factors)
        return TARNWELL_BAD_SIZE;
    return guardedStatus([&] {
        const FlowInputs in = engineInputs(*inputs);
        std::unique_ptr<tarnwell_findings> list;
        FlowFactors f;
        FlowStepSet failedSteps;
        double flow = 0;
        {
            const HeldFloatingPoint held;
            // As a new flow-server object computes it.
            FlowEngine engine(FlowEngine::NegativeBeta::KeepPreviousK);
            f = engine.ComputeFactors(in);
            failedSteps = engine.FailedSteps();
            bool error;
            if (findings) {
                list = std::make_unique<tarnwell_findings>();
                list->items = CheckRanges(in, failedSteps);
                error = HasError(list->items);
            } else {
                error = !failedSteps.empty() || HasInputError(in);
            }
            // The flow is built from pressure, differential and C prime, then replaced by NaN on
            // any error or a non-finite result.
            flow = flow_formula::flowRate(in.Pressure, in.Difference, f.CPrime);
            if (error || !std::isfinite(flow))
                flow = kNaN;
        }
        // Built in a local and assigned whole, so an exception leaves the caller's struct
        // untouched and the size is always rewritten.
        tarnwell_factors out;
        out.size = sizeof out;
        out.fr = f.Fr;
        out.y = f.Y;
        out.z = f.Z;
        out.fl = f.Fl;
        out.fa = f.Fa;
        out.ftb = f.FTb;
        out.ftf = f.FTf;
        out.fpb = f.FPb;
        out.fb = f.Fb;
        out.fg = f.Fg;
        out.all = f.All;
        out.c_prime = f.CPrime;
        out.flow_mcfd = flow;
        out.failed_steps = stepBits(failedSteps);
        // The not-computed factor bitset is narrowed to 32 bits for C.
        out.not_computed = static_cast<std::uint32_t>(FactorsNotComputed(failedSteps).to_ulong());
        *factors = out;
        // The list is handed over only on success; on an exception unique_ptr frees it and
        // *findings is not written.
        if (findings)
            *findings = list.release();
        return TARNWELL_OK;
    });
}

// findings is required here, and the empty step set means only the inputs are checked.
tarnwell_status tarnwell_check_inputs(const tarnwell_inputs *inputs, tarnwell_findings **findings)
{
    if (!inputs || !findings)
        return TARNWELL_NULL_POINTER;
    if (inputs->size != sizeof *inputs)
        return TARNWELL_BAD_SIZE;
    return guardedStatus([&] {
        auto list = std::make_unique<tarnwell_findings>();
        {
            const HeldFloatingPoint held;
            list->items = CheckRanges(engineInputs(*inputs), {});
        }
        *findings = list.release();
        return TARNWELL_OK;
    });
}

// Keeps only error-severity codes and returns how many there are even past capacity; bad arguments
// also return 0, the same as no errors.
size_t tarnwell_input_error_codes(const tarnwell_inputs *inputs, const char **codes,
                                  size_t capacity)
{
    if (!inputs || inputs->size != sizeof *inputs || (!codes && capacity > 0))
        return 0;
    // A warning returns false, so it takes no slot and does not count.
    return forEachInputCode(*inputs, [&](std::size_t n, const FindingCode &f) {
        if (f.severity != Severity::Error)
            return false;
        if (n < capacity)
            codes[n] = f.code;
        return true;
    });
}

// Like tarnwell_input_error_codes but keeps every code with its severity.
size_t tarnwell_input_codes(const tarnwell_inputs *inputs, tarnwell_finding_code *codes,
                            size_t capacity)
{
    if (!inputs || inputs->size != sizeof *inputs || (!codes && capacity > 0))
        return 0;
    return forEachInputCode(*inputs, [&](std::size_t n, const FindingCode &f) {
        if (n < capacity)
            codes[n] = {f.code, f.severity == Severity::Error ? TARNWELL_SEVERITY_ERROR
                                                              : TARNWELL_SEVERITY_WARNING};
        return true;
    });
}

size_t tarnwell_findings_count(const tarnwell_findings *findings)
{
    // A NULL list counts as empty.
    return findings ? findings->items.size() : 0;
}

tarnwell_status tarnwell_findings_get(const tarnwell_findings *findings, size_t index,
                                      tarnwell_finding *finding)
{
    if (!findings || !finding)
        return TARNWELL_NULL_POINTER;
    if (finding->size != sizeof *finding)
        return TARNWELL_BAD_SIZE;
    // Index must be below tarnwell_findings_count.
    if (index >= findings->items.size())
        return TARNWELL_BAD_ARGUMENT;
    const Finding &f = findings->items[index];
    finding->code = codeText(f.code);
    finding->severity =
        f.severity == Severity::Error ? TARNWELL_SEVERITY_ERROR : TARNWELL_SEVERITY_WARNING;
    // Direct cast, relying on the enum values that the static_assert above checks.
    finding->input = static_cast<tarnwell_input>(f.input);
    finding->message = f.message.c_str();
    return TARNWELL_OK;
}

void tarnwell_findings_free(tarnwell_findings *findings)
{
    delete findings;
}

// Starts unsolved: NaN numbers and an empty, non-NULL code.
void tarnwell_solution_init(tarnwell_solution *solution)
{
    if (!solution)
        return;
    *solution = {};
    solution->size = sizeof *solution;
    solution->value = kNaN;
    solution->flow_mcfd = kNaN;
    solution->code = "";
}

tarnwell_status tarnwell_solve_differential(const tarnwell_inputs *inputs, double flow_mcfd,
                                            tarnwell_solution *solution, char *message,
                                            size_t capacity)
{
    return solve(SolveDifferential, inputs, flow_mcfd, solution, message, capacity);
}

tarnwell_status tarnwell_size_bore(const tarnwell_inputs *inputs, double flow_mcfd,
                                   tarnwell_solution *solution, char *message, size_t capacity)
{
    return solve(SizeBore, inputs, flow_mcfd, solution, message, capacity);
}

const char *tarnwell_step_name(int step)
{
    // Valid steps are 1..kFlowStepCount; anything else gives NULL.
    return step >= 1 && step <= static_cast<int>(kFlowStepCount)
               ? FlowStepName(static_cast<FlowStep>(step))
               : nullptr;
}

size_t tarnwell_describe_steps(uint64_t steps, tarnwell_step_style style, char *buffer,
                               size_t capacity)
{
    // An unknown style or a NULL buffer with nonzero capacity returns 0.
    if ((style != TARNWELL_STEPS_NUMBERED && style != TARNWELL_STEPS_NAMES) ||
        (!buffer && capacity > 0))
        return 0;
    return guarded<std::size_t>(
        [&] {
            const std::string text = DescribeSteps(stepSet(steps), style == TARNWELL_STEPS_NAMES
                                                                       ? StepListStyle::Names
                                                                       : StepListStyle::Numbered);
            // Returns the full text length, so the caller can retry with a larger buffer.
            return copyText(text, buffer, capacity);
        },
        0, 0);
}

// The base and site columns point at the static kServerBase values with stride 0, so every row
// reads the same constant; the reading columns stay NULL, so tarnwell_flow_batch_codes rejects the
// batch until they are set.
void tarnwell_batch_init(tarnwell_batch *batch)
{
    if (!batch)
        return;
    *batch = {};
    batch->size = sizeof *batch;
    const auto fixed = [](const double &value) {
        return tarnwell_column{reinterpret_cast<const char *>(&value), 0};
    };
    batch->base_temperature = fixed(kServerBase[0]);
    batch->base_pressure = fixed(kServerBase[1]);
    batch->latitude = fixed(kServerBase[2]);
    batch->elevation = fixed(kServerBase[3]);
}

tarnwell_status tarnwell_flow_batch(const tarnwell_batch *batch, size_t rows, char *flow,
                                    ptrdiff_t flow_stride, char *failed, ptrdiff_t failed_stride)
{
    // No codes, capacity 0 and no counts: only flows and optional failure marks.
    return tarnwell_flow_batch_codes(batch, rows, flow, flow_stride, failed, failed_stride, nullptr,
                                     0, nullptr);
}

tarnwell_status tarnwell_flow_batch_codes(const tarnwell_batch *batch, size_t rows, char *flow,
                                          ptrdiff_t flow_stride, char *failed,
                                          ptrdiff_t failed_stride, tarnwell_finding_code *codes,
                                          size_t capacity, size_t *counts)
{
    if (!batch)
        return TARNWELL_NULL_POINTER;
    if (batch->size != sizeof *batch)
        return TARNWELL_BAD_SIZE;
    // An empty batch succeeds before the flow buffer and columns are checked, so they may be NULL
    // then.
    if (rows == 0)
        return TARNWELL_OK;
    if (!flow)
        return TARNWELL_NULL_POINTER;
    for (const CField &f : kCFields)
        if (!(batch->*f.column).data)
            return TARNWELL_NULL_POINTER;
    if (!codes && capacity > 0)
        return TARNWELL_NULL_POINTER;
    const RowCodes rowCodes{codes, capacity, counts};
    return guardedStatus([&] {
        // One hold covers the whole batch, as flowBatch expects of its caller.
        const HeldFloatingPoint held;
        // Codes are written only when counts is given; codes with nonzero capacity but no counts
        // are checked yet not filled.
        flowBatch(*batch, rows, flow, flow_stride, failed, failed_stride,
                  counts ? &rowCodes : nullptr);
        return TARNWELL_OK;
    });
}

// These three return the engine's inches-of-water-per-psi constants as they stand, with no
// conversion here.
double tarnwell_inches_water_per_psi(void)
{
    return flow_formula::kInchesWaterPerPsi;
}

double tarnwell_inwc_per_psi(void)
{
    return water_column::kInchesPerPsi;
}

double tarnwell_inh2o60_per_psi(void)
{
    return water_column::kInches60PerPsi;
}
}
