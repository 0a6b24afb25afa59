// Today's methods through libtarnwell's public C and C++ interfaces: AGA-8's printed check
// values reached in US units, the strided call, heating value, and the statuses for bad input.
#include "tarnwell_methods.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using tarnwell::Aga8Range;
using tarnwell::Gas;
using tarnwell::GasMethod;

// Pascals in one psi; Psia divides pascals by it, so 6 MPa becomes 6e6 / 6894.757 ≈ 870.2 psia.
constexpr double kPaPerPsi = 6894.757293168361;
// Kelvin to degrees Fahrenheit: 293.15 K gives 293.15 × 1.8 − 459.67 = 68 degF.
double DegF(double kelvin)
{
    return kelvin * 1.8 - 459.67;
}
double Psia(double megapascal)
{
    return megapascal * 1e6 / kPaPerPsi;
}

// Reads a CSV from the METHODS_CHECK_DATA directory into rows of string cells, with the header row
// kept as rows[0]. A missing file is only a non-fatal failure, so callers then see no rows.
std::vector<std::vector<std::string>> ReadCsv(const std::string &name)
{
    std::ifstream in(std::string(METHODS_CHECK_DATA) + "/" + name);
    EXPECT_TRUE(in) << name;
    std::vector<std::vector<std::string>> rows;
    std::string line;
    while (std::getline(in, line)) {
        // Drops the carriage return of CRLF line endings, so the last cell compares and parses
        // like the others.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::vector<std::string> cells;
        std::stringstream s(line);
        // Splits on bare commas with no quoting; getline gives no cell for a trailing comma, so
        // such a row is one cell shorter.
        for (std::string cell; std::getline(s, cell, ',');)
            cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

// AGA-8's test gas by name, as the names and mole percent of its CSV row.
Gas TestGas(const std::string &name)
{
    // Re-reads the file on each call. Column names come from the header row, and each cell is a
    // mole percent, divided by 100 to give a fraction.
    const auto rows = ReadCsv("aga8_test_gases.csv");
    for (const auto &row : rows)
        if (row[0] == name) {
            std::vector<std::pair<std::string, double>> named;
            for (std::size_t i = 1; i < row.size(); ++i)
                named.emplace_back(rows[0][i], std::stod(row[i]) / 100);
            return Gas::FromComposition(named);
        }
    // An empty composition is refused with BadGas, as the last case of
    // CompositionsThatMakeNoGasNameWhatIsWrong shows. An unknown name therefore records this
    // failure and then throws out of the test.
    ADD_FAILURE() << "no test gas " << name;
    return Gas::FromComposition({});
}

// A finding counts only when both its code and its severity match, so a warning never stands in
// for an error with the same code.
bool HasCode(const tarnwell::MethodFindings &findings, const std::string &code, bool error)
{
    for (const auto &f : findings)
        if (f.code == code && f.error == error)
            return true;
    return false;
}

TEST(MethodsApi, PrintedZOfTheTestGasesInUsUnits)
{
    // checked counts the rows of either method that must give a number; outside counts only GROSS
    // rows beyond its limits.
    int checked = 0, outside = 0;
    for (const auto &row : ReadCsv("aga8_printed_z.csv")) {
        const bool detail = row[0] == "detail";
        // Only detail and gross_comp rows are checked; any other row kind in the file is skipped.
        if (!detail && row[0] != "gross_comp")
            continue;
        const Gas gas = TestGas(row[1]);
        // The file gives kelvin and megapascals, and the gas is asked in degF and psia, so the
        // US-unit entry is what is exercised.
        const double t = DegF(std::stod(row[2])), p = Psia(std::stod(row[3]));
        const auto state = gas.At(t, p, detail ? GasMethod::Detail : GasMethod::Gross);
        SCOPED_TRACE(row[0] + " " + row[1] + " " + row[2] + " K " + row[3] + " MPa");
        // Outside GROSS's 1200 psia and 130 degF: an error, no number.
        if (!detail && (p > 1200 || t > 130)) {
            EXPECT_TRUE(std::isnan(state.z));
            EXPECT_TRUE(HasCode(state.findings,
                                p > 1200 ? "aga8-pressure-range" : "aga8-temperature-range", true));
            ++outside;
            continue;
        }
        // The message after the assertion is evaluated only when it fails, so front() is reached
        // only when findings exist.
        ASSERT_TRUE(state.findings.empty()) << state.findings.front().message;
        EXPECT_NEAR(state.z, std::stod(row[4]), 5e-7);
        // rho = P M / (Z R T) in lbm/ft3, with AGA-8's R = 8.31451 J/(mol K) in US units.
        const double r = 8.31451 * 453.59237 / 1.8 / (kPaPerPsi * 0.028316846592);
        // Comparing as a ratio to 1 makes the 1e-12 tolerance relative, whatever the density's
        // size; t + 459.67 is the temperature in rankine.
        EXPECT_NEAR(state.density / (p * state.molar_mass / (state.z * r * (t + 459.67))), 1,
                    1e-12);
        ++checked;
    }
    // Every in-range row must be counted, so a row that is missed or wrongly skipped shows here,
    // not only as a passing loop.
    EXPECT_EQ(checked, 60 + 30);
    EXPECT_EQ(outside, 30);
}

TEST(MethodsApi, StridedPointsEqualSinglePointsWithNaNWhereAnErrorStands)
{
    // Each tested point is paired with a separate At call on the same gas, so the strided call
    // must match the single call bit for bit.
    const Gas gas = TestGas("Amarillo");
    // Interleaved (temperature, pressure) pairs, one pressure above DETAIL's 1750 psia.
    const double points[][2] = {{32, 14.7}, {60, 500}, {100, 1740}, {120, 1800}, {143, 900}};
    const std::size_t n = std::size(points);
    // The third column is never written; it makes each row 24 bytes, so the output stride differs
    // from the input stride of 16.
    double out[n][3]; // z at stride 24 bytes, density beside it
    // Temperature and pressure share one array at stride sizeof points[0], offset by one double.
    gas.AtMany(n, &points[0][0], sizeof points[0], &points[0][1], sizeof points[0], &out[0][0],
               sizeof out[0], &out[0][1], sizeof out[0]);
    for (std::size_t i = 0; i < n; ++i) {
        // At with its defaults is the reference; EXPECT_EQ below needs exact equality, not
        // closeness.
        const auto one = gas.At(points[i][0], points[i][1]);
        if (i == 3) {
            // The strided call has no findings of its own, so an error there shows only as NaN in
            // both outputs; the reason is read from the single call.
            EXPECT_TRUE(std::isnan(out[i][0]) && std::isnan(out[i][1]));
            EXPECT_TRUE(HasCode(one.findings, "aga8-pressure-range", true));
            continue;
        }
        EXPECT_EQ(out[i][0], one.z);
        EXPECT_EQ(out[i][1], one.density);
    }
    // A stride of 0 repeats the value; a negative stride walks backwards.
    double z[2];
    const double t = 60;
    // Temperature stride 0 gives 60 for both rows. Pressure starts at points[1][1] = 500 and steps
    // back one row to points[0][1] = 14.7. A null density pointer with stride 0 asks for z alone.
    gas.AtMany(2, &t, 0, &points[1][1], -static_cast<std::ptrdiff_t>(sizeof points[0]), z,
               sizeof z[0], nullptr, 0);
    EXPECT_EQ(z[0], gas.At(60, 500).z);
    EXPECT_EQ(z[1], gas.At(60, 14.7).z);
}

TEST(MethodsApi, AmarilloHeatingValueAsAgaReport5PrintsIt)
{
    // With no arguments the heating value is taken at the base that the 1034.8 figure is printed
    // for, which MethodsApiOrifice's tests read as 60 degF and 14.73 psia.
    const auto hv = TestGas("Amarillo").HeatingValueAt();
    EXPECT_TRUE(hv.findings.empty());
    EXPECT_NEAR(hv.molar_mass, 17.5950, 5e-5);
    EXPECT_NEAR(hv.real_gross, 1034.8, 0.05);
    EXPECT_NEAR(hv.relative_density_ideal, 0.6075, 5e-5);
    EXPECT_NEAR(hv.relative_density_real, 0.6086, 5e-5);
    EXPECT_EQ(hv.method, "GPA 2172-09");
    // Another base pressure scales the ideal value exactly.
    EXPECT_NEAR(TestGas("Amarillo").HeatingValueAt(60, 14.696).ideal_gross / hv.ideal_gross,
                14.696 / 14.73, 1e-14);
}

TEST(MethodsApi, CompositionsThatMakeNoGasNameWhatIsWrong)
{
    struct Case
    {
        std::vector<std::pair<std::string, double>> named;
        std::string in_message;
    };
    // Each case must be refused, and the message must contain the given text. In order: a sum of
    // 0.95, an unknown name, a repeated name, a negative fraction, and an empty list whose sum is
    // 0.
    const Case cases[] = {
        {{{"methane", 0.9}, {"ethane", 0.05}}, "0.95"},
        {{{"methane", 0.9}, {"ethene", 0.1}}, "ethene"},
        {{{"methane", 0.9}, {"methane", 0.1}}, "methane"},
        {{{"methane", 1.1}, {"ethane", -0.1}}, "ethane"},
        {{}, "0"},
    };
    for (const Case &c : cases) {
        try {
            Gas::FromComposition(c.named);
            ADD_FAILURE() << "made a gas of " << c.in_message;
        } catch (const tarnwell::BadGas &e) {
            ASSERT_TRUE(tarnwell::HasError(e.findings()));
            EXPECT_NE(std::string(e.what()).find(c.in_message), std::string::npos) << e.what();
        }
    }
}

TEST(MethodsApi, NearlyWholeSumIsNormalisedWithAWarning)
{
    // The sum is 1.005, close enough to one to be rescaled rather than refused.
    const Gas gas = Gas::FromComposition(
        std::vector<std::pair<std::string, double>>{{"methane", 0.955}, {"ethane", 0.05}});
    // The normalisation is reported as exactly one finding, held on the gas, not thrown.
    ASSERT_EQ(gas.Warnings().size(), 1u);
    EXPECT_FALSE(gas.Warnings()[0].error);
    // Index 0 is methane, 0.955 / 1.005 ≈ 0.95025; index 21 lies past the 21 components at 0..20,
    // where tarnwell_component_name(21) is also null, and gives NaN.
    EXPECT_NEAR(gas.Fraction(0), 0.955 / 1.005, 1e-15);
    EXPECT_TRUE(std::isnan(gas.Fraction(21)));
}

TEST(MethodsApi, ExpandedRangeTurnsCompositionErrorsIntoWarnings)
{
    const Gas gas = Gas::FromComposition(std::vector<std::pair<std::string, double>>{
        {"methane", 0.85}, {"hydrogen", 0.15}}); // hydrogen's normal range ends at 10 %
    // The normal range refuses the 15 % hydrogen outright: NaN z, an error finding, and the
    // finding's input names the component.
    const auto normal = gas.At(60, 500);
    EXPECT_TRUE(std::isnan(normal.z));
    ASSERT_TRUE(tarnwell::HasError(normal.findings));
    EXPECT_EQ(normal.findings.front().input, "hydrogen");
    // The expanded range gives a number, and the same composition limit survives only as a
    // warning, so the findings are non-empty but hold no error.
    const auto expanded = gas.At(60, 500, GasMethod::Detail, Aga8Range::Expanded);
    EXPECT_GT(expanded.z, 0.9);
    EXPECT_FALSE(tarnwell::HasError(expanded.findings));
    EXPECT_FALSE(expanded.findings.empty());
    // Pressure stays a limit in the expanded range.
    EXPECT_TRUE(std::isnan(gas.At(60, 2000, GasMethod::Detail, Aga8Range::Expanded).z));
}

TEST(MethodsApi, GrossMethodsFromAmarillosPublishedFiguresAgreeWithItsComposition)
{
    // AGA Report No. 5's Amarillo figures (real relative density 0.6086, 1034.8 Btu/ft3) come
    // from GPA 2172, not AGA-8's own characterization, so agreement is to about 1e-4 in Z.
    const Gas byComposition = TestGas("Amarillo");
    // m1 gives relative density and heating value and leaves the third argument empty; m2 gives
    // the third instead of the heating value. Both give the same last argument.
    const Gas m1 = Gas::FromGross(0.6086, 1034.8, std::nullopt, 0.004676);
    const Gas m2 = Gas::FromGross(0.6086, std::nullopt, 0.031284, 0.004676);
    EXPECT_FALSE(m1.HasComposition());
    // Pressures stay within GROSS's 1200 psia limit, since beyond it z would be NaN.
    for (const double p : {100.0, 600.0, 1200.0}) {
        const double z = byComposition.At(60, p, GasMethod::Gross).z;
        EXPECT_NEAR(m1.At(60, p, GasMethod::Gross).z, z, 3e-4) << p;
        EXPECT_NEAR(m2.At(60, p, GasMethod::Gross).z, z, 3e-4) << p;
    }
    // No composition: DETAIL and a heating value have nothing to work from.
    try {
        m1.At(60, 500, GasMethod::Detail);
        ADD_FAILURE();
    } catch (const tarnwell::MethodsError &e) {
        // Asking for DETAIL without a composition is a usage error, carried as BAD_ARGUMENT in
        // MethodsError, not as a finding.
        EXPECT_EQ(e.status(), TARNWELL_METHODS_BAD_ARGUMENT);
    }
    EXPECT_THROW(m1.HeatingValueAt(), tarnwell::MethodsError);
    // Both or neither of heating value and nitrogen.
    EXPECT_THROW(Gas::FromGross(0.6, 1000, 0.01, 0.01), tarnwell::BadGas);
    EXPECT_THROW(Gas::FromGross(0.6, std::nullopt, std::nullopt, 0.01), tarnwell::BadGas);
    // A description no gas fits, even in the expanded range.
    EXPECT_THROW(Gas::FromGross(-1, 1000, std::nullopt, 0.01), tarnwell::BadGas);
}

TEST(MethodsApi, CStatusesForBadArguments)
{
    const Gas gas = TestGas("GulfCoast");
    tarnwell_gas_state state;
    tarnwell_gas_state_init(&state);
    EXPECT_EQ(tarnwell_gas_at(nullptr, TARNWELL_GAS_DETAIL, TARNWELL_AGA8_NORMAL, 60, 100, &state,
                              nullptr),
              TARNWELL_METHODS_NULL_POINTER);
    // Enum values outside the declared ones, cast in from plain integers, must be refused rather
    // than used.
    EXPECT_EQ(tarnwell_gas_at(gas.get(), TARNWELL_GAS_DETAIL, tarnwell_aga8_range(7), 60, 100,
                              &state, nullptr),
              TARNWELL_METHODS_BAD_ARGUMENT);
    EXPECT_EQ(tarnwell_gas_at(gas.get(), tarnwell_gas_method(9), TARNWELL_AGA8_NORMAL, 60, 100,
                              &state, nullptr),
              TARNWELL_METHODS_BAD_ARGUMENT);
    // A size that does not match the struct is refused before any field is written.
    state.size = 8;
    EXPECT_EQ(tarnwell_gas_at(gas.get(), TARNWELL_GAS_DETAIL, TARNWELL_AGA8_NORMAL, 60, 100, &state,
                              nullptr),
              TARNWELL_METHODS_BAD_SIZE);
    EXPECT_TRUE(std::isnan(state.z)); // nothing written
    EXPECT_EQ(tarnwell_gas_at_many(gas.get(), TARNWELL_GAS_DETAIL, TARNWELL_AGA8_NORMAL, 1, nullptr,
                                   0, nullptr, 0, nullptr, 0, nullptr, 0),
              TARNWELL_METHODS_NULL_POINTER);
    // A non-null dummy proves the failing constructor writes nullptr to its output, so a caller's
    // pointer never holds stale garbage.
    tarnwell_gas *made = reinterpret_cast<tarnwell_gas *>(1);
    const char *name = nullptr;
    const double one = 1;
    // A null name in the array is a null-pointer status, even with a valid fraction.
    EXPECT_EQ(tarnwell_gas_new(&name, &one, 1, &made, nullptr), TARNWELL_METHODS_NULL_POINTER);
    EXPECT_EQ(made, nullptr);
    EXPECT_STREQ(tarnwell_component_name(20), "argon");
    EXPECT_EQ(tarnwell_component_name(21), nullptr);
    // An unknown status still yields a string, never null.
    EXPECT_STREQ(tarnwell_methods_status_text(tarnwell_methods_status(99)), "unknown status");
    // A non-finite reading is an error finding, not a status.
    tarnwell_gas_state_init(&state);
    tarnwell_method_findings *findings = nullptr;
    // A NaN temperature returns OK; the problem comes back as an error finding, and z is NaN.
    ASSERT_EQ(tarnwell_gas_at(gas.get(), TARNWELL_GAS_DETAIL, TARNWELL_AGA8_NORMAL, NAN, 100,
                              &state, &findings),
              TARNWELL_METHODS_OK);
    EXPECT_TRUE(std::isnan(state.z));
    EXPECT_EQ(tarnwell_method_findings_has_error(findings), 1);
    // The findings list was allocated by the call and is released here.
    tarnwell_method_findings_free(findings);
}

} // namespace

namespace {

// A 4-inch AGA-3 meter on the Amarillo gas at AGA-8's printed point 293.15 K, 6 MPa.
tarnwell_orifice_reading AmarilloReading()
{
    // Starts from the library's default reading and overrides only the geometry and the operating
    // point. 6 MPa is about 870.2 psia, and 293.15 K is exactly 68 degF.
    tarnwell_orifice_reading r = tarnwell::OrificeReading();
    r.bore = 2.0;
    r.pipe = 4.026;
    r.differential = 50;
    r.pressure = Psia(6.0);
    r.temperature = DegF(293.15);
    return r;
}

// Columns that give every row the reading `r`, which they point into.
tarnwell_orifice_columns RepeatedColumns(const tarnwell_orifice_reading &r)
{
    // Zeroing leaves every column's data null; size lets the library check the struct's layout, as
    // reading sizes are checked.
    tarnwell_orifice_columns c{};
    c.size = sizeof c;
    c.standard = r.standard;
    c.taps = r.taps;
    c.static_tap = r.static_tap;
    // Stride 0 makes each column repeat one value for all rows. The pointers refer into r, so r
    // must outlive the columns.
    const auto one = [](const double &v) { return tarnwell_method_column{&v, 0}; };
    c.bore = one(r.bore);
    c.pipe = one(r.pipe);
    c.bore_expansion = one(r.bore_expansion);
    c.pipe_expansion = one(r.pipe_expansion);
    c.differential = one(r.differential);
    c.pressure = one(r.pressure);
    c.atmospheric_pressure = one(r.atmospheric_pressure);
    c.temperature = one(r.temperature);
    c.base_temperature = one(r.base_temperature);
    c.base_pressure = one(r.base_pressure);
    c.isentropic_exponent = one(r.isentropic_exponent);
    c.viscosity = one(r.viscosity);
    return c;
}

TEST(MethodsApiOrifice, UsUnitsAtTheDoorAgreeWithTheEquationWorkedHere)
{
    const Gas gas = TestGas("Amarillo");
    const tarnwell_orifice_reading r = AmarilloReading();
    // OrificeFlow is called with its default method and range.
    const auto out = tarnwell::OrificeFlow(gas, r);
    ASSERT_TRUE(out.findings.empty()) << out.findings.front().message;
    const tarnwell_orifice_result &n = out.numbers;
    EXPECT_NEAR(n.z_flowing, 0.880119, 5e-7);   // AGA-8's printed Z
    EXPECT_NEAR(n.heating_value, 1034.8, 0.05); // AGA Report No. 5 at 60 degF, 14.73 psia
    EXPECT_STREQ(n.standard, "AGA-3");
    EXPECT_STREQ(n.edition, "1992");
    EXPECT_STREQ(n.gas_method, "AGA-8 DETAIL");

    // qm = (pi/4) Cd Ev Y d^2 sqrt(2 rho dP) in lbm, ft, s with dP in lbf/ft2 x gc, the bore
    // at flowing temperature; then the volume and energy at base.
    const double dFt = r.bore * (1 + r.bore_expansion * (r.temperature - 68)) / 12;
    // Inches of water to psi by 27.707, then to lbf/ft2 by 144: 50 in gives about 1.8046 psi.
    const double dPsf = r.differential / 27.707 * 144;
    // gc in lbm ft / (lbf s^2), about 32.174, so that sqrt(2 rho dP gc) comes out in lbm/(ft2 s);
    // the 3600 makes the mass flow per hour.
    const double gc = 9.80665 / 0.3048;
    const double qm = 3.14159265358979323846 / 4 * n.cd * n.ev * n.y * dFt * dFt *
                      std::sqrt(2 * n.density_flowing * dPsf * gc) * 3600;
    EXPECT_NEAR(n.mass_flow / qm, 1, 1e-12);
    // Volume is mass per hour times 24, over base density, in thousands, so it is per day in
    // thousands of base cubic feet.
    EXPECT_NEAR(n.volume_flow / (n.mass_flow * 24 / n.density_base / 1000), 1, 1e-12);
    // Energy is the volume back in cubic feet times the heating value, in millions.
    EXPECT_NEAR(n.energy_flow / (n.volume_flow * 1000 * n.heating_value / 1e6), 1, 1e-12);
    // Beta uses both diameters at flowing temperature; at 68 degF it is 2 / 4.026 ≈ 0.4968.
    const double beta = dFt * 12 / (r.pipe * (1 + r.pipe_expansion * (r.temperature - 68)));
    EXPECT_NEAR(n.beta / beta, 1, 1e-14);
    EXPECT_NEAR(n.ev, 1 / std::sqrt(1 - std::pow(beta, 4)), 1e-14);
    // AGA-3's expansion factor, upstream tap: Y = 1 - (0.41 + 0.35 beta^4) x1 / k.
    EXPECT_NEAR(
        n.y, 1 - (0.41 + 0.35 * std::pow(beta, 4)) * (r.differential / 27.707) / r.pressure / 1.3,
        1e-14);
}

TEST(MethodsApiOrifice, DownstreamAndGaugeReadingsAndColumnsEqualTheSingleUpstreamReading)
{
    const Gas gas = TestGas("Amarillo");
    const tarnwell_orifice_reading up = AmarilloReading();
    const double upstream = tarnwell::OrificeFlow(gas, up).numbers.mass_flow;

    tarnwell_orifice_reading down = up;
    down.static_tap = TARNWELL_STATIC_TAP_DOWNSTREAM;
    // A downstream tap reads the upstream pressure less the differential, so the library must add
    // it back and get the same flow.
    down.pressure = up.pressure - up.differential / 27.707;
    EXPECT_NEAR(tarnwell::OrificeFlow(gas, down).numbers.mass_flow / upstream, 1, 1e-14);

    tarnwell_orifice_reading gauge = up;
    gauge.pressure_is_gauge = 1;
    gauge.atmospheric_pressure = 14.4;
    // A gauge reading plus the stated 14.4 psi atmosphere is the same absolute pressure.
    gauge.pressure = up.pressure - 14.4;
    EXPECT_NEAR(tarnwell::OrificeFlow(gas, gauge).numbers.mass_flow / upstream, 1, 1e-14);
    // With a gauge reading and no atmospheric pressure the library gives NaN and an error, never a
    // default atmosphere.
    gauge.atmospheric_pressure = NAN; // never assumed
    const auto none = tarnwell::OrificeFlow(gas, gauge);
    EXPECT_TRUE(std::isnan(none.numbers.mass_flow));
    EXPECT_TRUE(HasCode(none.findings, "orifice-atmospheric-pressure", true));

    // Three rows: the reading, a negative differential, the reading again.
    const double differential[] = {up.differential, -5, up.differential};
    double mass[3], cd[3];
    // Every column repeats the reading except the differential, which steps 8 bytes per row
    // through its own array.
    tarnwell_orifice_columns c = RepeatedColumns(up);
    c.standard = TARNWELL_AGA3_1992;
    c.taps = TARNWELL_TAPS_FLANGE;
    c.static_tap = TARNWELL_STATIC_TAP_UPSTREAM;
    // The rows in the array are the reading, a negative differential and the reading again.
    c.differential = {differential, sizeof(double)};
    tarnwell_orifice_outputs o{};
    o.size = sizeof o;
    o.mass_flow = {mass, sizeof(double)};
    // cd is requested so row 1 can show that a refused row leaves NaN in every output, not just
    // the flow.
    o.cd = {cd, sizeof(double)};
    ASSERT_EQ(
        tarnwell_orifice_flow_many(gas.get(), TARNWELL_GAS_DETAIL, TARNWELL_AGA8_NORMAL, &c, 3, &o),
        TARNWELL_METHODS_OK);
    // Rows 0 and 2 must equal the single call exactly, so the bad row between them leaves nothing
    // behind.
    EXPECT_EQ(mass[0], upstream);
    EXPECT_TRUE(std::isnan(mass[1]) && std::isnan(cd[1]));
    EXPECT_EQ(mass[2], upstream);
    // A null column makes the whole call fail with a status, not a per-row finding.
    c.viscosity.data = nullptr;
    EXPECT_EQ(
        tarnwell_orifice_flow_many(gas.get(), TARNWELL_GAS_DETAIL, TARNWELL_AGA8_NORMAL, &c, 3, &o),
        TARNWELL_METHODS_NULL_POINTER);
}

TEST(MethodsApiOrifice, RowsWithDifferentBaseConditionsEachGetTheirOwnBaseState)
{
    // Base conditions that change from row to row, and back: each row equals the same reading
    // alone, so a base state kept from one row never reaches a row with another base.
    const Gas gas = TestGas("Amarillo");
    const tarnwell_orifice_reading r = AmarilloReading();
    // Rows 0 and 3 share a base, as do rows 1 and 2, and row 4 moves only the temperature.
    // Returning to 60 / 14.73 at row 3 after two rows at 59 shows that no earlier base state is
    // reused.
    const double baseT[] = {60, 59, 59, 60, 32}, baseP[] = {14.73, 14.6959, 14.6959, 14.73, 14.73};
    constexpr std::size_t n = std::size(baseT);
    double zBase[n], volume[n];
    tarnwell_orifice_columns c = RepeatedColumns(r);
    c.base_temperature = {baseT, sizeof(double)};
    c.base_pressure = {baseP, sizeof(double)};
    tarnwell_orifice_outputs o{};
    o.size = sizeof o;
    o.z_base = {zBase, sizeof(double)};
    o.volume_flow = {volume, sizeof(double)};
    ASSERT_EQ(
        tarnwell_orifice_flow_many(gas.get(), TARNWELL_GAS_DETAIL, TARNWELL_AGA8_NORMAL, &c, n, &o),
        TARNWELL_METHODS_OK);
    for (std::size_t i = 0; i < n; ++i) {
        tarnwell_orifice_reading alone = r;
        alone.base_temperature = baseT[i];
        alone.base_pressure = baseP[i];
        const auto single = tarnwell::OrificeFlow(gas, alone);
        EXPECT_EQ(zBase[i], single.numbers.z_base) << "row " << i;
        EXPECT_EQ(volume[i], single.numbers.volume_flow) << "row " << i;
    }
    // Different base temperatures must actually change z_base, or the equality checks above would
    // prove nothing.
    EXPECT_NE(zBase[0], zBase[4]);
}

TEST(MethodsApiOrifice, ColumnCodesAreEachRowsFindingsErrorsFirst)
{
    // Hydrogen beyond its normal range, used in the expanded range: a warning on every row.
    const Gas gas = Gas::FromComposition(
        std::vector<std::pair<std::string, double>>{{"methane", 0.85}, {"hydrogen", 0.15}});
    const tarnwell_orifice_reading r = AmarilloReading();
    // Good; a negative differential; beyond AGA-8's pressure; a meter shut in.
    const double differential[] = {r.differential, -5, r.differential, 0};
    const double pressure[] = {r.pressure, r.pressure, 2000, r.pressure};
    constexpr std::size_t n = std::size(differential);
    tarnwell_orifice_columns c = RepeatedColumns(r);
    c.differential = {differential, sizeof(double)};
    c.pressure = {pressure, sizeof(double)};
    double volume[n];
    tarnwell_orifice_outputs o{};
    o.size = sizeof o;
    o.volume_flow = {volume, sizeof(double)};

    // Capacity 4 holds every code of a row; capacity 1 truncates, while counts still report the
    // full number. Row i's codes start at i × capacity.
    for (std::size_t capacity : {std::size_t{4}, std::size_t{1}}) {
        SCOPED_TRACE(capacity);
        // The array is prefilled with null codes marked as errors, so a slot the call fails to
        // write does not pass as a real code.
        std::vector<tarnwell_method_code> codes(n * capacity, {nullptr, TARNWELL_METHOD_ERROR});
        std::size_t counts[n];
        tarnwell::OrificeFlowsWithCodes(gas, GasMethod::Detail, Aga8Range::Expanded, c, n, o,
                                        codes.data(), capacity, counts);
        for (std::size_t i = 0; i < n; ++i) {
            tarnwell_orifice_reading alone = r;
            alone.differential = differential[i];
            alone.pressure = pressure[i];
            const auto single =
                tarnwell::OrificeFlow(gas, alone, GasMethod::Detail, Aga8Range::Expanded);
            if (std::isnan(single.numbers.volume_flow))
                EXPECT_TRUE(std::isnan(volume[i])) << i;
            else
                EXPECT_EQ(volume[i], single.numbers.volume_flow) << i;
            // The single reading's findings, errors first.
            std::vector<std::pair<std::string, bool>> expected;
            // The expected order is every error first, then every warning, each group in the
            // single call's own order.
            for (bool error : {true, false})
                for (const auto &f : single.findings)
                    if (f.error == error)
                        expected.emplace_back(f.code, error);
            ASSERT_EQ(counts[i], expected.size()) << i;
            // Only the first min(count, capacity) slots are written and compared.
            for (std::size_t j = 0; j < std::min(counts[i], capacity); ++j) {
                const tarnwell_method_code &got = codes[i * capacity + j];
                EXPECT_EQ(got.code, expected[j].first) << i << " " << j;
                EXPECT_EQ(got.severity == TARNWELL_METHOD_ERROR, expected[j].second) << i;
            }
        }
        // The good row has only the expanded-range warning on hydrogen; row 2's first code is the
        // pressure error, ahead of that warning.
        EXPECT_EQ(counts[0], 1u); // the composition's warning alone
        EXPECT_EQ(std::string_view(codes[0].code), "aga8-component-range");
        EXPECT_EQ(codes[1 * capacity].severity, TARNWELL_METHOD_ERROR);
        EXPECT_GT(counts[2], 1u); // the pressure's error, then the composition's warning
        EXPECT_EQ(std::string_view(codes[2 * capacity].code), "aga8-pressure-range");
    }

    // Without counts it is the plain column call; codes without room need no array.
    EXPECT_EQ(tarnwell_orifice_flow_many_codes(gas.get(), TARNWELL_GAS_DETAIL,
                                               TARNWELL_AGA8_EXPANDED, &c, n, &o, nullptr, 4,
                                               nullptr),
              TARNWELL_METHODS_OK);
    std::size_t counts[n];
    // Capacity 0 needs no array, yet counts are still filled in.
    EXPECT_EQ(tarnwell_orifice_flow_many_codes(gas.get(), TARNWELL_GAS_DETAIL,
                                               TARNWELL_AGA8_EXPANDED, &c, n, &o, nullptr, 0,
                                               counts),
              TARNWELL_METHODS_OK);
    EXPECT_EQ(counts[0], 1u);
    // Room for codes with no array to hold them is a null-pointer status.
    EXPECT_EQ(tarnwell_orifice_flow_many_codes(gas.get(), TARNWELL_GAS_DETAIL,
                                               TARNWELL_AGA8_EXPANDED, &c, n, &o, nullptr, 4,
                                               counts),
              TARNWELL_METHODS_NULL_POINTER);
}

TEST(MethodsApiOrifice, GrossGasHasItsHeatingValueOnlyAtItsOwnBase)
{
    // A GROSS gas built from relative density and heating value; its heating value is known only
    // at the base it was given for.
    const Gas gas = Gas::FromGross(0.6086, 1034.8, std::nullopt, 0.004676);
    tarnwell_orifice_reading r = AmarilloReading();
    const auto us = tarnwell::OrificeFlow(gas, r);
    EXPECT_EQ(std::string_view(us.numbers.gas_method), "AGA-8 GROSS method 1");
    // At the reading's default base the heating value is returned as given, to 1e-9.
    EXPECT_NEAR(us.numbers.heating_value, 1034.8, 1e-9);
    // The base moves to 59 degF and 14.6959 psia.
    r.base_temperature = 59; // 15 degC
    r.base_pressure = 14.6959;
    // Volume is still computed, but energy is NaN, with a non-error heating-value-base finding.
    const auto metric = tarnwell::OrificeFlow(gas, r);
    EXPECT_TRUE(std::isnan(metric.numbers.energy_flow));
    EXPECT_FALSE(std::isnan(metric.numbers.volume_flow));
    EXPECT_TRUE(HasCode(metric.findings, "heating-value-base", false));
    // DETAIL needs a composition, so it throws rather than reporting a finding; a wrong reading
    // size throws as well.
    EXPECT_THROW(tarnwell::OrificeFlow(gas, r, GasMethod::Detail), tarnwell::MethodsError);
    r.size = 3;
    EXPECT_THROW(tarnwell::OrificeFlow(gas, r), tarnwell::MethodsError);
    // An unknown material gives NaN; a known one gives its coefficient exactly.
    EXPECT_TRUE(std::isnan(tarnwell_material_expansion("brass")));
    EXPECT_EQ(tarnwell_material_expansion("monel"), 7.95e-6);
}

} // namespace
