// tarnwell batch on exports as historians write them: dialects, mapped headers, time formats,
// quality words, contract days in a time zone, gaps and records. Volumes are checked against
// hours worked out by hand and flows from `tarnwell flow`.
#include "cli_run.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// Meter 2.067, bore 0.5 and gravity 0.615 are the site for every run in this file; flowOf passes
// the same three numbers, so its flows are the ones batch rows must give.
const std::vector<std::string> kSite = {"--meter", "2.067", "--bore", "0.5", "--gravity", "0.615"};

// Runs `batch -`, which reads the readings from standard input; the site options come first, then
// the test's own, so `more` may add any option after them.
CliRun batch(const std::string &input, std::vector<std::string> more)
{
    std::vector<std::string> args = {"batch", "-"};
    args.insert(args.end(), kSite.begin(), kSite.end());
    args.insert(args.end(), more.begin(), more.end());
    return runCli(args, input);
}

// Gets the rate for one reading from `tarnwell flow --json` at the same site and insists it
// succeeded. Volumes below are checked as this rate times the held seconds over 86400, e.g. ten
// minutes give f * 10 / 1440.
double flowOf(double pressure, double differential, double temperature)
{
    const CliRun r = runCli({"flow", "--json", "--meter", "2.067", "--bore", "0.5", "--gravity",
                             "0.615", "--temperature", numberText(temperature), "--pressure",
                             numberText(pressure), "--differential", numberText(differential)});
    EXPECT_EQ(r.status, 0) << r.err;
    return nlohmann::json::parse(r.out)["flow_mcfd"].get<double>();
}

// The cells of a CSV text keyed by the header: table[row][column], rows from 0 after the header.
std::vector<std::map<std::string, std::string>> table(const std::string &text)
{
    // A row shorter than the header keeps only the cells it has. A header name that appears twice
    // keeps the later column's cell, because each map assignment overwrites.
    const auto cells = csvCells(text);
    std::vector<std::map<std::string, std::string>> rows;
    for (std::size_t r = 1; r < cells.size(); ++r) {
        auto &row = rows.emplace_back();
        for (std::size_t c = 0; c < cells[0].size() && c < cells[r].size(); ++c)
            row[cells[0][c]] = cells[r][c];
    }
    return rows;
}

// Returns the first row whose cell in `column` equals `value`; a row without that column is
// skipped.
const std::map<std::string, std::string> &
byFirst(const std::vector<std::map<std::string, std::string>> &rows, const std::string &column,
        const std::string &value)
{
    for (const auto &row : rows)
        if (row.count(column) && row.at(column) == value)
            return row;
    // With no match the test records a failure but goes on. A static empty map keeps the returned
    // reference valid after return, and a later at() on it throws rather than reading garbage.
    static const std::map<std::string, std::string> none;
    ADD_FAILURE() << "no row with " << column << " " << value;
    return none;
}

// The golden files come from the directory named by TARNWELL_CLI_GOLDEN. Exit status 1 is expected
// because the golden readings include rejected rows.
TEST(BatchExports, WithoutTheNewOptionsTheOutputIsAsBefore)
{
    // Rows and totals written by the batch before the export options existed.
    const std::string golden = std::string(TARNWELL_CLI_GOLDEN) + "/batch/";
    TempDir dir;
    const CliRun r =
        runCli({"batch", golden + "readings.csv", "--meter", "2.067", "--bore", "1", "--gravity",
                "0.6", "--day-start", "6", "-o", dir / "rows.csv", "--totals", dir / "days.csv"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(readFile(dir / "rows.csv"), readFile(golden + "readings.out.csv"));
    EXPECT_EQ(readFile(dir / "days.csv"), readFile(golden + "readings.totals.csv"));
}

TEST(BatchExports, OtherDialectsGiveTheSameRows)
{
    // The third row's empty pressure is rejected, so every dialect must also end with status 1.
    const std::string plain = "time,pressure,differential,temperature\n"
                              "2024-03-01 00:00,100.5,4.9,55.5\n"
                              "2024-03-01 00:10,100,5.25,56\n"
                              "2024-03-01 00:15,,5,56\n"
                              "2024-03-01 00:20,99.5,5,56\n";
    const CliRun expected = batch(plain, {});
    ASSERT_EQ(expected.status, 1) << expected.err;
    // Each character is looked up once in the original map. A swap such as ',' to ';' together
    // with '.' to ',' therefore happens in one pass, and new commas are never turned again.
    const auto translate = [](std::string text, std::map<char, char> map) {
        for (char &c : text)
            if (map.count(c))
                c = map[c];
        return text;
    };
    const struct
    {
        const char *name;
        std::map<char, char> from; // plain to the dialect
        std::vector<std::string> args;
    } cases[] = {
        {"semicolons and decimal commas", {{',', ';'}, {'.', ','}}, {"--decimal", ","}},
        {"tabs", {{',', '\t'}}, {}},
        {"tabs, given", {{',', '\t'}}, {"--delimiter", "tab"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun r = batch(translate(plain, c.from), c.args);
        EXPECT_EQ(r.status, 1) << r.err;
        // The inverse map turns the dialect's output back into plain text, e.g. "100,5" back to
        // "100.5". The comparison holds only if batch writes its output in the same delimiter and
        // decimal mark it read.
        std::map<char, char> back;
        for (const auto &[a, b] : c.from)
            back[b] = a;
        EXPECT_EQ(translate(r.out, back), expected.out);
    }
}

TEST(BatchExports, MappedHeadersTimeFormatsAndQualityWords)
{
    const double f = flowOf(100, 4.9, 55);
    const std::string export_ = "Tag,Timestamp,Static (psig),DP (psi),Temp\n"
                                "FT-101,3/1/2024 1:00 PM,100,4.9,55\n"
                                "FT-101,3/1/2024 1:10 PM,Bad,4.9,55\n"
                                "FT-101,3/1/2024 1:15 PM,100,#N/A,I/O Timeout\n"
                                "FT-101,2024-03-01 13:20,100,4.9,55\n"
                                "FT-101,03/01/2024 01:30 pm,100,4.9,55\n";
    TempDir dir;
    const CliRun r = batch(
        export_, {"--column", "time=timestamp", "--column", "pressure=Static (psig)", "--column",
                  "differential=DP (psi)", "--column", "temperature=TEMP", "--time-format",
                  "%m/%d/%Y %I:%M %p", "--max-hold", "30m", "--totals", dir / "days.csv"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("<stdin>:5: column 2 ('Timestamp'): '2024-03-01 13:20' is not a time in "
                         "the format %m/%d/%Y %I:%M %p"),
              std::string::npos)
        << r.err;
    const auto rows = table(r.out);
    ASSERT_EQ(rows.size(), 5u);
    const char *statuses[] = {"ok", "missing pressure", "missing differential; missing temperature",
                              "bad time", "ok"};
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].at("status"), statuses[i]) << i;
    // 13:00 holds to 13:10 (the next row on the time line, rejected, still ends it).
    EXPECT_NEAR(std::stod(rows[0].at("volume_mcf")), f * 10 / 1440, 1e-12 * f);
    const auto day = table(readFile(dir / "days.csv"));
    ASSERT_EQ(day.size(), 1u);
    // Each missing field is counted once. The second and third rows give one missing pressure, one
    // missing differential and one missing temperature. Three rows are rejected: those two plus
    // the bad time.
    EXPECT_EQ(day[0].at("missing_pressure"), "1");
    EXPECT_EQ(day[0].at("missing_differential"), "1");
    EXPECT_EQ(day[0].at("missing_temperature"), "1");
    EXPECT_EQ(day[0].at("missing_time"), "0");
    EXPECT_EQ(day[0].at("rejected"), "3");
}

TEST(BatchExports, QualityWordsInTheTimeColumnAreMissingTimesOtherTextBadTimes)
{
    // An empty cell, " Bad " with spaces, "#N/A" and "#DIV/0!" are all taken as missing times.
    // "13:20" has no date, so it is a bad time.
    const std::string export_ = "time,pressure,differential,temperature\n"
                                "2024-03-01 13:00,100,4.9,55\n"
                                ",100,4.9,55\n"
                                " Bad ,100,4.9,55\n"
                                "#N/A,100,4.9,55\n"
                                "#DIV/0!,100,4.9,55\n"
                                "13:20,100,4.9,55\n"
                                "2024-03-01 13:30,100,4.9,55\n";
    TempDir dir;
    const CliRun r = batch(export_, {"--max-hold", "30m", "--totals", dir / "days.csv"});
    EXPECT_EQ(r.status, 1);
    // Only a time that is no quality word is named.
    EXPECT_NE(r.err.find("<stdin>:7: column 1 ('time'): '13:20' is not an ISO 8601 time"),
              std::string::npos)
        << r.err;
    const auto rows = table(r.out);
    ASSERT_EQ(rows.size(), 7u);
    const char *statuses[] = {
        "ok", "missing time", "missing time", "missing time", "missing time", "bad time", "ok"};
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].at("status"), statuses[i]) << i;
    const auto day = table(readFile(dir / "days.csv"));
    ASSERT_EQ(day.size(), 1u);
    // Five rows are rejected: four missing times plus the one bad time. Only the bad time counts
    // as neither missing.
    EXPECT_EQ(day[0].at("missing_time"), "4");
    EXPECT_EQ(day[0].at("rejected"), "5");
}

// Hourly readings of one steady flow, written in local time; `offsets` gives the times that
// need one (the repeated hour).
std::string hourly(const std::vector<std::string> &times)
{
    // Every row has the same pressure, differential and temperature, so each row's rate is
    // flowOf(100, 4.9, 55). Volumes then depend only on the held times.
    std::string text = "time,pressure,differential,temperature\n";
    for (const std::string &t : times)
        text += t + ",100,4.9,55\n";
    return text;
}

// Both ends are included, and the hour is zero-padded. For example, hours("2024-03-10", 0, 1)
// gives "2024-03-10 00:00" and "2024-03-10 01:00".
std::vector<std::string> hours(const std::string &date, int from, int to)
{
    std::vector<std::string> out;
    for (int h = from; h <= to; ++h)
        out.push_back(date + (h < 10 ? " 0" : " ") + std::to_string(h) + ":00");
    return out;
}

// Takes the left list by value and appends the right one, so the cases can join time lists inline.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(BatchExports, ContractDaysAcrossDaylightSavingInChicago)
{
    const double f = flowOf(100, 4.9, 55);
    const struct
    {
        const char *name;
        std::vector<std::string> times;
        const char *day;
        double hours;
    } cases[] = {
        // 02:00 does not exist on 10 March: 23 hours of readings and of flow.
        {"spring",
         hours("2024-03-09", 22, 23) + hours("2024-03-10", 0, 1) + hours("2024-03-10", 3, 23) +
             hours("2024-03-11", 0, 2),
         "2024-03-10", 23},
        // 01:00 comes twice on 3 November, first in daylight time: 25 hours.
        {"fall",
         hours("2024-11-02", 22, 23) + hours("2024-11-03", 0, 0) +
             std::vector<std::string>{"2024-11-03T01:00-05:00", "2024-11-03T01:00-06:00"} +
             hours("2024-11-03", 2, 23) + hours("2024-11-04", 0, 2),
         "2024-11-03", 25},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // A one-hour hold fits every interval here. In spring, 01:00 to 03:00 local is one real
        // hour, since 02:00 is skipped. In fall, the two 01:00 readings an hour apart carry
        // offsets -05:00 and -06:00, so each can be placed.
        const CliRun r = batch(hourly(c.times), {"--time-zone", "America/Chicago", "--max-hold",
                                                 "1h", "--totals", dir / "days.csv"});
        EXPECT_EQ(r.status, 0) << r.err;
        const auto days = table(readFile(dir / "days.csv"));
        // The readings start at 22:00 on the day before and end at 02:00 on the day after, so
        // three contract days are written.
        ASSERT_EQ(days.size(), 3u);
        const auto &day = byFirst(days, "day", c.day);
        EXPECT_NEAR(std::stod(day.at("volume_mcf")), f * c.hours / 24, 1e-12 * f);
        // The spring day has 23 rows and 23 * 3600 = 82800 s of flow time; the fall day has 25
        // rows and 90000 s.
        EXPECT_EQ(std::stod(day.at("rows")), c.hours);
        EXPECT_EQ(std::stod(day.at("flow_time_s")), c.hours * 3600);
        EXPECT_EQ(day.at("gap_s"), "0");
        EXPECT_EQ(day.at("zone"), "America/Chicago");
        // Every row's volume is one hour's, across the change of the clocks too.
        for (const auto &row : table(r.out))
            EXPECT_NEAR(std::stod(row.at("volume_mcf")), f / 24, 1e-12 * f) << row.at("time");
    }

    // Without its offset a time in the repeated hour cannot be placed.
    const CliRun r = batch(hourly({"2024-11-03 00:30", "2024-11-03 01:30", "2024-11-03 02:30"}),
                           {"--time-zone", "America/Chicago", "--max-hold", "3h"});
    EXPECT_EQ(r.status, 1);
    const auto rows = table(r.out);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_NE(rows[1].at("status").find("2024-11-03 01:30:00 occurs twice in America/Chicago"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(rows[0].at("status"), "ok");
    EXPECT_NE(r.err.find("<stdin>:3: column 1 ('time'): 2024-11-03 01:30:00 occurs twice"),
              std::string::npos)
        << r.err;
}

TEST(BatchExports, HalfHourZoneDaysAndHours)
{
    // Hourly readings at whole UTC hours in India (+05:30): contract days and clock hours
    // start at half past in UTC, so each interval is split half and half.
    const double f = flowOf(100, 4.9, 55);
    // These are 26 readings, from 18:00Z on 9 March to 19:00Z on 10 March. With the last one
    // holding an hour, they cover 26 hours in all: 0.5 + 24 + 1.5.
    std::vector<std::string> times{"2024-03-09T18:00Z", "2024-03-09T19:00Z", "2024-03-09T20:00Z",
                                   "2024-03-09T21:00Z", "2024-03-09T22:00Z", "2024-03-09T23:00Z"};
    for (int h = 0; h <= 19; ++h)
        times.push_back("2024-03-10T" + std::string(h < 10 ? "0" : "") + std::to_string(h) +
                        ":00Z");
    TempDir dir;
    const CliRun r =
        batch(hourly(times), {"--time-zone", "Asia/Kolkata", "--max-hold", "1h", "--totals",
                              dir / "days.csv", "--hourly", dir / "hours.csv"});
    EXPECT_EQ(r.status, 0) << r.err;
    const auto days = table(readFile(dir / "days.csv"));
    // The readings on 10 March IST are those from 19:00Z to 23:00Z on 9 March (5) and from 00:00Z
    // to 18:00Z on 10 March (19), which gives the 24 rows checked below.
    ASSERT_EQ(days.size(), 3u);
    // 9 March (IST) gets 18:00-18:30Z; 10 March all of 18:30Z to 18:30Z; 11 March 18:30Z to
    // 20:00Z (the last reading holds an hour, as the one before it).
    const double expected[] = {f * 0.5 / 24, f, f * 1.5 / 24};
    const char *names[] = {"2024-03-09", "2024-03-10", "2024-03-11"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(days[i].at("day"), names[i]);
        EXPECT_NEAR(std::stod(days[i].at("volume_mcf")), expected[i], 1e-12 * f) << names[i];
    }
    EXPECT_EQ(days[1].at("start"), "2024-03-10 00:00:00+05:30");
    EXPECT_EQ(days[1].at("rows"), "24");
    const auto hourRows = table(readFile(dir / "hours.csv"));
    // The clock hours run from 23:00 IST on 9 March, which holds only its last half hour, to 01:00
    // IST on 11 March, whose hour ends at 20:30Z. That is 1 + 24 + 2 = 27 hours.
    ASSERT_EQ(hourRows.size(), 27u);
    EXPECT_EQ(hourRows.front().at("hour"), "2024-03-09 23:00:00+05:30");
    // Only the half hour after 18:00Z falls in the first hour, so it holds f / 48.
    EXPECT_NEAR(std::stod(hourRows.front().at("volume_mcf")), f / 48, 1e-12 * f);
    EXPECT_EQ(hourRows[1].at("hour"), "2024-03-10 00:00:00+05:30");
    EXPECT_NEAR(std::stod(hourRows[1].at("volume_mcf")), f / 24, 1e-12 * f);
    EXPECT_EQ(hourRows[1].at("flow_time_s"), "3600");
}

TEST(BatchExports, AnIntervalBeyondTheHoldIsAGap)
{
    const double f = flowOf(100, 4.9, 55);
    // With a 15-minute hold, the 5-minute intervals hold, while 00:05 to 00:45 is 40 minutes, a
    // gap. The last row holds 5 minutes, as long as the interval before it.
    const std::string readings =
        hourly({"2024-03-01 00:00", "2024-03-01 00:05", "2024-03-01 00:45", "2024-03-01 00:50"});
    TempDir dir;
    const CliRun r = batch(readings, {"--max-hold", "15m", "--totals", dir / "days.csv"});
    // A gap alone gives exit status 0: the row keeps its flow but gets no volume, and stderr
    // counts it.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("1 interval longer than the longest hold (900 s) got no volume"),
              std::string::npos)
        << r.err;
    const auto rows = table(r.out);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1].at("status"), "gap");
    EXPECT_EQ(rows[1].at("volume_mcf"), "");
    EXPECT_NEAR(std::stod(rows[1].at("flow_mcfd")), f, 1e-12 * f);
    // The row after the gap holds as usual, and the last as long as it.
    EXPECT_EQ(rows[2].at("status"), "ok");
    EXPECT_NEAR(std::stod(rows[3].at("volume_mcf")), f * 5 / 1440, 1e-12 * f);
    const auto days = table(readFile(dir / "days.csv"));
    ASSERT_EQ(days.size(), 1u);
    // The gap is 40 minutes, 2400 s. Flow time is three 300 s holds, 900 s, so the day volume is f
    // * 15 / 1440.
    EXPECT_EQ(days[0].at("gap_s"), "2400");
    EXPECT_EQ(days[0].at("flow_time_s"), "900");
    EXPECT_NEAR(std::stod(days[0].at("volume_mcf")), f * 15 / 1440, 1e-12 * f);

    // A mistyped year is no gap: the row before it is refused and no empty days are written.
    const CliRun typo = batch(hourly({"2024-03-01 00:00", "2024-03-01 00:05", "9024-03-01 00:10"}),
                              {"--max-hold", "15m", "--totals", dir / "days.csv"});
    EXPECT_EQ(typo.status, 1);
    EXPECT_EQ(table(typo.out)[1].at("status"),
              "interval over 31 days (next time 9024-03-01 00:10:00)");
    EXPECT_EQ(table(readFile(dir / "days.csv")).size(), 2u);

    // Without the time-line options the 40 minutes are held, as before.
    const CliRun before = batch(readings, {});
    EXPECT_EQ(table(before.out)[1].at("status"), "ok");
    EXPECT_NEAR(std::stod(table(before.out)[1].at("volume_mcf")), f * 40 / 1440, 1e-12 * f);
}

TEST(BatchExports, RecordAveragesAreWeightedByFlowTime)
{
    // Worked by hand: 00:00 holds 600 s, 00:10 and 00:15 (the last, as long as the one before)
    // 300 s each. Pressure (100*600 + 130*300 + 160*300) / 1200 = 122.5; differential
    // (4*600 + 5*300 + 6*300) / 1200 = 4.75; temperature (50*600 + 60*300 + 70*300) / 1200 =
    // 57.5. The shut-in row at 00:20 holds no flow time and weighs nothing.
    const std::string readings = "time,pressure,differential,temperature\n"
                                 "2024-03-01 00:00,100,4,50\n"
                                 "2024-03-01 00:10,130,5,60\n"
                                 "2024-03-01 00:15,160,6,70\n"
                                 "2024-03-01 00:20,190,0,80\n";
    TempDir dir;
    // `--hourly -` sends the hourly records to standard output, so the rows go to the -o file and
    // r.out holds the hour table.
    const CliRun r =
        batch(readings, {"-o", dir / "rows.csv", "--hourly", "-", "--totals", dir / "days.csv"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Each row's flow times its held seconds, summed over 86400. The shut-in row adds nothing.
    const double volume =
        (flowOf(100, 4, 50) * 600 + flowOf(130, 5, 60) * 300 + flowOf(160, 6, 70) * 300) / 86400;
    // Every reading falls in one hour and one day, so the hour record and the day record must each
    // be single and agree on every figure. The rows count includes the shut-in row.
    for (const auto &records : {table(r.out), table(readFile(dir / "days.csv"))}) {
        ASSERT_EQ(records.size(), 1u);
        const auto &rec = records[0];
        EXPECT_NEAR(std::stod(rec.at("volume_mcf")), volume, 1e-12 * volume);
        EXPECT_EQ(rec.at("flow_time_s"), "1200");
        EXPECT_NEAR(std::stod(rec.at("avg_pressure")), 122.5, 1e-12);
        EXPECT_NEAR(std::stod(rec.at("avg_differential")), 4.75, 1e-12);
        EXPECT_NEAR(std::stod(rec.at("avg_temperature")), 57.5, 1e-12);
        EXPECT_EQ(rec.at("rows"), "4");
    }
    // No --time-zone is given, so the hour is written without an offset.
    EXPECT_EQ(table(r.out)[0].at("hour"), "2024-03-01 00:00:00");
}

} // namespace
