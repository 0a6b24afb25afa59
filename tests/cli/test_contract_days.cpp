// Contract days and hours across changes of the clocks, and the records kept for them. The
// instants are worked out by hand from the zones' rules (US: second Sunday of March and first
// Sunday of November at 02:00; South Australia: first Sunday of October and of April at 03:00
// daylight time; India: +05:30 all year).
#include "contract_clock.h"
#include "errors.h"
#include "records.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace {

// An hour in microseconds, the unit every instant, period and duration here is counted in; the
// contract day's start is also given to the clock in this unit, as an offset after local midnight.
constexpr std::int64_t kHour = 3600 * kMicrosPerSecond;

// Microseconds since 1970-01-01 00:00 of a day number and a time of day.
constexpr std::int64_t at(int days, int h, int m = 0)
{
    // The value carries no zone. Given to dayOf or hourOf it is a UTC instant; given to instant it
    // is a wall-clock reading. For example, at(kMar10, 6) is 06:00 UTC on 2024-03-10, which is
    // midnight in Chicago at -06:00.
    return ((std::int64_t(days) * 24 + h) * 60 + m) * 60 * kMicrosPerSecond;
}
// Day numbers since 1970-01-01.
constexpr int kMar09 = 19791, kMar10 = 19792, kMar11 = 19793;
constexpr int kApr06 = 19819, kApr07 = 19820, kOct05 = 20001, kOct06 = 20002;
constexpr int kNov03 = 20030, kNov04 = 20031;

// Each case picks an instant inside a contract day and expects that day's UTC bounds and labels.
// Chicago spring: midnight CST is 06:00 UTC, and the next midnight, now CDT, is 05:00 UTC a day
// later, so the day has 23 hours. For the 09:00 gas day, 12:00 UTC is 07:00 CDT, still before
// 09:00. It therefore falls in the day labelled 2024-03-09, from 15:00 UTC (09:00 CST) to 14:00
// UTC (09:00 CDT).
TEST(ContractClock, DaysAcrossChangesOfTheClocks)
{
    const struct
    {
        const char *name, *zone;
        int dayStartHour;
        // UTC microseconds: an instant inside the day, then the day's expected start and its end,
        // which is exclusive.
        std::int64_t inside, start, end;
        // The label is the local date on which the day starts, and the start is written with the
        // offset in force at that moment.
        const char *day, *startText;
    } cases[] = {
        {"Chicago spring: 23 hours", "America/Chicago", 0, at(kMar10, 12), at(kMar10, 6),
         at(kMar11, 5), "2024-03-10", "2024-03-10 00:00:00-06:00"},
        {"Chicago fall: 25 hours", "America/Chicago", 0, at(kNov03, 12), at(kNov03, 5),
         at(kNov04, 6), "2024-11-03", "2024-11-03 00:00:00-05:00"},
        {"Chicago gas day from 09:00, spring", "America/Chicago", 9, at(kMar10, 12), at(kMar09, 15),
         at(kMar10, 14), "2024-03-09", "2024-03-09 09:00:00-06:00"},
        {"Adelaide spring: 23 hours", "Australia/Adelaide", 0, at(kOct06, 0), at(kOct05, 14, 30),
         at(kOct06, 13, 30), "2024-10-06", "2024-10-06 00:00:00+09:30"},
        {"Adelaide autumn: 25 hours", "Australia/Adelaide", 0, at(kApr07, 0), at(kApr06, 13, 30),
         at(kApr07, 14, 30), "2024-04-07", "2024-04-07 00:00:00+10:30"},
        {"Kolkata", "Asia/Kolkata", 6, at(kMar10, 1), at(kMar10, 0, 30), at(kMar11, 0, 30),
         "2024-03-10", "2024-03-10 06:00:00+05:30"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ContractClock clock(c.zone, c.dayStartHour * kHour);
        const Period p = clock.dayOf(c.inside);
        EXPECT_EQ(p.start, c.start);
        EXPECT_EQ(p.end, c.end);
        EXPECT_EQ(clock.formatDay(p), c.day);
        EXPECT_EQ(clock.formatStart(p), c.startText);
        // The bounds belong to one day each: the last microsecond before the end is inside,
        // the end starts the next day.
        EXPECT_EQ(clock.dayOf(c.start).start, c.start);
        EXPECT_EQ(clock.dayOf(c.end - 1).start, c.start);
        EXPECT_EQ(clock.dayOf(c.end).start, c.end);
        // The microsecond before the start falls in the previous day, whose end must be exactly
        // this start, so consecutive days neither overlap nor leave a gap.
        EXPECT_EQ(clock.dayOf(c.start - 1).end, c.start);
    }
}

// Hours are cut by the local clock, not by UTC hours. In Kolkata at +05:30, 04:45 UTC is 10:15
// local, so its hour runs 10:00 to 11:00 local, which is 04:30 to 05:30 UTC.
TEST(ContractClock, HoursInAHalfHourZoneAndAtAChangeOfTheClocks)
{
    const ContractClock kolkata("Asia/Kolkata", 0);
    const Period h = kolkata.hourOf(at(kMar10, 4, 45)); // 10:15 in Kolkata
    EXPECT_EQ(h.start, at(kMar10, 4, 30));
    EXPECT_EQ(h.end, at(kMar10, 5, 30));
    EXPECT_EQ(kolkata.formatStart(h), "2024-03-10 10:00:00+05:30");

    // Chicago, fall: the hour from 01:00 runs twice, first in daylight time.
    const ContractClock chicago("America/Chicago", 0);
    // 06:30 UTC is 01:30 CDT and 07:30 UTC is 01:30 CST. The two hours differ only in the offset
    // of their start text, and the first ends where the second starts.
    const Period first = chicago.hourOf(at(kNov03, 6, 30));
    const Period second = chicago.hourOf(at(kNov03, 7, 30));
    EXPECT_EQ(chicago.formatStart(first), "2024-11-03 01:00:00-05:00");
    EXPECT_EQ(chicago.formatStart(second), "2024-11-03 01:00:00-06:00");
    EXPECT_EQ(first.end, second.start);
    // Spring: 01:00 CST is followed by 03:00 CDT.
    const Period before = chicago.hourOf(at(kMar10, 7, 59));
    EXPECT_EQ(before.end, at(kMar10, 8));
    EXPECT_EQ(chicago.formatStart(chicago.hourOf(before.end)), "2024-03-10 03:00:00-05:00");
}

// instant turns a wall-clock reading with an optional offset in seconds into a UTC instant, or
// returns a false value and puts the reason in why.
TEST(ContractClock, LocalTimesTheClocksRepeatOrSkip)
{
    const ContractClock chicago("America/Chicago", 0);
    std::string why;
    // 2024-11-03 01:30 wall clock, as the reader gives it.
    const std::int64_t repeated = at(kNov03, 1, 30);
    // With no offset a repeated local time is refused, and the message offers both readings so the
    // reader knows what to add.
    EXPECT_FALSE(chicago.instant({repeated, {}}, why));
    EXPECT_NE(why.find("occurs twice in America/Chicago"), std::string::npos) << why;
    EXPECT_NE(why.find("2024-11-03 01:30:00-05:00 or 2024-11-03 01:30:00-06:00"), std::string::npos)
        << why;
    // The offset decides the reading: 01:30 at -05:00 is 06:30 UTC, and at -06:00 it is 07:30 UTC,
    // the two hours of the test above.
    EXPECT_EQ(chicago.instant({repeated, -5 * 3600}, why), at(kNov03, 6, 30));
    EXPECT_EQ(chicago.instant({repeated, -6 * 3600}, why), at(kNov03, 7, 30));

    // 02:30 on the spring day lies in the hour the clocks skip, so no instant matches it.
    EXPECT_FALSE(chicago.instant({at(kMar10, 2, 30), {}}, why));
    EXPECT_NE(why.find("does not exist"), std::string::npos) << why;
    // 03:30 falls just after the change and is read at -05:00, giving 08:30 UTC.
    EXPECT_EQ(chicago.instant({at(kMar10, 3, 30), {}}, why), at(kMar10, 8, 30));

    // A clock built without a zone takes local times as written. A reading with no offset comes
    // back unchanged, while any offset, even zero, is refused with a hint to give --time-zone.
    const ContractClock asWritten;
    EXPECT_EQ(asWritten.instant({repeated, {}}, why), repeated);
    EXPECT_FALSE(asWritten.instant({repeated, 0}, why));
    EXPECT_NE(why.find("--time-zone"), std::string::npos) << why;

    // An unknown zone name makes the constructor throw UsageError, so a misspelt option fails
    // before any reading is taken.
    EXPECT_THROW(ContractClock("America/Chicag", 0), UsageError);
}

// A duration is a sequence of numbers, each followed by h, m or s, and the parts are summed: 1h30m
// is 90 minutes. Refused: empty text, a number without a unit, a unit without a number, an unknown
// unit, zero, a negative part and a fraction.
TEST(ContractClock, Durations)
{
    EXPECT_EQ(ParseDuration("15m", "--max-hold"), 15 * 60 * kMicrosPerSecond);
    EXPECT_EQ(ParseDuration("1h30m", "--max-hold"), 90 * 60 * kMicrosPerSecond);
    EXPECT_EQ(ParseDuration("90s", "--max-hold"), 90 * kMicrosPerSecond);
    for (const char *bad : {"", "15", "m", "15x", "0m", "1h-5m", "1.5h"})
        EXPECT_THROW(ParseDuration(bad, "--max-hold"), UsageError) << bad;
}

// Records written, split into fields, keyed by their first field.
struct Written
{
    // The first line written, split into column names; the fields of each later line are stored
    // under these names.
    std::vector<std::string> header;
    // Rows are keyed by their first field, then by column name. A repeated key lands in the same
    // row, which is why order is kept as well.
    std::map<std::string, std::map<std::string, std::string>> rows;
    // The first field of every row in the order written, duplicates included, so counts of lines
    // come from here.
    std::vector<std::string> order;
    // The exact text passed to the writer, header included, for checks on the output format.
    std::string text;
};

// The returned writer holds w by reference, so w must outlive the Records that write through it.
// Each call is given one line, and the first call sets the header.
Records::Write into(Written &w)
{
    return [&w](std::string_view line) {
        w.text += line;
        std::vector<std::string> fields;
        // The last character, the newline, is cut off before the line is split at commas.
        std::stringstream s{std::string(line.substr(0, line.size() - 1))};
        for (std::string f; std::getline(s, f, ',');)
            fields.push_back(f);
        // getline yields no field after a trailing comma, so an empty last field is added back:
        // "a,b,\n" gives "a", "b" and "".
        if (line.back() == '\n' && line.size() > 1 && line[line.size() - 2] == ',')
            fields.emplace_back();
        if (w.header.empty()) {
            w.header = fields;
            return;
        }
        auto &row = w.rows[fields[0]];
        w.order.push_back(fields[0]);
        for (std::size_t i = 0; i < fields.size(); ++i)
            row[w.header[i]] = fields[i];
    };
}

// Hourly readings at 240 Mcf/d (10 Mcf an hour) from `from` to `to`, UTC.
void hourlyFlow(Records &records, std::int64_t from, std::int64_t to)
{
    for (std::int64_t t = from; t < to; t += kHour) {
        // Each hour counts one row, not rejected and with nothing missing, then adds its interval.
        // 240 Mcf/d over one hour is 10 Mcf. The remaining values are pressure 100, differential
        // 50 and temperature 60.
        records.countRow(t, false, 0);
        records.add({t, t + kHour, Interval::Kind::Flow, 240.0, 100, 50, 60});
    }
}

// The flow runs from 22:00 local the day before to 02:00 the day after, so three days are written.
// Spring covers 04:00 UTC Mar 10 to 07:00 UTC Mar 11, 27 hours, of which 23 fall on Mar 10, giving
// 230 Mcf. Fall covers 29 hours, with 25 on Nov 3, giving 250 Mcf.
TEST(Records, DaylightSavingDaysHoldTheirRealHours)
{
    const struct
    {
        const char *name;
        std::int64_t from, to;
        const char *day;
        double volume;
        const char *rows;
    } cases[] = {
        // 22:00 the day before to 02:00 the day after, local time.
        {"spring", at(kMar10, 4), at(kMar11, 7), "2024-03-10", 230, "23"},
        {"fall", at(kNov03, 3), at(kNov04, 8), "2024-11-03", 250, "25"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ContractClock clock("America/Chicago", 0);
        Written days, hours;
        // The first flag asks for the record columns beyond day, volume, rows and rejected; the
        // last test turns it off. The second flag is false in every test here.
        Records daily(clock, Records::Span::Day, true, false, {"pressure"}, into(days));
        Records hourly(clock, Records::Span::Hour, true, false, {"pressure"}, into(hours));
        hourlyFlow(daily, c.from, c.to);
        hourlyFlow(hourly, c.from, c.to);
        daily.finish();
        hourly.finish();
        ASSERT_EQ(days.order.size(), 3u);
        const auto &day = days.rows[c.day];
        EXPECT_NEAR(std::stod(day.at("volume_mcf")), c.volume, 1e-9);
        EXPECT_EQ(day.at("rows"), c.rows);
        EXPECT_EQ(day.at("zone"), "America/Chicago");
        EXPECT_EQ(std::stod(day.at("flow_time_s")), std::stod(c.rows) * 3600);
        // The first day written holds only 22:00 to 24:00 local: two hours at 10 Mcf each.
        EXPECT_EQ(days.rows[days.order.front()].at("volume_mcf"), "20");
        // Every hour holds 10 Mcf, the repeated hour twice under its two offsets.
        EXPECT_EQ(hours.order.size(), std::size_t((c.to - c.from) / kHour));
        for (const auto &[start, row] : hours.rows)
            EXPECT_NEAR(std::stod(row.at("volume_mcf")), 10, 1e-12) << start;
    }
}

TEST(Records, FlowTimeWeightedAveragesGapsAndMissingValues)
{
    // One day as written (no zone): 6 h at 100 Mcf/d, 2 h shut in, 4 h at 200 Mcf/d, then a
    // 12-hour gap. Worked by hand: volume 100*6/24 + 200*4/24 = 58.333...; flow time 10 h;
    // pressure (50*6 + 40*4)/10 = 46, differential (10*6 + 20*4)/10 = 14, temperature
    // (60*6 + 70*4)/10 = 64; gap 12 h.
    const ContractClock clock;
    Written days, hours;
    Records daily(clock, Records::Span::Day, true, false, {"pressure", "temperature"}, into(days));
    Records hourly(clock, Records::Span::Hour, true, false, {"pressure", "temperature"},
                   into(hours));
    const std::int64_t d = at(kMar10, 0);
    const Interval intervals[] = {
        {d, d + 6 * kHour, Interval::Kind::Flow, 100, 50, 10, 60},
        {d + 6 * kHour, d + 8 * kHour, Interval::Kind::Flow, 0, 80, 0, 55},
        {d + 8 * kHour, d + 12 * kHour, Interval::Kind::Flow, 200, 40, 20, 70},
        {d + 12 * kHour, d + 24 * kHour, Interval::Kind::Gap, 0, 0, 0, 0},
    };
    // Bit 0 counts toward the first record field and bit 1 toward the second. Together with the
    // loose row's 0b01, pressure is missing in 2 rows and temperature in 3.
    const std::uint32_t missing[] = {0b00, 0b10, 0b11, 0b10};
    for (Records *r : {&daily, &hourly}) {
        r->countLoose(true, 0b01); // a row with no time, before the first: in the first period
        for (std::size_t i = 0; i < std::size(intervals); ++i) {
            // The third row is counted as rejected, yet its interval still adds to the volume.
            // With the loose row, that makes 2 rejected out of 5 rows.
            r->countRow(intervals[i].start, i == 2, missing[i]);
            r->add(intervals[i]);
        }
        r->finish();
    }
    // Differential gets an average column although only pressure and temperature are named;
    // missing counts exist only for the named fields. There is no zone column, since this clock
    // has no zone.
    EXPECT_EQ(days.header, (std::vector<std::string>{
                               "day", "volume_mcf", "rows", "rejected", "start", "flow_time_s",
                               "gap_s", "avg_pressure", "avg_differential", "avg_temperature",
                               "missing_pressure", "missing_temperature"}));
    const auto &day = days.rows.at("2024-03-10");
    EXPECT_NEAR(std::stod(day.at("volume_mcf")), 175.0 / 3, 1e-12);
    EXPECT_EQ(day.at("start"), "2024-03-10 00:00:00");
    // The interval at rate 0 adds no flow time, so flow time is 6 + 4 = 10 hours. The averages are
    // weighted by flow time, so its 80 and 55 do not enter them.
    EXPECT_EQ(day.at("flow_time_s"), "36000");
    EXPECT_EQ(day.at("gap_s"), "43200");
    EXPECT_NEAR(std::stod(day.at("avg_pressure")), 46, 1e-12);
    EXPECT_NEAR(std::stod(day.at("avg_differential")), 14, 1e-12);
    EXPECT_NEAR(std::stod(day.at("avg_temperature")), 64, 1e-12);
    EXPECT_EQ(day.at("rows"), "5");
    EXPECT_EQ(day.at("rejected"), "2");
    EXPECT_EQ(day.at("missing_pressure"), "2");
    EXPECT_EQ(day.at("missing_temperature"), "3");

    // Hours in the gap are written too, so the day gives 24 hourly rows, keyed by a start with no
    // offset.
    ASSERT_EQ(hours.order.size(), 24u);
    EXPECT_EQ(hours.order[0], "2024-03-10 00:00:00");
    const auto &shutIn = hours.rows.at("2024-03-10 07:00:00");
    EXPECT_EQ(shutIn.at("volume_mcf"), "0");
    EXPECT_EQ(shutIn.at("flow_time_s"), "0");
    EXPECT_EQ(shutIn.at("avg_pressure"), ""); // no flow, no average
    const auto &flowing = hours.rows.at("2024-03-10 09:00:00");
    // 200 Mcf/d for one hour is 200/24 Mcf.
    EXPECT_NEAR(std::stod(flowing.at("volume_mcf")), 200.0 / 24, 1e-12);
    EXPECT_EQ(flowing.at("avg_pressure"), "40");
    // The hour from 13:00 lies wholly within the 12-hour gap.
    EXPECT_EQ(hours.rows.at("2024-03-10 13:00:00").at("gap_s"), "3600");
}

TEST(Records, WithoutRecordFieldsTheTotalsKeepTheirFourColumns)
{
    // With no zone and the day starting at 06:00, the 12-hour interval from midnight splits into 6
    // hours for 2024-03-09 and 6 for 2024-03-10, each 48 * 6 / 24 = 12 Mcf. The row counted at
    // midnight belongs to the earlier day.
    const ContractClock clock(6 * kHour);
    Written days;
    Records daily(clock, Records::Span::Day, false, false, {"pressure"}, into(days));
    const std::int64_t t = at(kMar10, 0);
    daily.countRow(t, false, 0);
    daily.add({t, t + 12 * kHour, Interval::Kind::Flow, 48, 1, 1, 1});
    daily.finish();
    EXPECT_EQ(days.text, "day,volume_mcf,rows,rejected\n2024-03-09,12,1,0\n2024-03-10,12,0,0\n");
}

} // namespace
