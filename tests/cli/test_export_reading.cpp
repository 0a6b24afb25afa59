// Reading exports as historians and SCADA systems write them: dialects, header mapping, times,
// quality words.
#include "csv.h"
#include "errors.h"
#include "reading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <random>
#include <sstream>
#include <thread>

namespace {

// Reads every record of text with the given delimiter (0 to detect it) and copies each record's
// fields into strings.
std::vector<std::vector<std::string>> readAll(const std::string &text, char delimiter)
{
    std::istringstream in(text);
    CsvReader reader(in, 1 << 20, delimiter);
    std::vector<std::vector<std::string>> records;
    while (reader.next())
        records.emplace_back(reader.fields().begin(), reader.fields().end());
    return records;
}

using Rows = std::vector<std::vector<std::string>>;

// With no delimiter given, the reader picks one from the header line. Semicolons and tabs are
// recognised, a comma inside quotes does not count, and a single column falls back to ','. A given
// delimiter is used even when the header holds a different one.
TEST(ExportDialect, DelimiterComesFromTheHeaderUnlessGiven)
{
    const struct
    {
        const char *name;
        std::string text;
        char delimiter; // 0: detect
        char expected;
        Rows rows;
    } cases[] = {
        {"commas", "time,pressure\n1,2\n", 0, ',', {{"time", "pressure"}, {"1", "2"}}},
        {"semicolons with decimal commas",
         "Zeit;Druck\n1;2,5\n",
         0,
         ';',
         {{"Zeit", "Druck"}, {"1", "2,5"}}},
        {"tabs", "a\tb\tc\n1\t2\t3\n", 0, '\t', {{"a", "b", "c"}, {"1", "2", "3"}}},
        {"a quoted comma is no separator",
         "\"Static (psig, avg)\";b\n1;2\n",
         0,
         ';',
         {{"Static (psig, avg)", "b"}, {"1", "2"}}},
        {"blank lines and a byte order mark before the header",
         "\xEF\xBB\xBF\n\na;b\n1;2\n",
         0,
         ';',
         {{""}, {""}, {"a", "b"}, {"1", "2"}}},
        {"one column", "time\n1\n", 0, ',', {{"time"}, {"1"}}},
        {"given wins over the header", "a,b;c\n1,2;3\n", ';', ';', {{"a,b", "c"}, {"1,2", "3"}}},
    };
    // In the byte order mark case, the mark and the blank lines before the header come back as
    // records with one empty field each, and the delimiter is still taken from the first line with
    // text.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.text);
        CsvReader reader(in, 1 << 20, c.delimiter);
        // The delimiter is known once the first record has been read.
        ASSERT_TRUE(reader.next());
        EXPECT_EQ(reader.delimiter(), c.expected);
        EXPECT_EQ(readAll(c.text, c.delimiter), c.rows);
    }
}

// ParseDelimiterOption takes ';', the word tab or a literal tab, and refuses '|'. CheckDialect
// refuses the same character as both delimiter and decimal mark, since a cell such as 2,5 could
// not then be told from two cells.
TEST(ExportDialect, OptionsAndTheirClashes)
{
    EXPECT_EQ(ParseDelimiterOption(";"), ';');
    EXPECT_EQ(ParseDelimiterOption("tab"), '\t');
    EXPECT_EQ(ParseDelimiterOption("\t"), '\t');
    EXPECT_THROW(ParseDelimiterOption("|"), UsageError);
    EXPECT_THROW(CheckDialect(',', ','), UsageError);
    EXPECT_NO_THROW(CheckDialect(';', ','));
    EXPECT_NO_THROW(CheckDialect(',', '.'));
}

// The decimal mark given is the only separator allowed. With ',' a dot is refused, including a
// thousands dot as in 1.234,5. Surrounding spaces are trimmed, an integer needs no mark, and an
// empty cell reports Empty rather than zero.
TEST(ExportCells, DecimalCommaNumbers)
{
    const struct
    {
        const char *cell;
        char decimal;
        NumberStatus status;
        double value;
    } cases[] = {
        {"12,5", ',', NumberStatus::Ok, 12.5},      {" -0,25 ", ',', NumberStatus::Ok, -0.25},
        {"12", ',', NumberStatus::Ok, 12},          {"1.234,5", ',', NumberStatus::NotANumber, 0},
        {"12.5", ',', NumberStatus::NotANumber, 0}, {"12.5", '.', NumberStatus::Ok, 12.5},
        {"12,5", '.', NumberStatus::NotANumber, 0}, {"", ',', NumberStatus::Empty, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cell);
        double v = 0;
        EXPECT_EQ(ParseCellNumber(c.cell, c.decimal, v), c.status);
        if (c.status == NumberStatus::Ok) {
            EXPECT_EQ(v, c.value);
        }
    }
}

// Blank cells and the quality words exports write are missing values. They are matched as whole
// cells, in any case and after trimming. A word that only begins with one, like Badger, is not
// missing, and neither is any number, including -1.
TEST(ExportCells, QualityWordsAreMissingValuesButNumbersAreNot)
{
    for (const char *cell : {"", "  ", "Bad", "NaN", "nan", "#N/A", "I/O Timeout", "Comm Fail",
                             "No Data", " bad quality ", "-", "Shutdown"})
        EXPECT_TRUE(IsMissingCell(cell)) << cell;
    for (const char *cell : {"0", "-1", "12.5", "1e3", "Badger", "N/A2"})
        EXPECT_FALSE(IsMissingCell(cell)) << cell;
}

// ReadNumberCell sorts a cell into a value, a missing value, a bad number or a non-finite number.
// reason builds the message for the named column and is empty for a value. 1e999 lies beyond
// double and counts as non-finite.
TEST(ExportCells, NumberCellsGiveAValueOrTheReasonForNone)
{
    using Kind = CellNumber::Kind;
    const struct
    {
        const char *cell;
        char decimal;
        Kind kind;
        double value;
        const char *reason;
    } cases[] = {
        {" 12.5 ", '.', Kind::Value, 12.5, ""},
        {"1,5", ',', Kind::Value, 1.5, ""},
        {"", '.', Kind::Missing, 0, "missing pressure"},
        {"I/O Timeout", ',', Kind::Missing, 0, "missing pressure"},
        {"12x", '.', Kind::Bad, 0, "bad number in pressure"},
        {"1.5", ',', Kind::Bad, 0, "bad number in pressure"}, // a thousands separator?
        {"1e999", '.', Kind::NotFinite, 0, "non-finite pressure"},
    };
    for (const auto &c : cases) {
        const CellNumber n = ReadNumberCell(c.cell, c.decimal);
        EXPECT_EQ(n.kind, c.kind) << c.cell;
        if (c.kind == Kind::Value) {
            EXPECT_EQ(n.value, c.value) << c.cell;
        }
        EXPECT_EQ(n.reason("pressure"), c.reason) << c.cell;
    }
}

// ReadPlainDecimal must agree bit for bit with std::from_chars on every cell it takes, and must
// refuse every other cell without touching the value.
TEST(ExportCells, PlainDecimalsReadAsFromCharsReadsThem)
{
    // The bits from_chars gives, and whether the plain reader takes the cell at all.
    const auto expectAsFromChars = [](const std::string &cell, char decimal) {
        // from_chars reads only '.', so a decimal comma is swapped out to get the expected value.
        std::string dotted = cell;
        std::replace(dotted.begin(), dotted.end(), decimal, '.');
        double expected = 0;
        const auto [end, ec] =
            std::from_chars(dotted.data(), dotted.data() + dotted.size(), expected);
        // Each cell here must itself be a whole valid number, or the comparison would prove
        // nothing.
        ASSERT_TRUE(ec == std::errc() && end == dotted.data() + dotted.size()) << cell;
        double value = 0;
        ASSERT_TRUE(ReadPlainDecimal(cell, decimal, value)) << cell;
        // Bits are compared rather than values, so -0 must stay negative and no last-digit
        // rounding difference can pass.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(expected))
            << cell << " read as " << value << ", from_chars gives " << expected;
    };
    // The accepted cells include signs, leading zeros and tiny fractions, and their digits read as
    // one integer stay within 2^53 = 9007199254740992; 900719925474099.2 sits exactly at that
    // bound.
    for (const char *cell :
         {"0", "-0", "-0.0", "167.57", "0.1", "0.3", "-35.2", "007.50", "9007199254740992",
          "900719925474099.2", "0.000000000000000001", "1.797693134862315", "0.1234567890123456"})
        expectAsFromChars(cell, '.');
    expectAsFromChars("167,57", ',');
    expectAsFromChars("-0,001", ',');
    // Digits with up to 19 digits and 2^53 as the integer: a sweep over the sizes of both parts
    // and the signs.
    std::mt19937_64 random(20);
    for (int i = 0; i < 200000; ++i) {
        // Shifting right by 11 to 63 bits leaves between 53 and 1 random bits, so the integer
        // never exceeds 2^53 - 1 and its length varies widely.
        const std::uint64_t mantissa = random() >> (11 + random() % 53);
        std::string digits = std::to_string(mantissa);
        // Between 0 and 18 fraction digits, and never more digits than there are.
        const std::size_t fraction = random() % std::min<std::size_t>(digits.size() + 1, 19);
        // When every digit is a fraction digit, a leading 0 is added: 123 with 3 fraction digits
        // becomes 0123, then 0.123. Otherwise 12345 with 2 becomes 123.45.
        if (fraction == digits.size())
            digits.insert(0, "0");
        if (fraction > 0)
            digits.insert(digits.size() - fraction, ".");
        expectAsFromChars((random() % 2 ? "-" : "") + digits, '.');
    }
    // Everything else is left to the full reading, unchanged.
    const struct
    {
        const char *cell;
        char decimal;
    } others[] = {
        {"", '.'},
        {"-", '.'},
        {"1.", '.'},
        {".5", '.'},
        {"-.5", '.'},
        {"+1", '.'},
        {"1e5", '.'},
        {" 1", '.'},
        {"1 ", '.'},
        {"1.2.3", '.'},
        {"12,5", '.'},
        {"12.5", ','},
        {"--1", '.'},
        {"0x1", '.'},
        {"inf", '.'},
        {"9007199254740993", '.'},
        {"12345678901234567890", '.'},
        {"123456789.123456789", '.'},
        {"1.7976931348623157", '.'},
        {"1.2345678901234567890", '.'},
        {"1,2,3", ','},
    };
    // The refused cells include a bare or doubled sign, a plus, a missing integer or fraction
    // part, exponents, spaces, the other mark, hex, words, and digits that as one integer exceed
    // 2^53, such as 9007199254740993 or the 17976931348623157 of 1.7976931348623157.
    for (const auto &c : others) {
        // The value starts at 42, so a refusal that writes to it anyway is caught.
        double value = 42;
        EXPECT_FALSE(ReadPlainDecimal(c.cell, c.decimal, value)) << c.cell;
        EXPECT_EQ(value, 42) << c.cell;
    }
}

// The column names the program knows, in the order FindColumns and MapHeader report their indexes.
constexpr const char *kKnown[] = {"time", "pressure", "differential", "temperature", "meter"};

// Mapping options are matched against headers after trimming and in any case, and the option's
// name is lowercased. Names without a mapping are found under their own name. An absent name gives
// -1, and a header no name claims, Flow, is ignored.
TEST(ExportColumns, MappedHeadersAndOwnNames)
{
    const std::vector<std::string_view> header{"Timestamp", " Static (psig) ", "DP (inH2O)",
                                               "temperature", "Flow"};
    const std::vector<ColumnMapping> mappings{ParseColumnOption("time=Timestamp", kKnown),
                                              ParseColumnOption("pressure=static (PSIG)", kKnown),
                                              ParseColumnOption("Differential=DP (inH2O)", kKnown)};
    EXPECT_EQ(mappings[2].name, "differential");
    const auto index = FindColumns(header, kKnown, mappings);
    EXPECT_EQ(index, (std::vector<std::ptrdiff_t>{0, 1, 2, 3, -1}));
}

TEST(ExportColumns, ErrorsNameTheOptionAndTheFilesHeaders)
{
    const std::vector<std::string_view> header{"Timestamp", "Static (psig)"};
    const auto message = [&](auto &&f) {
        try {
            f();
        } catch (const UsageError &e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    // A mapping to a header the file lacks names the option as given and lists the file's headers
    // in quotes.
    const std::string missing = message([&] {
        const std::vector<ColumnMapping> m{{"time", "Time Stamp"}};
        FindColumns(header, kKnown, m);
    });
    EXPECT_NE(missing.find("--column time=Time Stamp"), std::string::npos) << missing;
    EXPECT_NE(missing.find("\"Timestamp\", \"Static (psig)\""), std::string::npos) << missing;
    // Refused options: no '=', an empty name, an empty header, and a name not among the known
    // ones.
    for (const char *bad : {"time", "=Timestamp", "time=", "flow=Flow"})
        EXPECT_NE(message([&] { ParseColumnOption(bad, kKnown); }).find("--column"),
                  std::string::npos)
            << bad;
    // Two headers for the same column, even in different case, are refused, with columns counted
    // from 1.
    const std::vector<std::string_view> twice{"Time", "time"};
    EXPECT_NE(message([&] {
                  FindColumns(twice, kKnown, {});
              }).find("column 'time' appears twice (columns 1 and 2)"),
              std::string::npos);
}

TEST(ExportColumns, AFileOfReadingsNeedsItsColumnsAndNoneTheOutputAdds)
{
    // Columns the output adds. An input column with one of these names, after trimming and in any
    // case, is refused.
    constexpr const char *added[] = {"flow_mcfd", "volume_mcf", "status"};
    // MapHeader is given 4, and the cases show the first four known names are required while meter
    // may be absent. The lambda reports the indexes of time and meter, so a full header without
    // meter reads "columns 0-1": 0, then -1.
    const auto error = [&](std::vector<std::string_view> header, std::string_view line,
                           char delimiter) {
        try {
            const auto index = MapHeader(header, line, delimiter, kKnown, 4, {}, added);
            return "columns " + std::to_string(index[0]) + std::to_string(index[4]);
        } catch (const UsageError &e) {
            return std::string(e.what());
        }
    };
    const struct
    {
        const char *name;
        std::vector<std::string_view> header;
        std::string_view line;
        char delimiter;
        const char *says;
    } cases[] = {
        {"all there, the optional one absent",
         {"Time", "pressure", "differential", "temperature"},
         "",
         ',',
         "columns 0-1"},
        {"a required one missing",
         {"time", "pressure", "temperature"},
         "",
         ',',
         "no column 'differential' in the header: the file has \"time\", \"pressure\", "
         "\"temperature\"; name it with --column differential=HEADER"},
        {"semicolons read with commas",
         {"time;pressure;differential;temperature"},
         "time;pressure;differential;temperature",
         ',',
         "(its columns are separated by ';': give --delimiter ';')"},
        {"tabs read with semicolons",
         {"time\tpressure\tdifferential\ttemperature"},
         "time\tpressure\tdifferential\ttemperature",
         ';',
         "(its columns are separated by tabs: give --delimiter tab)"},
        {"a column the output adds",
         {"time", "pressure", "differential", "temperature", " Status "},
         "",
         ',',
         "the input already has a column 'status' (column 5); rename it"},
    };
    // When the whole header reads as one field holding another separator, the message names the
    // --delimiter value that would read it.
    for (const auto &c : cases) {
        const std::string said = error(c.header, c.line, c.delimiter);
        EXPECT_NE(said.find(c.says), std::string::npos) << c.name << ": " << said;
    }
}

// Microseconds of a wall-clock time, worked out independently of the parser.
constexpr std::int64_t at(int days, int h, int m, int s = 0, int us = 0)
{
    // For example, at(kMar10, 14, 30, 5, 250000) is 14:30:05.25 on 2024-03-10.
    return ((std::int64_t(days) * 24 + h) * 3600 + m * 60 + s) * kMicrosPerSecond + us;
}
// Days since 1970-01-01: 2024-03-10 is day 19792.
constexpr int kMar10 = 19792;

// Date and time are separated by a space or T, and seconds and fraction are optional. Fractions
// are rounded to microseconds: .123456789 gives 123457. An offset written as Z, ±HH:MM or ±HHMM
// becomes seconds, so +05:30 is 19800. Times before 1970 are negative.
TEST(ExportTimes, Iso8601Forms)
{
    const TimeFormat iso;
    const struct
    {
        const char *text;
        std::int64_t local;
        std::optional<std::int32_t> offset;
    } good[] = {
        {"2024-03-10 14:30", at(kMar10, 14, 30), {}},
        {"2024-03-10T14:30:05", at(kMar10, 14, 30, 5), {}},
        {" 2024-03-10T14:30:05.25 ", at(kMar10, 14, 30, 5, 250000), {}},
        {"2024-03-10T14:30:05.123456789", at(kMar10, 14, 30, 5, 123457), {}},
        {"2024-03-10T14:30:05Z", at(kMar10, 14, 30, 5), 0},
        {"2024-03-10T14:30:05.5+05:30", at(kMar10, 14, 30, 5, 500000), 19800},
        {"2024-03-10 14:30-06:00", at(kMar10, 14, 30), -21600},
        {"2024-03-10T14:30:05-0600", at(kMar10, 14, 30, 5), -21600},
        {"1969-12-31 23:59:59.5", -500000, {}},
    };
    for (const auto &c : good) {
        SCOPED_TRACE(c.text);
        const auto t = iso.parse(c.text);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->local, c.local);
        EXPECT_EQ(t->offsetSeconds, c.offset);
    }
    // Refused: impossible dates and times, 24:00, second 60, a date alone or without minutes,
    // other separators, unpadded fields, a dot with no digits, trailing text and a one-digit
    // offset.
    for (const char *bad :
         {"0000-00-00 00:00", "2024-03-10", "2024-03-10 14", "2024-02-30 00:00", "2024-03-10 24:00",
          "2024-03-10x14:30", "2024-03-10 14:30:60", "2024-03-10 14:30Q", "2024-03-10 14:30+5",
          "2024-3-10 14:30", "2024-03-10 14:30:05.", "2024-03-10 14:30:5x", "2024-03-1x 14:30",
          "2x24-03-10 14:30:00", "2024-03-10 14:3x:00", "2024-03-10T24:00:00", "2024/03/10 14:30"})
        EXPECT_FALSE(iso.parse(bad)) << bad;
    // A thread that has read no date yet still checks its first one.
    bool parsed = true;
    std::thread([&] { parsed = iso.parse("0000-00-00 00:00").has_value(); }).join();
    EXPECT_FALSE(parsed);
}

// Numbers may drop leading zeros. %p and month names are read in any case, and 12 am is 00.
// Seconds may carry a fraction after a comma, %y reads 24 as 2024, and a run of spaces in the text
// matches one space in the format.
TEST(ExportTimes, StrftimeFormats)
{
    const struct
    {
        const char *format, *text;
        std::int64_t local;
    } good[] = {
        {"%m/%d/%Y %H:%M", "3/10/2024 14:30", at(kMar10, 14, 30)},
        {"%m/%d/%Y %I:%M %p", "03/10/2024 2:30 PM", at(kMar10, 14, 30)},
        {"%m/%d/%Y %I:%M %p", "03/10/2024 12:05 am", at(kMar10, 0, 5)},
        {"%d.%m.%Y %H:%M:%S", "10.03.2024 14:30:05,5", at(kMar10, 14, 30, 5, 500000)},
        {"%d-%b-%y %T", "10-Mar-24 14:30:05", at(kMar10, 14, 30, 5)},
        {"%F %T", "2024-03-10 14:30:05", at(kMar10, 14, 30, 5)},
        {"%Y%m%d", "20240310", at(kMar10, 0, 0)},
        {"%d %B %Y, %H:%M", "10 march 2024,   14:30", at(kMar10, 14, 30)},
    };
    for (const auto &c : good) {
        SCOPED_TRACE(c.text);
        const auto t = TimeFormat(c.format).parse(c.text);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->local, c.local);
    }
    // %z reads an offset with a colon: -05:00 is -18000 seconds.
    const auto zoned = TimeFormat("%m/%d/%Y %H:%M %z").parse("3/10/2024 14:30 -05:00");
    ASSERT_TRUE(zoned);
    EXPECT_EQ(zoned->offsetSeconds, -18000);

    const TimeFormat us("%m/%d/%Y %H:%M");
    // A format refuses text that does not fill it exactly: a thirteenth month, another layout,
    // extra seconds, a missing time, or a date that does not exist.
    for (const char *bad : {"13/10/2024 14:30", "2024-03-10 14:30", "3/10/2024 14:30:00",
                            "3/10/2024", "2/30/2024 00:00"})
        EXPECT_FALSE(us.parse(bad)) << bad;
    EXPECT_NE(us.describe().find("%m/%d/%Y %H:%M"), std::string::npos);
    for (const char *bad : {"%Y-%m %H", "%m/%d/%Y %Q", "%d.%m.%Y %I:%M", "%Y-%m-%d %"})
        EXPECT_THROW(TimeFormat{bad}, UsageError) << bad;
}

// Leap years follow the Gregorian rule: 2024 and 2000 have a 29 February, while 2023 and 1900 do
// not.
TEST(ExportTimes, CalendarRules)
{
    const TimeFormat iso;
    const struct
    {
        const char *text;
        const char *formatted; // null: refused
    } cases[] = {
        {"2024-02-29 23:59:59", "2024-02-29 23:59:59"},
        {"2000-02-29 12:00", "2000-02-29 12:00:00"},
        {"1969-12-31 23:00", "1969-12-31 23:00:00"},
        {"2023-02-29 12:00", nullptr},
        {"1900-02-29 12:00", nullptr},
        {"2024-04-31 12:00", nullptr},
        {"2024-13-01 12:00", nullptr},
        {"2024-00-10 12:00", nullptr},
        {"2024-01-01 12:60", nullptr},
        {"2024-01-01 12:00:5", nullptr},
        {"", nullptr},
    };
    for (const auto &c : cases) {
        const auto t = iso.parse(c.text);
        EXPECT_EQ(bool(t), c.formatted != nullptr) << c.text;
        if (t && c.formatted) {
            EXPECT_EQ(FormatWrittenTime(t->local), c.formatted);
        }
    }
    // Day numbers and dates agree over centuries, leap rules and all.
    const auto start = iso.parse("1600-01-01 00:00");
    ASSERT_TRUE(start);
    const std::int64_t day = 86400 * kMicrosPerSecond;
    std::int64_t t = start->local;
    for (int i = 0; i < 800 * 365 / 7; ++i, t += 7 * day) {
        const std::string text = FormatWrittenTime(t);
        const auto back = iso.parse(text);
        ASSERT_TRUE(back) << text;
        ASSERT_EQ(back->local, t) << text;
    }
    EXPECT_EQ(FormatWrittenTime(t).substr(0, 4), "2399");
}

TEST(ExportTimes, WrittenBackForMessages)
{
    // Seconds are always written, and a fraction only when present, without trailing zeros. An
    // offset is appended as ±HH:MM as a label only: -500000 with +05:30 is still written as
    // 1969-12-31 23:59:59.5.
    EXPECT_EQ(FormatWrittenTime(at(kMar10, 2, 30)), "2024-03-10 02:30:00");
    EXPECT_EQ(FormatWrittenTime(at(kMar10, 2, 30, 1, 250000), -18000),
              "2024-03-10 02:30:01.25-05:00");
    EXPECT_EQ(FormatWrittenTime(-500000, 19800), "1969-12-31 23:59:59.5+05:30");
}

} // namespace
