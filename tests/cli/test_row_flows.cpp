// The flows of a block of rows: each row as the library gives one reading alone, through rows
// wider than what the methods read, with the reasons, warnings and shut-in meters a batch shows.
#include "row_flows.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Rows as a batch has them: more than the methods' part, so the stride is not theirs.
struct Wide : FlowRow
{
    char record[40] = {};
};

TEST(FactorFlows, EachRowAsTheLibraryEvaluatesItAlone)
{
    tarnwell::FlowInputs base;
    base.Tb = 60;
    base.Pb = 14.73;
    const auto reading = [&](double meter, double pressure, double differential,
                             double temperature = 55) {
        tarnwell::FlowInputs in = base;
        in.Meter = meter;
        in.Plate = 0.5;
        in.SpecGravity = 0.615;
        in.Temp = temperature;
        in.Pressure = pressure;
        in.Difference = differential;
        return in;
    };
    tarnwell::FlowInputs everyReadingWrong = reading(-1, -20, -1, -500);
    everyReadingWrong.Plate = -2;
    everyReadingWrong.SpecGravity = -1;
    const struct
    {
        const char *name;
        tarnwell::FlowInputs in;
        const char *rejectedBefore; // reasons the row had already
        const char *reasons;        // the range checks' error codes
        const char *warnings;
    } cases[] = {
        {"good", reading(2.067, 100, 4.9), "", "", ""},
        // 100 inWC at 2 psig: 0.22 of the absolute static pressure.
        {"a warning", reading(2.067, 2, 100 / 27.67991), "", "", ";warn=differential-ratio"},
        {"shut in", reading(2.067, 100, 0), "", "", ""},
        {"a negative differential", reading(2.067, 100, -1), "", "differential-not-positive", ""},
        {"a meter too small", reading(1.0, 100, 4.9), "", "meter-too-small", ""},
        // No input error, yet the compressibility overflows.
        {"a step fails", reading(2.067, 1e300, 4.9), "",
         "step-failed: z rho1 z1 rho2 z2 rho3 z3 rho4 z4 Z", ""},
        {"rejected before", reading(2.067, 100, 4.9), "missing time", "missing time", ""},
        // More codes than most rows have: all of them, in order.
        {"every reading wrong", everyReadingWrong, "",
         "meter-not-positive; bore-not-positive; gravity-not-positive; "
         "differential-not-positive; temperature-not-positive; pressure-not-positive",
         ""},
        {"good again after them", reading(3.068, 400, 9.5, 70), "", "", ""},
    };
    // With a row rejected before, the good rows are gathered; with none, they are read in
    // place. Either way each row gets what it would alone.
    for (const bool withRejected : {true, false}) {
        SCOPED_TRACE(withRejected ? "a row rejected before" : "every row good");
        std::vector<std::size_t> picked;
        for (std::size_t i = 0; i < std::size(cases); ++i)
            if (withRejected || !*cases[i].rejectedBefore)
                picked.push_back(i);
        std::vector<Wide> rows(picked.size());
        RowNotes notes;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            rows[i].in = RowInputs::Of(cases[picked[i]].in);
            if (*cases[picked[i]].rejectedBefore)
                notes.addReason(rows[i], cases[picked[i]].rejectedBefore);
        }
        FactorFlows flows(base);
        flows.run(FlowRows(std::span<Wide>(rows), notes));

        for (std::size_t i = 0; i < rows.size(); ++i) {
            const auto &c = cases[picked[i]];
            const Wide &row = rows[i];
            SCOPED_TRACE(c.name);
            EXPECT_EQ(notes.reasons(row), c.reasons);
            EXPECT_EQ(row.rejected, *c.reasons != 0);
            EXPECT_EQ(notes.warnings(row), c.warnings);
            EXPECT_EQ(row.noFlow, c.in.Difference == 0);
            if (*c.reasons) {
                EXPECT_TRUE(std::isnan(row.flow));
            } else {
                // The one reading alone, through the library's other door.
                const double alone = row.noFlow ? 0 : tarnwell::Evaluate(c.in).flow;
                EXPECT_NEAR(row.flow, alone, 1e-13 * alone);
            }
        }
    }
}

TEST(MethodFlows, EachRowAsTheLibraryGivesOneReadingAlone)
{
    BatchMethod method;
    method.gas = tarnwell::Gas::FromComposition(
        std::vector<std::pair<std::string, double>>{{"methane", 0.965},
                                                    {"ethane", 0.02},
                                                    {"propane", 0.005},
                                                    {"nitrogen", 0.005},
                                                    {"carbon_dioxide", 0.005}});
    method.meter.atmospheric_pressure = 14.7;
    method.pressureUnit = {1, 0, true}; // psig
    const struct
    {
        const char *name;
        double bore, pipe, pressure, differential, temperature;
        const char *rejectedBefore;
    } cases[] = {
        {"good", 2, 4.026, 855.5, 50, 68, ""},
        {"beta beyond the limit", 3.9, 4.026, 700, 40, 60, ""},
        {"shut in", 2, 4.026, 700, 0, 60, ""},
        {"rejected before", 2, 4.026, 700, 40, 60, "bad number in temperature"},
        {"good again", 1.5, 3.068, 300, 12.5, 40, ""},
    };
    std::vector<Wide> rows(std::size(cases));
    RowNotes notes;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto &c = cases[i];
        rows[i].in.Plate = c.bore;
        rows[i].in.Meter = c.pipe;
        rows[i].in.Pressure = c.pressure;
        rows[i].in.Difference = c.differential;
        rows[i].in.Temp = c.temperature;
        if (*c.rejectedBefore)
            notes.addReason(rows[i], c.rejectedBefore);
    }
    RunMethodFlows(FlowRows(std::span<Wide>(rows), notes), method);

    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto &c = cases[i];
        const Wide &row = rows[i];
        SCOPED_TRACE(c.name);
        if (*c.rejectedBefore) {
            EXPECT_EQ(notes.reasons(row), c.rejectedBefore);
            EXPECT_TRUE(std::isnan(row.flow) && std::isnan(row.energy));
            continue;
        }
        tarnwell_orifice_reading r = method.meter;
        r.bore = c.bore;
        r.pipe = c.pipe;
        r.pressure = c.pressure;
        r.pressure_is_gauge = 1;
        r.differential = c.differential;
        r.temperature = c.temperature;
        const tarnwell::OrificeResult alone = tarnwell::OrificeFlow(*method.gas, r);
        std::string codes;
        for (const auto &f : alone.findings)
            if (f.error)
                codes += (codes.empty() ? "" : "; ") + f.code;
        EXPECT_EQ(notes.reasons(row), codes);
        EXPECT_EQ(row.rejected, !codes.empty());
        EXPECT_EQ(row.noFlow, c.differential == 0);
        if (codes.empty()) {
            EXPECT_EQ(row.flow, alone.numbers.volume_flow);
            EXPECT_EQ(row.energy, alone.numbers.energy_flow);
        }
    }
    EXPECT_NE(notes.reasons(rows[1]).find("beta"), std::string::npos) << notes.reasons(rows[1]);
}

// A block's notes are used again for the next block: a row there gets only its own texts.
TEST(RowNotes, TheNextBlocksRowsGetOnlyTheirOwn)
{
    RowNotes notes;
    FlowRow rejected, warned;
    notes.addReason(rejected, "bad time");
    notes.addReason(rejected, "missing pressure");
    notes.warnings(warned) += ";warn=beta-range";
    EXPECT_EQ(notes.reasons(rejected), "bad time; missing pressure");
    EXPECT_TRUE(rejected.rejected);
    EXPECT_EQ(notes.warnings(warned), ";warn=beta-range");

    notes.clear();
    FlowRow first, second, plain;
    notes.warnings(first) += ";warn=tpr-range";
    notes.addReason(second, "missing time");
    EXPECT_EQ(notes.reasons(first), "");
    EXPECT_FALSE(first.rejected);
    EXPECT_EQ(notes.warnings(first), ";warn=tpr-range");
    EXPECT_EQ(notes.reasons(second), "missing time");
    EXPECT_EQ(notes.warnings(second), "");
    EXPECT_EQ(notes.reasons(plain), "");
    EXPECT_EQ(notes.warnings(plain), "");

    // A shut-in meter's reasons go, and with them its rejection.
    notes.clearReasons(second);
    EXPECT_EQ(notes.reasons(second), "");
    EXPECT_FALSE(second.rejected);
}

} // namespace
