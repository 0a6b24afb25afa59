#include "md_ranges.h"
#include "window_defaults.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace {

const Finding *find(const std::vector<Finding> &findings, std::string_view code)
{
    for (const Finding &f : findings)
        if (f.code == code)
            return &f;
    return nullptr;
}

int count(const std::vector<Finding> &findings, std::string_view code)
{
    int n = 0;
    for (const Finding &f : findings)
        n += f.code == code;
    return n;
}

TEST(CheckRanges, TheWindowDefaultsHaveNoFinding)
{
    EXPECT_TRUE(CheckRanges(windowDefaults(), {}).empty());
    EXPECT_FALSE(HasInputError(windowDefaults()));
}

// One row per finding: `inside` sits on the boundary and must not raise it, `outside` lies just
// beyond and must raise it once, about `input`, with the offending number in the message.
struct Row
{
    const char *code;
    Severity severity;
    FlowInput input;
    double FlowInputs::*field;
    double inside, outside;
    const char *number;
    FlowInputs base = windowDefaults();
};

void PrintTo(const Row &row, std::ostream *os)
{
    *os << row.code << " " << row.inside << " / " << row.outside;
}

FlowInputs with(FlowInputs in, double FlowInputs::*field, double value)
{
    in.*field = value;
    return in;
}

class CheckRangesBoundary : public ::testing::TestWithParam<Row>
{
};

TEST_P(CheckRangesBoundary, RaisedJustBeyondAndNotOnIt)
{
    const Row &row = GetParam();
    const auto inside = CheckRanges(with(row.base, row.field, row.inside), {});
    EXPECT_EQ(find(inside, row.code), nullptr) << "at " << row.inside;

    const FlowInputs outsideInputs = with(row.base, row.field, row.outside);
    const auto outside = CheckRanges(outsideInputs, {});
    ASSERT_EQ(count(outside, row.code), 1) << "at " << row.outside;
    const Finding &f = *find(outside, row.code);
    EXPECT_EQ(f.severity, row.severity);
    EXPECT_EQ(f.input, row.input);
    EXPECT_NE(f.message.find(row.number), std::string::npos) << f.message;
    EXPECT_EQ(HasInputError(outsideInputs), HasError(outside));
}

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kTiny = std::numeric_limits<double>::denorm_min();
constexpr auto E = Severity::Error;
constexpr auto W = Severity::Warning;
using I = FlowInput;
using In = FlowInputs;

FlowInputs gravity07()
{
    // Tpc 385 and Ppc 670: the boundaries of Tpr and Ppr fall on round inputs.
    return with(windowDefaults(), &In::SpecGravity, 0.7);
}

FlowInputs meterOne()
{
    return with(windowDefaults(), &In::Meter, 1); // beta equals the bore
}

FlowInputs absolutePressure16()
{
    return with(windowDefaults(), &In::Pressure, 1.6); // 1.6 + 14.4 is exactly 16
}

INSTANTIATE_TEST_SUITE_P(
    Findings, CheckRangesBoundary,
    ::testing::Values(
        Row{"input-not-finite", E, I::Elev, &In::Elev, 1e308, kNan, "elevation"},
        Row{"meter-not-positive", E, I::Meter, &In::Meter, kTiny, 0, "meter inside diameter 0"},
        Row{"bore-not-positive", E, I::Plate, &In::Plate, kTiny, -0.5, "-0.5 in"},
        Row{"gravity-not-positive", E, I::SpecGravity, &In::SpecGravity, kTiny, 0, "gravity 0"},
        Row{"differential-not-positive", E, I::Difference, &In::Difference, kTiny, 0,
            "differential 0 psi"},
        Row{"temperature-not-positive", E, I::Temp, &In::Temp, std::nextafter(-460.0, 0.0), -460,
            "-460 degF"},
        Row{"pressure-not-positive", E, I::Pressure, &In::Pressure, std::nextafter(-14.4, 0.0),
            -14.4, "-14.4 psig"},
        Row{"bore-not-below-meter", E, I::Plate, &In::Plate, std::nextafter(2.067, 0.0), 2.067,
            "2.067 in"},
        Row{"base-temperature-not-positive", E, I::Tb, &In::Tb, std::nextafter(-460.0, 0.0), -460,
            "-460 degF"},
        Row{"base-pressure-not-positive", E, I::Pb, &In::Pb, kTiny, 0, "base pressure 0 psia"},
        Row{"latitude-range", E, I::Lat, &In::Lat, -90, -90.5, "-90.5"},
        Row{"latitude-range", E, I::Lat, &In::Lat, 90, 90.5, "90.5"},
        Row{"meter-too-small", E, I::Meter, &In::Meter, 1.5, 1.4999, "1.4999 in is below 1.5"},
        Row{"differential-ratio-limit", E, I::Difference, &In::Difference,
            std::nextafter(16.0, 0.0), 16, "16 psi is 1 of", absolutePressure16()},
        Row{"beta-range", W, I::Plate, &In::Plate, 0.15, 0.1499, "0.1499", meterOne()},
        Row{"beta-range", W, I::Plate, &In::Plate, 0.7, 0.7001, "0.7001", meterOne()},
        Row{"differential-ratio", W, I::Difference, &In::Difference, 3.2, 3.2001, "16 psia",
            absolutePressure16()},
        Row{"tpr-range", W, I::Temp, &In::Temp, 2, 1.9, "1.2 to 3", gravity07()},
        Row{"tpr-range", W, I::Temp, &In::Temp, 695, 695.1, "3.00026", gravity07()},
        Row{"ppr-range", W, I::Pressure, &In::Pressure, 0, -0.5, "-0.000746", gravity07()},
        Row{"ppr-range", W, I::Pressure, &In::Pressure, 1340, 1340.5, "2.00075", gravity07()},
        Row{"gravity-range", W, I::SpecGravity, &In::SpecGravity, 0.554, 0.5539, "0.5539"},
        Row{"gravity-range", W, I::SpecGravity, &In::SpecGravity, 1.0, 1.0001, "1.0001"}),
    [](const auto &info) {
        std::string name = info.param.code + std::to_string(info.index);
        for (char &c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

// Inputs the input checks let through but whose factors or flow are not positive; the engine's
// arithmetic gives them as they are, the checks make them errors.
TEST(CheckRanges, AFactorOrFlowThatIsNotPositiveIsAnError)
{
    FlowInputs tinyBore = windowDefaults(); // 1e-162 squared is below the smallest double
    tinyBore.Plate = 1e-162;
    FlowInputs underflow = windowDefaults(); // Fb about 2e-314 and FPb 1.5e-9: C' underflows
    underflow.Plate = 1e-158;
    underflow.Pb = 1e10;
    // E is the bore times 830 - 5000 b + 9000 b^2 - 4200 b^3 + 530 / sqrt(Meter); the cubic is
    // -0.89 at b = 0.3776, so a meter above about 350,000 in makes E negative, and a vanishing
    // differential makes E / sqrt(hw Pf) outweigh the 1 of Fr.
    FlowInputs negativeFr = windowDefaults();
    negativeFr.Meter = 5e5;
    negativeFr.Plate = 0.3776 * 5e5;
    negativeFr.Difference = 1e-15;
    // FTb = (1e307 + 460) / 520 makes C' about 1.5e307, and 0.024132 sqrt(2771.4 * 114.65) =
    // 13.6 carries the flow beyond the largest double: the flow rate gives 0 for it.
    FlowInputs infiniteFlow = windowDefaults();
    infiniteFlow.Meter = 4.026;
    infiniteFlow.Plate = 2;
    infiniteFlow.Tb = 1e307;
    infiniteFlow.Difference = 100;
    const struct
    {
        const char *what;
        FlowInputs in;
        const char *code, *says;
    } cases[] = {
        {"tiny bore", tinyBore, "factor-not-positive", "factor Fb is 0,"},
        {"underflowing flow", underflow, "flow-not-positive", "the flow 0 Mcf/d"},
        {"negative Fr", negativeFr, "factor-not-positive", "factor Fr is -"},
        {"infinite flow", infiniteFlow, "flow-not-positive", "the flow inf Mcf/d"},
    };
    for (const auto &c : cases) {
        const auto findings = CheckRanges(c.in, {});
        ASSERT_EQ(count(findings, c.code), 1) << c.what;
        const Finding &f = *find(findings, c.code);
        EXPECT_EQ(f.severity, Severity::Error) << c.what;
        EXPECT_NE(f.message.find(c.says), std::string::npos) << c.what << ": " << f.message;
        EXPECT_TRUE(HasInputError(c.in)) << c.what;
    }
}

// The readings of the report: negative flows with no error, or with a warning only.
TEST(CheckRanges, TheReportedNegativeFlowsAreErrorsNamingTheInputAndTheLimit)
{
    FlowInputs smallMeter = windowDefaults();
    smallMeter.Meter = 0.25; // (1.6 - 1/0.25)^5 = -79.6 makes Ke, Fb and the flow negative
    smallMeter.Plate = 0.1;
    smallMeter.Difference = 5;
    // 400 / 114.4 = 3.4965; x1 = 400 * 27.71364 / (27.7 * 114.4) = 3.4982 and beta^4 = 0.003424
    // give Y = 1 - 0.411198 * 3.4982 / 1.3 = -0.1065.
    FlowInputs bigDifferential = windowDefaults();
    bigDifferential.Difference = 400;
    const struct
    {
        const char *what;
        FlowInputs in;
        const char *code;
        FlowInput input;
        const char *says;
    } cases[] = {
        {"0.25 in meter", smallMeter, "meter-too-small", FlowInput::Meter,
         "0.25 in is below 1.5 in"},
        {"400 psi at 100 psig", bigDifferential, "differential-ratio-limit", FlowInput::Difference,
         "400 psi is 3.4965 of the absolute static pressure 114.4 psia; it must be below 1"},
    };
    for (const auto &c : cases) {
        const auto findings = CheckRanges(c.in, {});
        ASSERT_FALSE(findings.empty()) << c.what;
        EXPECT_EQ(findings[0].code, c.code) << c.what;
        EXPECT_EQ(findings[0].severity, Severity::Error) << c.what;
        EXPECT_EQ(findings[0].input, c.input) << c.what;
        EXPECT_NE(findings[0].message.find(c.says), std::string::npos)
            << c.what << ": " << findings[0].message;
        EXPECT_TRUE(HasInputError(c.in)) << c.what;
    }
    // Beyond the limit the warning about the same ratio would only repeat the error.
    EXPECT_EQ(find(CheckRanges(bigDifferential, {}), "differential-ratio"), nullptr);
}

// The batch keeps codes alone: the same codes, severities and inputs, in the same order.
TEST(CheckRangeCodes, GiveWhatCheckRangesGivesWithoutMessages)
{
    FlowInputs many = windowDefaults();
    many.SpecGravity = 1.2;
    many.Difference = 0;
    many.Temp = std::numeric_limits<double>::infinity();
    many.Lat = kNan;
    many.Meter = 1;
    FlowInputs warnings = windowDefaults();
    warnings.Plate = 1.9;
    warnings.Pressure = 2;
    warnings.Temp = 900;
    FlowInputs factor = windowDefaults();
    factor.Plate = 1e-162;
    FlowStepSet failed;
    failed.insert(FlowStep::Z);
    const struct
    {
        FlowInputs in;
        FlowStepSet failed;
    } cases[] = {
        {windowDefaults(), {}}, {many, {}}, {warnings, {}}, {factor, {}}, {warnings, failed},
    };
    for (const auto &c : cases) {
        const auto findings = CheckRanges(c.in, c.failed);
        const FindingCodes codes = CheckRangeCodes(c.in, c.failed);
        ASSERT_EQ(codes.count, findings.size());
        for (std::size_t i = 0; i < codes.count; ++i) {
            EXPECT_EQ(codes.items[i].code, findings[i].code);
            EXPECT_EQ(codes.items[i].severity, findings[i].severity);
            EXPECT_EQ(codes.items[i].input, findings[i].input);
        }
        EXPECT_EQ(codes.hasError(), HasError(findings));
    }
}

void expectSameCodes(const FindingCodes &got, const FindingCodes &want, const FlowInputs &in)
{
    const auto row = [&] {
        std::string text;
        for (const FlowInputField &field : kFlowInputFields)
            text += std::string(field.name) + "=" + std::to_string(in.*field.value) + " ";
        return text;
    };
    ASSERT_EQ(got.count, want.count) << row();
    for (std::size_t i = 0; i < got.count; ++i) {
        EXPECT_STREQ(got.items[i].code, want.items[i].code) << row();
        EXPECT_EQ(got.items[i].severity, want.items[i].severity) << row();
        EXPECT_EQ(got.items[i].input, want.items[i].input) << row();
    }
}

// The row check keeps what it learnt of one meter, base and site for the rows that follow: each
// row must still get what the full check gives it alone, whether the meter stays or changes.
TEST(RowRangeCodes, GiveWhatCheckRangeCodesGivesRowAfterRow)
{
    const auto meter = [](auto change) {
        FlowInputs in = windowDefaults();
        change(in);
        return in;
    };
    const FlowInputs meters[] = {
        windowDefaults(),
        gravity07(),
        meter([](In &m) { m.Elev = 0; }),
        meter([](In &m) { m.Elev = -0.0; }),
        meter([](In &m) { m.Elev = kNan; }),
        meter([](In &m) { // beta and gravity warnings, around the row warnings
            m.Meter = 1.5;
            m.Plate = 1.2;
            m.SpecGravity = 1.2;
        }),
        meter([](In &m) { m.Meter = 1.4999; }),  // an error of the meter
        meter([](In &m) { m.Lat = kNan; }),      // not finite
        meter([](In &m) { m.Plate = 1e-162; }),  // a factor not positive
        meter([](In &m) { m.Pb = 1e7; }),        // factors checked in full
        meter([](In &m) { m.Meter = 2000; }),    // the same, no finding
        meter([](In &m) { m.SpecGravity = 0; }), // no Tpr or Ppr
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double tiny = std::nextafter(1e-6, 0.0);
    // Temperature, static and differential pressure, on both sides of every limit that reads
    // them (the Tpr and Ppr limits fall on round numbers at a gravity of 0.7).
    const double readings[][3] = {
        {55, 100, 4.9},    {-460, 100, 4.9},  {std::nextafter(-460.0, 0.0), 100, 4.9},
        {55, -14.4, 4.9},  {55, -14, 4.9},    {55, 100, 0},
        {55, 100, -0.0},   {55, 100, -1},     {55, 100, 1e-6},
        {55, 100, tiny},   {55, 1.6, 16},     {55, 1.6, std::nextafter(16.0, 0.0)},
        {55, 1.6, 3.2},    {55, 1.6, 3.2001}, {1.9, 100, 4.9},
        {2, 100, 4.9},     {695, 100, 4.9},   {695.1, 100, 4.9},
        {55, 0, 4.9},      {55, -0.5, 4.9},   {55, 1340, 4.9},
        {55, 1340.5, 4.9}, {1e6, 1e6, 4.9},   {std::nextafter(1e6, 2e6), 100, 4.9},
        {55, 1.5e6, 4.9},  {kNan, 100, 4.9},  {55, inf, 4.9},
        {55, 100, -inf},   {-inf, kNan, inf}, {1e110, 100, 4.9},
    };
    const auto rowOf = [](FlowInputs in, const double(&r)[3]) {
        in.Temp = r[0];
        in.Pressure = r[1];
        in.Difference = r[2];
        return in;
    };
    // Each row through both doors, each with its own learning.
    RowRangeCodes codes, errors;
    const auto expectSame = [&](const FlowInputs &in) {
        expectSameCodes(codes(in), CheckRangeCodes(in, {}), in);
        EXPECT_EQ(errors.hasError(in), HasInputError(in)) << in.Meter << " " << in.Temp;
    };
    // Runs of rows with one meter, then the meter changing on every row.
    for (const FlowInputs &m : meters)
        for (const auto &r : readings)
            expectSame(rowOf(m, r));
    for (const auto &r : readings)
        for (const FlowInputs &m : meters)
            expectSame(rowOf(m, r));

    // Random rows in and around the working range, a new meter now and then.
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> u(0, 1);
    const auto pick = [&](double lo, double hi) { return lo + (hi - lo) * u(rng); };
    FlowInputs in = windowDefaults();
    for (int i = 0; i < 20000; ++i) {
        if (i % 37 == 0) {
            in.Meter = pick(1, 40);
            in.Plate = pick(0.05, 1.05) * in.Meter;
            in.SpecGravity = pick(0.5, 1.2);
        }
        in.Temp = pick(-500, 1200);
        in.Pressure = pick(-20, 2500);
        in.Difference = pick(-1, 40);
        expectSame(in);
    }
}

TEST(CheckRanges, FailedStepsAreOneErrorNamingEachStep)
{
    FlowStepSet failed;
    failed.insert(FlowStep::beta);
    failed.insert(FlowStep::Fr);
    const auto findings = CheckRanges(windowDefaults(), failed);
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].code, "step-failed");
    EXPECT_EQ(findings[0].severity, Severity::Error);
    EXPECT_EQ(findings[0].input, FlowInput::None);
    EXPECT_NE(findings[0].message.find("7 (beta), 40 (Fr)"), std::string::npos)
        << findings[0].message;
}

TEST(CheckRanges, ErrorsComeBeforeWarningsAndEachNonFiniteInputIsNamed)
{
    FlowInputs in = windowDefaults();
    in.SpecGravity = 1.2;                              // warning
    in.Difference = 0;                                 // error
    in.Temp = std::numeric_limits<double>::infinity(); // error, no temperature checks
    in.Lat = kNan;                                     // error
    const auto findings = CheckRanges(in, {});
    ASSERT_GE(findings.size(), 4u);
    bool warningSeen = false;
    for (const Finding &f : findings) {
        if (f.severity == Severity::Warning)
            warningSeen = true;
        else
            EXPECT_FALSE(warningSeen) << f.code << " after a warning";
    }
    EXPECT_EQ(count(findings, "input-not-finite"), 2);
    EXPECT_EQ(find(findings, "tpr-range"), nullptr);
    EXPECT_EQ(find(findings, "temperature-not-positive"), nullptr);
    EXPECT_NE(find(findings, "gravity-range"), nullptr);
    EXPECT_TRUE(HasError(findings));
    EXPECT_TRUE(HasInputError(in));
}

} // namespace
