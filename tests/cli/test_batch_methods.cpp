// tarnwell batch --standard: each row as `tarnwell orifice` gives the same reading, energy in
// rows and totals, and what stops a run or rejects a row.
#include "cli_run.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>

namespace {

const std::string kGas = "component,fraction\n"
                         "methane,0.965\n"
                         "ethane,0.02\n"
                         "propane,0.005\n"
                         "nitrogen,0.005\n"
                         "carbon_dioxide,0.005\n";

// `tarnwell orifice --json` for one reading.
nlohmann::json orifice(const std::vector<std::string> &meter, const std::string &pressure,
                       const std::string &differential, const std::string &temperature,
                       int expectedStatus = 0)
{
    std::vector<std::string> args = {"orifice", "--json"};
    args.insert(args.end(), meter.begin(), meter.end());
    args.insert(args.end(), {"--pressure", pressure, "--differential", differential,
                             "--temperature", temperature});
    const CliRun r = runCli(args);
    EXPECT_EQ(r.status, expectedStatus) << r.err;
    return nlohmann::json::parse(r.out);
}

CliRun batch(const std::string &readings, const std::vector<std::string> &options)
{
    std::vector<std::string> args = {"batch", "-"};
    args.insert(args.end(), options.begin(), options.end());
    return runCli(args, readings);
}

// The status of a good row for `tarnwell orifice --json`'s findings: ok, then ;warn=code for
// each warning's code, once each, in the order it lists them.
std::string okStatus(const nlohmann::json &orificeResult)
{
    std::string status = "ok";
    for (const auto &f : orificeResult["findings"]) {
        const std::string item = ";warn=" + f["code"].get<std::string>();
        if (f["severity"] == "warning" && status.find(item) == std::string::npos)
            status += item;
    }
    return status;
}

double cell(const std::string &text)
{
    return std::stod(text);
}

struct Meter
{
    const char *name;
    std::vector<std::string> common;  // given to both commands
    std::vector<std::string> orifice; // as `tarnwell orifice` spells the rest
    std::vector<std::string> batch;   // as the batch spells it
};

TEST(BatchStandard, EachRowIsTheOrificeCommandsReading)
{
    TempDir dir;
    const std::string gas = dir / "gas.csv";
    writeFile(gas, kGas);
    const Meter meters[] = {
        {"AGA-3, composition, psig with the atmospheric pressure",
         {"--standard", "aga3-1992", "--bore", "2", "--gas", gas, "--atmospheric-pressure",
          "14.65"},
         {"--pipe", "4.026"},
         {"--pipe", "4.026"}},
        {"ISO 5167, corner taps, downstream tap, metric base, --meter for the pipe",
         {"--standard", "iso5167-2003", "--bore", "50.8mm", "--taps", "corner", "--static-tap",
          "downstream", "--base-temperature", "15degC", "--base-pressure", "101.325kPa",
          "--component", "methane=0.9,ethane=0.06,propane=0.02,nitrogen=0.01,carbon_dioxide=0.01",
          "--atmospheric-pressure", "14.7"},
         {"--pipe", "102.26mm"},
         {"--meter", "102.26mm"}},
        {"AGA-3, GROSS method 1, materials",
         {"--standard", "aga3-1992", "--bore", "1.5", "--relative-density", "0.6",
          "--heating-value", "1030", "--carbon-dioxide", "0.005", "--bore-material", "monel",
          "--pipe-material", "stainless", "--atmospheric-pressure", "14.73"},
         {"--pipe", "3.068"},
         {"--pipe", "3.068"}},
    };
    // psig, inH2O60, degF; an hour apart.
    const std::string readings[][3] = {{"855.5", "50", "68"},
                                       {"300.25", "12.5", "40.4"},
                                       {"620", "95", "102"},
                                       {"150", "3", "55"}};
    std::string file = "time,pressure,differential,temperature\n";
    for (std::size_t i = 0; i < std::size(readings); ++i)
        file += "2024-05-01 0" + std::to_string(i) + ":00," + readings[i][0] + "," +
                readings[i][1] + "," + readings[i][2] + "\n";

    for (const Meter &m : meters) {
        SCOPED_TRACE(m.name);
        std::vector<std::string> options = m.common;
        options.insert(options.end(), m.batch.begin(), m.batch.end());
        options.insert(options.end(), {"--differential-unit", "inH2O60"});
        const CliRun r = batch(file, options);
        ASSERT_EQ(r.status, 0) << r.err;
        const auto rows = csvCells(r.out);
        ASSERT_EQ(rows.size(), std::size(readings) + 1);
        EXPECT_EQ(rows[0].back(), "energy_mmbtu");
        std::vector<std::string> meter = m.common;
        meter.insert(meter.end(), m.orifice.begin(), m.orifice.end());
        for (std::size_t i = 0; i < std::size(readings); ++i) {
            const nlohmann::json one = orifice(meter, readings[i][0] + "psig",
                                               readings[i][1] + "inH2O60", readings[i][2] + "degF");
            const std::vector<std::string> &row = rows[i + 1];
            ASSERT_EQ(row.size(), 8u);
            EXPECT_EQ(row[6], okStatus(one)) << "row " << i;
            EXPECT_EQ(cell(row[4]), one["volume_flow"].get<double>()) << "row " << i;
            // Every row holds an hour, the last as long as the one before it.
            const double volume = one["volume_flow"].get<double>() / 24;
            const double energy = one["energy_flow"].get<double>() / 24;
            EXPECT_NEAR(cell(row[5]), volume, 1e-14 * volume) << "row " << i;
            EXPECT_NEAR(cell(row[7]), energy, 1e-14 * energy) << "row " << i;
            // MMBtu = Mcf x Btu/ft3 x 1000 ft3/Mcf / 10^6 Btu/MMBtu.
            EXPECT_NEAR(cell(row[7]), cell(row[5]) * one["heating_value"].get<double>() / 1000,
                        1e-12 * cell(row[7]));
        }
    }
}

TEST(BatchStandard, EnergyTotalsSplitAtMidnightAsTheVolumes)
{
    TempDir dir;
    const std::string gas = dir / "gas.csv";
    writeFile(gas, kGas);
    const std::vector<std::string> meter = {"--standard", "aga3-1992", "--bore", "2",
                                            "--pipe",     "4.026",     "--gas",  gas};
    // A holds 18:00-06:00 (6 hours each day), B 06:00-12:00, C as long as B.
    const std::string file = "time,pressure,differential,temperature\n"
                             "2024-05-01 18:00,700,40,60\n"
                             "2024-05-02 06:00,650,25,52\n"
                             "2024-05-02 12:00,640,60,75\n";
    double energy[3], volume[3];
    const char *read[][3] = {{"700", "40", "60"}, {"650", "25", "52"}, {"640", "60", "75"}};
    for (int i = 0; i < 3; ++i) {
        const nlohmann::json one = orifice(meter, std::string(read[i][0]) + "psia",
                                           std::string(read[i][1]) + "psi", read[i][2]);
        energy[i] = one["energy_flow"].get<double>();
        volume[i] = one["volume_flow"].get<double>();
    }
    std::vector<std::string> options = meter;
    options.insert(options.end(),
                   {"--pressure-unit", "psia", "--totals", "-", "-o", dir / "rows.csv"});
    const CliRun r = batch(file, options);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto totals = csvCells(r.out);
    ASSERT_EQ(totals.size(), 3u);
    EXPECT_EQ(totals[0],
              (std::vector<std::string>{"day", "volume_mcf", "rows", "rejected", "energy_mmbtu"}));
    const double day1 = energy[0] * 6 / 24, day2 = energy[0] * 6 / 24 + (energy[1] + energy[2]) / 4;
    EXPECT_NEAR(cell(totals[1][4]), day1, 1e-12 * day1);
    EXPECT_NEAR(cell(totals[2][4]), day2, 1e-12 * day2);
    EXPECT_NEAR(cell(totals[2][1]), volume[0] / 4 + (volume[1] + volume[2]) / 4, 1e-9);
    // The rows' energies add up to the days'.
    const auto rows = csvCells(readFile(dir / "rows.csv"));
    EXPECT_NEAR(cell(rows[1][7]) + cell(rows[2][7]) + cell(rows[3][7]), day1 + day2,
                1e-12 * (day1 + day2));
}

TEST(BatchStandard, OutOfLimitsRowsAreErrorRowsWithTheOrificeCommandsCodes)
{
    TempDir dir;
    const std::string gas = dir / "gas.csv";
    writeFile(gas, kGas);
    const std::vector<std::string> meter = {"--standard", "aga3-1992", "--pipe",
                                            "4.026",      "--gas",     gas};
    // The bore column gives a diameter ratio beyond AGA-3's, and a pressure beyond AGA-8's.
    const std::string file = "time,pressure,differential,temperature,bore\n"
                             "2024-05-01 00:00,700,40,60,2\n"
                             "2024-05-01 01:00,700,40,60,3.9\n"
                             "2024-05-01 02:00,90000,40,60,2\n"
                             "2024-05-01 03:00,700,0,60,2\n"
                             "2024-05-01 04:00,700,40,60,2\n";
    std::vector<std::string> options = meter;
    options.insert(options.end(), {"--pressure-unit", "psia", "--totals", dir / "t.csv"});
    const CliRun r = batch(file, options);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("2 of 5 rows rejected"), std::string::npos) << r.err;
    const auto rows = csvCells(r.out);
    ASSERT_EQ(rows.size(), 6u);
    const auto codes = [&](const char *bore, const char *pressure) {
        std::vector<std::string> withBore = meter;
        withBore.insert(withBore.end(), {"--bore", bore});
        std::string joined;
        const nlohmann::json one = orifice(withBore, pressure, "40psi", "60", 1);
        for (const auto &f : one["findings"])
            if (f["severity"] == "error")
                joined += (joined.empty() ? "" : "; ") + f["code"].get<std::string>();
        return joined;
    };
    EXPECT_EQ(rows[1][7], "ok");
    const std::string betaCodes = codes("3.9", "700psia");
    EXPECT_NE(betaCodes.find("beta"), std::string::npos) << betaCodes;
    EXPECT_EQ(rows[2][7], betaCodes);
    EXPECT_EQ(rows[3][7], codes("2", "90000psia"));
    EXPECT_TRUE(rows[2][5].empty() && rows[2][6].empty() && rows[2][8].empty());
    EXPECT_EQ(rows[4][7], "no-flow");
    EXPECT_EQ(cell(rows[4][8]), 0);
    EXPECT_EQ(rows[5][7], "ok");
    // The totals hold the good rows' energy alone: the first and last hours.
    const auto totals = csvCells(readFile(dir / "t.csv"));
    EXPECT_NEAR(cell(totals[1][4]), cell(rows[1][8]) + cell(rows[5][8]), 1e-9);
}

TEST(BatchStandard, WarningsFollowOkWithTheOrificeCommandsCodes)
{
    // Each good row's status is ok and one ;warn=code for each warning code `tarnwell orifice`
    // gives for the same reading, in its order and each once; a shut-in meter stays no-flow
    // and a rejected row keeps its errors alone.
    TempDir dir;
    const std::string plain = dir / "plain.csv", rich = dir / "rich.csv";
    writeFile(plain, kGas);
    // Ethane and propane beyond the normal range, and a sum of 1.005.
    writeFile(rich, "component,fraction\nmethane,0.80\nethane,0.12\npropane,0.05\n"
                    "nitrogen,0.005\ncarbon_dioxide,0.03\n");
    const struct
    {
        const char *name;
        std::vector<std::string> meter;
        const char *firstRowStatus;
    } cases[] = {
        {"a gas in the normal range at the usual base: no warnings", {"--gas", plain}, "ok"},
        {"normalised, in the expanded range, at a base of 59 degF",
         {"--gas", rich, "--range", "expanded", "--base-temperature", "59"},
         "ok;warn=composition-normalised;warn=aga8-component-range;"
         "warn=gpa2172-base-temperature"},
        {"GROSS inputs at a base of 59 degF: no heating value there",
         {"--relative-density", "0.6", "--heating-value", "1030", "--carbon-dioxide", "0.005",
          "--base-temperature", "59"},
         "ok;warn=heating-value-base"},
    };
    const std::string file = "time,pressure,differential,temperature\n"
                             "2024-05-01 00:00,700,40,60\n"
                             "2024-05-01 01:00,300,12.5,40\n"
                             "2024-05-01 02:00,700,0,60\n"
                             "2024-05-01 03:00,2000,40,60\n";
    const char *readings[][3] = {{"700", "40", "60"}, {"300", "12.5", "40"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> meter = {"--standard", "aga3-1992", "--bore",
                                          "2",          "--pipe",    "4.026"};
        meter.insert(meter.end(), c.meter.begin(), c.meter.end());
        std::vector<std::string> options = meter;
        options.insert(options.end(),
                       {"--pressure-unit", "psia", "--differential-unit", "inH2O60"});
        const CliRun r = batch(file, options);
        EXPECT_EQ(r.status, 1) << r.err;
        const auto rows = csvCells(r.out);
        ASSERT_EQ(rows.size(), 5u);
        EXPECT_EQ(rows[1][6], c.firstRowStatus);
        for (std::size_t i = 0; i < std::size(readings); ++i) {
            const nlohmann::json one =
                orifice(meter, std::string(readings[i][0]) + "psia",
                        std::string(readings[i][1]) + "inH2O60", readings[i][2]);
            EXPECT_EQ(rows[i + 1][6], okStatus(one)) << "row " << i;
        }
        EXPECT_EQ(rows[3][6], "no-flow");
        EXPECT_EQ(rows[4][6], "aga8-pressure-range");
    }
}

TEST(BatchStandard, UsageErrorsNameTheOptionAndWriteNothing)
{
    TempDir dir;
    const std::string gas = dir / "gas.csv", badGas = dir / "bad.csv";
    writeFile(gas, kGas);
    writeFile(badGas, "methane,0.5\nethane,0.2\n");
    const std::string file = "time,pressure,differential,temperature\n"
                             "2024-05-01 00:00,700,40,60\n";
    const std::vector<std::string> good = {"--standard",      "aga3-1992", "--bore", "2",
                                           "--pipe",          "4.026",     "--gas",  gas,
                                           "--pressure-unit", "psia"};
    const auto with = [&](std::vector<std::string> replace, std::vector<std::string> drop = {}) {
        std::vector<std::string> args;
        for (std::size_t i = 0; i < good.size(); i += 2)
            if (std::find(drop.begin(), drop.end(), good[i]) == drop.end())
                args.insert(args.end(), {good[i], good[i + 1]});
        for (std::size_t i = 0; i + 1 < replace.size(); i += 2) {
            const auto at = std::find(args.begin(), args.end(), replace[i]);
            if (at != args.end())
                *(at + 1) = replace[i + 1];
            else
                args.insert(args.end(), {replace[i], replace[i + 1]});
        }
        return args;
    };
    const struct
    {
        std::vector<std::string> args;
        const char *message;
    } cases[] = {
        {with({"--gas", badGas}), "sum to 0.7"},
        {with({"--gas", dir / "none.csv"}), "none.csv"},
        {with({}, {"--gas"}), "no composition"},
        {with({}, {"--bore"}), "no bore: give --bore"},
        {with({}, {"--pressure-unit"}), "give --atmospheric-pressure"},
        {with({"--pressure-unit", "inWC"}), "--pressure-unit: unknown unit 'inWC'"},
        {with({"--gravity", "0.6"}), "--gravity is the factor method's"},
        {with({"--latitude", "30"}), "--latitude is the factor method's"},
        {with({"--relative-density", "0.6"}), "not both"},
        {with({"--taps", "corner"}, {"--standard", "--gas"}), "--taps is for today's methods"},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-o", dir / "out.csv"});
        const CliRun r = batch(file, args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir / "out.csv")) << c.message;
    }
}

} // namespace
