// The calculation interfaces of libtarnwell, through its installed headers only.
#include "FlowClass.h"
#include "tarnwell.h"
#include "tarnwell.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

tarnwell::FlowInputs reading(double meter, double bore, double gravity, double temp,
                             double pressure, double differential)
{
    tarnwell::FlowInputs in;
    in.Meter = meter;
    in.Plate = bore;
    in.SpecGravity = gravity;
    in.Temp = temp;
    in.Pressure = pressure;
    in.Difference = differential;
    return in;
}

const tarnwell::FlowInputs kReading = reading(2.067, 0.5, 0.615, 55, 100, 4.9);

const tarnwell::Finding *find(const std::vector<tarnwell::Finding> &findings, std::string_view code)
{
    for (const tarnwell::Finding &f : findings)
        if (f.code == code)
            return &f;
    return nullptr;
}

// Every input lands in its own field: each value below pins one input, worked by hand from
// the factor formulas (temperature 60 makes FTf 1, latitude 45 at sea level makes g standard,
// gravity 0.64 makes Fg 1.25).
TEST(Evaluate, EachInputReachesItsFactor)
{
    tarnwell::FlowInputs in = reading(2.067, 0.5, 0.64, 60, 100, 4.9);
    in.Tb = 32;
    in.Pb = 14.696;
    in.Lat = 45;
    in.Elev = 0;
    const tarnwell::Evaluation e = tarnwell::Evaluate(in);
    EXPECT_TRUE(e.findings.empty());
    EXPECT_EQ(e.failedSteps, 0u);
    EXPECT_EQ(e.factors.FTf, 1.0);
    EXPECT_DOUBLE_EQ(e.factors.FTb, 492.0 / 520);
    EXPECT_DOUBLE_EQ(e.factors.FPb, 14.73 / 14.696);
    EXPECT_DOUBLE_EQ(e.factors.Fg, 1.25);
    EXPECT_EQ(e.factors.Fl, 1.0);
    EXPECT_DOUBLE_EQ(e.factors.Fa, 1 - 8 * 1.85e-5);
    const double beta = 0.5 / 2.067;
    const double hw = 4.9 * 27.71364;
    EXPECT_DOUBLE_EQ(e.factors.Y,
                     1 - (0.41 + 0.35 * std::pow(beta, 4)) * (hw / (27.7 * 114.4)) / 1.3);
    EXPECT_DOUBLE_EQ(e.factors.CPrime, e.factors.All * e.factors.Fb);
    EXPECT_DOUBLE_EQ(e.flow, e.factors.CPrime * 0.024132 * std::sqrt(hw * 114.65));
    EXPECT_DOUBLE_EQ(tarnwell_inches_water_per_psi(), 27.71364);
}

TEST(Evaluate, AtTheServersConditionsGivesCalcFlow)
{
    for (const tarnwell::FlowInputs &in : {kReading, reading(3.068, 1.5, 0.6, 80, 250, 2.0),
                                           reading(4.026, 3.0, 0.7, 60, 50, 1.0)}) {
        FlowClass fresh;
        EXPECT_EQ(tarnwell::Evaluate(in).flow, fresh.CalcFlow(in.Meter, in.Plate, in.SpecGravity,
                                                              in.Temp, in.Pressure, in.Difference));
    }
    EXPECT_NEAR(tarnwell::Evaluate(kReading).flow, 193.904523466119, 1e-9);
}

TEST(Evaluate, AFailedStepIsNamedAndItsFactorMarked)
{
    // A zero differential divides by zero in the Reynolds number step (40, Fr): no flow, and Fr
    // holds no value of this calculation.
    const tarnwell::Evaluation e = tarnwell::Evaluate(reading(2.067, 0.5, 0.615, 55, 100, 0));
    EXPECT_TRUE(std::isnan(e.flow));
    EXPECT_EQ(e.failedSteps, std::uint64_t(1) << 39);
    EXPECT_TRUE(e.notComputed.test(std::size_t(tarnwell::FlowFactor::Fr)));
    EXPECT_EQ(e.notComputed.count(), 1u);
    EXPECT_EQ(e.factors.Y, 1.0);
    ASSERT_NE(find(e.findings, "step-failed"), nullptr);
    EXPECT_NE(find(e.findings, "step-failed")->message.find("40 (Fr)"), std::string::npos);
    EXPECT_EQ(tarnwell::DescribeSteps(e.failedSteps | 1 << 6), "7 (beta), 40 (Fr)");
    EXPECT_EQ(tarnwell::DescribeSteps(e.failedSteps | 1 << 6, TARNWELL_STEPS_NAMES), "beta Fr");
    EXPECT_STREQ(tarnwell::StepName(31), "rho2");
    EXPECT_EQ(tarnwell::StepName(0), nullptr);
    EXPECT_EQ(tarnwell::StepName(47), nullptr);
}

TEST(Findings, NameTheInputTheyAreAbout)
{
    struct Case
    {
        const char *what;
        tarnwell::FlowInputs in;
        const char *code;
        tarnwell::Severity severity;
        tarnwell::FlowInput input;
        const char *inMessage;
    };
    tarnwell::FlowInputs unset = kReading;
    unset.Difference = tarnwell::FlowInputs::kUnset;
    tarnwell::FlowInputs south = kReading;
    south.Lat = -91;
    const Case cases[] = {
        {"bore not below meter", reading(2, 2, 0.615, 55, 100, 4.9), "bore-not-below-meter",
         tarnwell::Severity::Error, tarnwell::FlowInput::Plate, "2"},
        {"unset differential", unset, "input-not-finite", tarnwell::Severity::Error,
         tarnwell::FlowInput::Difference, "differential"},
        {"latitude", south, "latitude-range", tarnwell::Severity::Error, tarnwell::FlowInput::Lat,
         "-91"},
        {"small ratio", reading(2.067, 0.2, 0.615, 55, 100, 4.9), "beta-range",
         tarnwell::Severity::Warning, tarnwell::FlowInput::Plate, "0.2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto &findings :
             {tarnwell::CheckInputs(c.in), tarnwell::Evaluate(c.in).findings}) {
            const tarnwell::Finding *f = find(findings, c.code);
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->severity, c.severity);
            EXPECT_EQ(f->input, c.input);
            EXPECT_NE(f->message.find(c.inMessage), std::string::npos) << f->message;
        }
        EXPECT_EQ(std::isnan(tarnwell::Evaluate(c.in).flow),
                  c.severity == tarnwell::Severity::Error);
        // The codes alone: the errors, in the same order, and no warning.
        std::vector<std::string_view> errors;
        for (const tarnwell::Finding &f : tarnwell::CheckInputs(c.in))
            if (f.severity == tarnwell::Severity::Error)
                errors.push_back(f.code);
        const char *codes[8];
        const std::size_t n = tarnwell::InputErrorCodes(c.in, codes, 8);
        EXPECT_EQ(std::vector<std::string_view>(codes, codes + std::min<std::size_t>(n, 8)),
                  errors);
        EXPECT_EQ(tarnwell::InputErrorCodes(c.in, nullptr, 0), n);
    }
    EXPECT_TRUE(tarnwell::CheckInputs(kReading).empty());
}

TEST(Findings, InputNamesForC)
{
    EXPECT_STREQ(tarnwell_input_name(TARNWELL_INPUT_BORE), "bore");
    EXPECT_STREQ(tarnwell_input_label(TARNWELL_INPUT_BORE), "orifice bore");
    EXPECT_STREQ(tarnwell_input_unit(TARNWELL_INPUT_BASE_PRESSURE), "psia");
    EXPECT_STREQ(tarnwell_input_unit(TARNWELL_INPUT_GRAVITY), "");
    EXPECT_EQ(tarnwell_input_name(TARNWELL_INPUT_NONE), nullptr);
    EXPECT_EQ(tarnwell_input_label(static_cast<tarnwell_input>(11)), nullptr);
    EXPECT_STREQ(tarnwell::flowInputField(tarnwell::FlowInput::Elev).key, "elevation");
}

TEST(Solvers, RoundTripThroughEvaluate)
{
    const double flow = tarnwell::Evaluate(kReading).flow;
    const tarnwell::SolveResult d = tarnwell::SolveDifferential(kReading, flow);
    ASSERT_TRUE(d.solved) << d.message;
    EXPECT_NEAR(d.value, 4.9, 1e-7);
    EXPECT_NEAR(d.flow, flow, 1e-10 * flow);

    tarnwell::FlowInputs noBore = kReading;
    noBore.Plate = tarnwell::FlowInputs::kUnset; // ignored by the solver
    const tarnwell::SolveResult b = tarnwell::SizeBore(noBore, flow);
    ASSERT_TRUE(b.solved) << b.message;
    EXPECT_NEAR(b.value, 0.5, 1e-7);
}

TEST(Solvers, NoSolutionGivesItsReason)
{
    struct Case
    {
        const char *what;
        tarnwell::SolveResult (*solver)(const tarnwell::FlowInputs &, double);
        tarnwell::FlowInputs in;
        double flow;
        const char *code;
    };
    const Case cases[] = {
        {"negative flow", tarnwell::SolveDifferential, kReading, -1, "flow-not-positive"},
        {"beyond the peak", tarnwell::SolveDifferential, kReading, 1e6, "flow-above-maximum"},
        {"no gravity", tarnwell::SizeBore, reading(2.067, 0.5, 0, 55, 100, 4.9), 100,
         "gravity-not-positive"},
        {"bore above the largest", tarnwell::SizeBore, kReading, 1e6, "flow-above-largest-bore"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const tarnwell::SolveResult r = c.solver(c.in, c.flow);
        EXPECT_FALSE(r.solved);
        EXPECT_EQ(r.code, c.code);
        EXPECT_FALSE(r.message.empty());
        EXPECT_TRUE(std::isnan(r.value));
    }
}

// The solver's message is cut to the caller's buffer, still terminated, with its full length
// reported; the C++ layer then has it whole.
TEST(Solvers, MessageIsCutToTheBuffer)
{
    tarnwell_inputs in;
    tarnwell_inputs_init(&in);
    in.meter = 2.067, in.bore = 0.5, in.gravity = 0.615, in.temperature = 55, in.pressure = 100;
    tarnwell_solution s;
    tarnwell_solution_init(&s);
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(tarnwell_solve_differential(&in, 1e6, &s, buffer, 5), TARNWELL_NO_SOLUTION);
    EXPECT_STREQ(s.code, "flow-above-maximum");
    EXPECT_EQ(std::strlen(buffer), 4u);
    EXPECT_EQ(buffer[5], 'x');
    const std::string whole = tarnwell::SolveDifferential(kReading, 1e6).message;
    EXPECT_EQ(s.message_length, whole.size());
    EXPECT_EQ(whole.substr(0, 4), std::string(buffer));
    EXPECT_EQ(tarnwell_solve_differential(&in, 1e6, &s, nullptr, 0), TARNWELL_NO_SOLUTION);
}

// Rows as a caller's array of records: the columns are strided views into it, and the stride
// (13 bytes here) need not be a whole number of doubles.
#pragma pack(push, 1)
struct Record
{
    double meter, bore, gravity, temperature, pressure, differential;
    unsigned char flag;
    double flow;
    unsigned char failed;
};
#pragma pack(pop)

std::vector<tarnwell::FlowInputs> batchRows()
{
    std::vector<tarnwell::FlowInputs> rows;
    for (int i = 0; i < 1100; ++i) // more than one pass of the library's chunks
        rows.push_back(reading(2.067 + i % 7, 0.5 + (i % 5) * 0.2, 0.6 + (i % 3) * 0.05,
                               40 + i % 50, 50 + i, 1 + (i % 11) * 0.7));
    rows[3].Difference = 0;     // a failed step
    rows[500].Plate = 9;        // an input error: bore not below meter
    rows[1099].Pressure = kNaN; // not finite
    rows[1024].Temp = -500;     // below absolute zero
    return rows;
}

void expectRow(double flow, bool failed, const tarnwell::FlowInputs &in, std::size_t i)
{
    const double expected = tarnwell::Evaluate(in, tarnwell::WithFindings::No).flow;
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(flow)) << "row " << i;
        EXPECT_TRUE(failed) << "row " << i;
    } else {
        EXPECT_NEAR(flow, expected, 1e-13 * expected) << "row " << i;
        EXPECT_FALSE(failed) << "row " << i;
    }
}

TEST(Batch, StridedRecordsGiveEachRowsFlow)
{
    const auto rows = batchRows();
    std::vector<Record> records(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        records[i] = {rows[i].Meter,
                      rows[i].Plate,
                      rows[i].SpecGravity,
                      rows[i].Temp,
                      rows[i].Pressure,
                      rows[i].Difference,
                      0,
                      -1,
                      7};
    tarnwell_batch batch;
    tarnwell_batch_init(&batch);
    // Fields of packed records are not aligned: they are named by offset, never bound to a
    // reference. Row 0 reads `first`, row i the record i strides on.
    const auto readRecords = [&](const Record &first, std::ptrdiff_t stride) {
        const std::pair<tarnwell_column tarnwell_batch::*, std::size_t> fields[] = {
            {&tarnwell_batch::meter, offsetof(Record, meter)},
            {&tarnwell_batch::bore, offsetof(Record, bore)},
            {&tarnwell_batch::gravity, offsetof(Record, gravity)},
            {&tarnwell_batch::temperature, offsetof(Record, temperature)},
            {&tarnwell_batch::pressure, offsetof(Record, pressure)},
            {&tarnwell_batch::differential, offsetof(Record, differential)},
        };
        for (const auto &[column, offset] : fields)
            batch.*column = {reinterpret_cast<const char *>(&first) + offset, stride};
    };
    readRecords(records.front(), sizeof(Record));
    char *first = reinterpret_cast<char *>(records.data());
    ASSERT_EQ(tarnwell_flow_batch(&batch, rows.size(), first + offsetof(Record, flow),
                                  sizeof(Record), first + offsetof(Record, failed), sizeof(Record)),
              TARNWELL_OK);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        double flow;
        std::memcpy(&flow, reinterpret_cast<const char *>(&records[i]) + offsetof(Record, flow),
                    sizeof flow);
        ASSERT_LE(records[i].failed, 1) << "row " << i;
        expectRow(flow, records[i].failed == TARNWELL_ROW_FAILED, rows[i], i);
    }
    for (std::size_t i : {3, 500, 1024, 1099})
        EXPECT_EQ(records[i].failed, TARNWELL_ROW_FAILED) << "row " << i;

    // Read backwards (a NumPy view a[::-1]) and written backwards: the same flow for each
    // record.
    readRecords(records.back(), -std::ptrdiff_t(sizeof(Record)));
    std::vector<double> reversed(rows.size());
    ASSERT_EQ(tarnwell_flow_batch(&batch, rows.size(), reinterpret_cast<char *>(&reversed.back()),
                                  -8, nullptr, 0),
              TARNWELL_OK);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        double flow;
        std::memcpy(&flow, reinterpret_cast<const char *>(&records[i]) + offsetof(Record, flow),
                    sizeof flow);
        if (std::isnan(flow))
            EXPECT_TRUE(std::isnan(reversed[i])) << "row " << i;
        else
            EXPECT_NEAR(reversed[i], flow, 1e-13 * flow) << "row " << i;
    }
}

TEST(Batch, ColumnsRepeatedAndWrittenInPlace)
{
    // The differential column is overwritten by the flows, row for row, as a ufunc's in-place
    // call does; the temperatures are a reversed view; the base conditions come from the
    // caller, one value for every row.
    const auto rows = batchRows();
    std::vector<double> temp, differential;
    for (const auto &r : rows) {
        temp.push_back(r.Temp);
        differential.push_back(r.Difference);
    }
    const double meter = 4.026, bore = 2.0, gravity = 0.65, pressure = 300, tb = 32, pb = 14.696;
    tarnwell::FlowBatchInputs in;
    in.Meter = tarnwell::FlowColumn::Repeat(meter);
    in.Plate = tarnwell::FlowColumn::Repeat(bore);
    in.SpecGravity = tarnwell::FlowColumn::Repeat(gravity);
    in.Pressure = tarnwell::FlowColumn::Repeat(pressure);
    in.Temp = tarnwell::FlowColumn::Of(&temp.back(), -1); // read backwards
    in.Difference = tarnwell::FlowColumn::Of(differential.data());
    in.Tb = tarnwell::FlowColumn::Repeat(tb);
    in.Pb = tarnwell::FlowColumn::Repeat(pb);
    std::vector<unsigned char> failed(rows.size(), 9);
    tarnwell::ComputeFlows(in, rows.size(), differential.data(), failed.data());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        tarnwell::FlowInputs row =
            reading(meter, bore, gravity, temp[rows.size() - 1 - i], pressure, rows[i].Difference);
        row.Tb = tb;
        row.Pb = pb;
        expectRow(differential[i], failed[i], row, i);
    }

    // One row alone takes the same rule.
    const double one = 4.9;
    in.Difference = tarnwell::FlowColumn::Repeat(one);
    double flow = 0;
    tarnwell::ComputeFlows(in, 1, &flow);
    tarnwell::FlowInputs row = reading(meter, bore, gravity, temp.back(), pressure, one);
    row.Tb = tb;
    row.Pb = pb;
    expectRow(flow, false, row, 0);
}

TEST(Batch, CodesComeWithTheFlowsAsTheSeparateCallsGiveThem)
{
    auto rows = batchRows();
    rows[7] = reading(kNaN, kNaN, -1, -500, kNaN, -3); // more codes than a row has room for
    std::vector<double> columns[6];
    for (const auto &r : rows) {
        const double values[] = {r.Temp, r.Pressure, r.Difference, r.Meter, r.Plate, r.SpecGravity};
        for (std::size_t c = 0; c < 6; ++c)
            columns[c].push_back(values[c]);
    }
    tarnwell::FlowBatchInputs in;
    in.Temp = tarnwell::FlowColumn::Of(columns[0].data());
    in.Pressure = tarnwell::FlowColumn::Of(columns[1].data());
    in.Difference = tarnwell::FlowColumn::Of(columns[2].data());
    in.Meter = tarnwell::FlowColumn::Of(columns[3].data());
    in.Plate = tarnwell::FlowColumn::Of(columns[4].data());
    in.SpecGravity = tarnwell::FlowColumn::Of(columns[5].data());
    const std::size_t n = rows.size(), capacity = 2;
    std::vector<double> flows(n), alone(n);
    std::vector<unsigned char> failed(n, 9), failedAlone(n, 9);
    std::vector<tarnwell_finding_code> codes(n * capacity, {nullptr, TARNWELL_SEVERITY_ERROR});
    std::vector<std::size_t> counts(n, 99);
    tarnwell::ComputeFlowsWithCodes(in, n, flows.data(), failed.data(), codes.data(), capacity,
                                    counts.data());
    tarnwell::ComputeFlows(in, n, alone.data(), failedAlone.data());
    std::size_t withErrors = 0, withWarningsOnly = 0;
    for (std::size_t i = 0; i < n; ++i) {
        EXPECT_EQ(failed[i], failedAlone[i]) << "row " << i;
        if (std::isnan(alone[i]))
            EXPECT_TRUE(std::isnan(flows[i])) << "row " << i;
        else
            EXPECT_EQ(flows[i], alone[i]) << "row " << i;
        std::array<tarnwell_finding_code, 48> expected;
        const std::size_t count = tarnwell::InputCodes(rows[i], expected.data(), expected.size());
        ASSERT_EQ(counts[i], count) << "row " << i;
        for (std::size_t k = 0; k < std::min(count, capacity); ++k) {
            EXPECT_STREQ(codes[i * capacity + k].code, expected[k].code) << "row " << i;
            EXPECT_EQ(codes[i * capacity + k].severity, expected[k].severity) << "row " << i;
        }
        if (count > 0)
            ++(expected[0].severity == TARNWELL_SEVERITY_ERROR ? withErrors : withWarningsOnly);
    }
    EXPECT_GT(counts[7], capacity);
    EXPECT_GE(withErrors, 4u);
    EXPECT_GT(withWarningsOnly, 0u);

    // Without counts it is the plain batch; codes without room are refused.
    tarnwell_batch batch = tarnwell::detail::toBatch(in);
    double flow = -1;
    EXPECT_EQ(tarnwell_flow_batch_codes(&batch, 1, reinterpret_cast<char *>(&flow), 8, nullptr, 0,
                                        nullptr, 0, nullptr),
              TARNWELL_OK);
    EXPECT_EQ(flow, alone[0]);
    EXPECT_EQ(tarnwell_flow_batch_codes(&batch, 1, reinterpret_cast<char *>(&flow), 8, nullptr, 0,
                                        nullptr, 1, counts.data()),
              TARNWELL_NULL_POINTER);
}

TEST(CInterface, BadArgumentsAreRefusedAndNothingIsWritten)
{
    tarnwell_inputs in;
    tarnwell_inputs_init(&in);
    tarnwell_factors factors;
    tarnwell_factors_init(&factors);
    factors.fr = 5;
    tarnwell_findings *findings = nullptr;
    EXPECT_EQ(tarnwell_evaluate(nullptr, &factors, nullptr), TARNWELL_NULL_POINTER);
    EXPECT_EQ(tarnwell_evaluate(&in, nullptr, nullptr), TARNWELL_NULL_POINTER);
    EXPECT_EQ(tarnwell_check_inputs(&in, nullptr), TARNWELL_NULL_POINTER);
    in.size = sizeof in - 8;
    EXPECT_EQ(tarnwell_evaluate(&in, &factors, &findings), TARNWELL_BAD_SIZE);
    EXPECT_EQ(factors.fr, 5.0);
    EXPECT_EQ(findings, nullptr);
    in.size = sizeof in;
    factors.size = 0;
    EXPECT_EQ(tarnwell_evaluate(&in, &factors, nullptr), TARNWELL_BAD_SIZE);
    factors.size = sizeof factors;

    // Unset readings are reported, one finding each, never taken as 0.
    ASSERT_EQ(tarnwell_evaluate(&in, &factors, &findings), TARNWELL_OK);
    EXPECT_TRUE(std::isnan(factors.flow_mcfd));
    int notFinite = 0;
    for (std::size_t i = 0; i < tarnwell_findings_count(findings); ++i) {
        tarnwell_finding f;
        f.size = sizeof f;
        ASSERT_EQ(tarnwell_findings_get(findings, i, &f), TARNWELL_OK);
        notFinite += std::strcmp(f.code, "input-not-finite") == 0;
    }
    EXPECT_EQ(notFinite, 6);
    tarnwell_finding f;
    f.size = sizeof f;
    EXPECT_EQ(tarnwell_findings_get(findings, tarnwell_findings_count(findings), &f),
              TARNWELL_BAD_ARGUMENT);
    EXPECT_EQ(tarnwell_findings_get(nullptr, 0, &f), TARNWELL_NULL_POINTER);
    f.size = 3;
    EXPECT_EQ(tarnwell_findings_get(findings, 0, &f), TARNWELL_BAD_SIZE);
    tarnwell_findings_free(findings);
    tarnwell_findings_free(nullptr);
    EXPECT_EQ(tarnwell_findings_count(nullptr), 0u);
    const char *code = nullptr;
    EXPECT_EQ(tarnwell_input_error_codes(nullptr, &code, 1), 0u);
    EXPECT_EQ(tarnwell_input_error_codes(&in, nullptr, 1), 0u);
    EXPECT_EQ(tarnwell_input_error_codes(&in, &code, 1), 6u); // six readings unset
    EXPECT_STREQ(code, "input-not-finite");

    tarnwell_solution s;
    tarnwell_solution_init(&s);
    char message[4];
    EXPECT_EQ(tarnwell_size_bore(&in, 100, nullptr, message, 4), TARNWELL_NULL_POINTER);
    EXPECT_EQ(tarnwell_size_bore(&in, 100, &s, nullptr, 4), TARNWELL_NULL_POINTER);
    s.size = 1;
    EXPECT_EQ(tarnwell_size_bore(&in, 100, &s, message, 4), TARNWELL_BAD_SIZE);

    tarnwell_batch batch;
    tarnwell_batch_init(&batch);
    double flow = -1;
    const double v = 1;
    EXPECT_EQ(tarnwell_flow_batch(nullptr, 1, reinterpret_cast<char *>(&flow), 8, nullptr, 0),
              TARNWELL_NULL_POINTER);
    EXPECT_EQ(tarnwell_flow_batch(&batch, 0, nullptr, 0, nullptr, 0), TARNWELL_OK);
    batch.meter = batch.bore = batch.gravity = batch.temperature =
        batch.pressure = {reinterpret_cast<const char *>(&v), 0};
    EXPECT_EQ(tarnwell_flow_batch(&batch, 1, reinterpret_cast<char *>(&flow), 8, nullptr, 0),
              TARNWELL_NULL_POINTER); // the differential column
    batch.differential = batch.meter;
    EXPECT_EQ(tarnwell_flow_batch(&batch, 1, nullptr, 8, nullptr, 0), TARNWELL_NULL_POINTER);
    batch.size = 0;
    EXPECT_EQ(tarnwell_flow_batch(&batch, 1, reinterpret_cast<char *>(&flow), 8, nullptr, 0),
              TARNWELL_BAD_SIZE);
    EXPECT_EQ(flow, -1.0);
    EXPECT_THROW(tarnwell::ComputeFlows(tarnwell::FlowBatchInputs{}, 1, &flow), tarnwell::Error);

    char steps[4] = "abc";
    EXPECT_EQ(tarnwell_describe_steps(1, static_cast<tarnwell_step_style>(2), steps, 4), 0u);
    EXPECT_EQ(tarnwell_describe_steps(1, TARNWELL_STEPS_NAMES, nullptr, 4), 0u);
    EXPECT_EQ(tarnwell_describe_steps(3, TARNWELL_STEPS_NAMES, steps, 3), 4u); // "g Fl"
    EXPECT_STREQ(steps, "g ");
    EXPECT_STREQ(tarnwell_status_text(static_cast<tarnwell_status>(99)), "unknown status");
    tarnwell_inputs_init(nullptr);
    tarnwell_factors_init(nullptr);
    tarnwell_solution_init(nullptr);
    tarnwell_batch_init(nullptr);
}

} // namespace
