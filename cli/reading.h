#pragma once

// Reading exported readings: the file's dialect, which header holds which column, times as
// historians and SCADA systems write them, and the cells that mean "no value".

#include "units.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// --- Dialect --------------------------------------------------------------------------------

// "," ";" "tab" (or a tab character); throws UsageError naming the option otherwise.
char ParseDelimiterOption(std::string_view text);

// Checks that a decimal comma and the delimiter can be told apart; throws UsageError if not.
void CheckDialect(char delimiter, char decimal);

// --- Column mapping ---------------------------------------------------------------------------

// --column NAME=HEADER, split and checked against the names the command knows.
struct ColumnMapping
{
    std::string name, header;
};
ColumnMapping ParseColumnOption(std::string_view text, std::span<const char *const> known);

// The index of each known column in the header (-1 when absent). A mapped column is found by its
// header text, the others by their own name; both ignore case and surrounding blanks. Throws
// UsageError for a mapped header the file lacks, naming the headers it has.
std::vector<std::ptrdiff_t> FindColumns(std::span<const std::string_view> header,
                                        std::span<const char *const> known,
                                        std::span<const ColumnMapping> mappings);

// The header's cells as one short line for messages.
std::string DescribeHeader(std::span<const std::string_view> header);

// The columns of a file of readings, as FindColumns finds them, checked: the first `required`
// of `known` must be there, and none of the columns a command adds (`added`) may be. Throws
// UsageError naming the headers the file has and the option that maps a column, or the
// delimiter the header line (`line`, read with `delimiter`) seems to use instead.
std::vector<std::ptrdiff_t> MapHeader(std::span<const std::string_view> header,
                                      std::string_view line, char delimiter,
                                      std::span<const char *const> known, std::size_t required,
                                      std::span<const ColumnMapping> mappings,
                                      std::span<const char *const> added);

// --- Cells ----------------------------------------------------------------------------------

// Empty cells and the quality words historians write instead of a value ("Bad", "NaN", "#N/A",
// "I/O Timeout", ...). Case and surrounding blanks are ignored.
bool IsMissingCell(std::string_view cell);

// A number cell of a reading: its value, or why it has none.
struct CellNumber
{
    enum class Kind : unsigned char {
        Value,
        Missing,   // empty, or a quality word: a missing value
        Bad,       // text that is no number
        NotFinite, // beyond the range of a double
    };
    Kind kind = Kind::Missing;
    double value = 0;

    // What a row's status says of a cell without a value, naming its column: "missing
    // pressure", "bad number in pressure", "non-finite pressure".
    std::string reason(std::string_view column) const;
};
// A cell that is a plain decimal number (digits, or digits, `decimal` and digits, with or
// without a leading '-', and nothing else), read exactly as from_chars reads it; false for
// anything else. The common case of ReadNumberCell, inline since every number cell comes here.
inline bool ReadPlainDecimal(std::string_view cell, char decimal, double &value)
{
    // Readings are written with a few digits. Read as an integer and a power of ten, both exact
    // in a double, one division gives the correctly rounded value (Clinger's fast path), as
    // from_chars does, in a fraction of its time.
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                         1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
    constexpr std::uint64_t kExact = std::uint64_t(1) << 53;
    const char *p = cell.data();
    const char *const end = p + cell.size();
    const bool negative = p != end && *p == '-';
    p += negative;
    std::uint64_t mantissa = 0; // wraps past 19 digits, which are refused below
    const auto digits = [&] {
        const char *const start = p;
        for (unsigned d; p != end && (d = unsigned(static_cast<unsigned char>(*p)) - '0') <= 9; ++p)
            mantissa = mantissa * 10 + d;
        return p - start;
    };
    const std::ptrdiff_t whole = digits();
    std::ptrdiff_t fraction = 0;
    if (whole > 0 && p != end && *p == decimal) {
        ++p;
        fraction = digits();
    }
    // A digit before the mark and one after it, as readings are written; anything else is
    // left to from_chars.
    if (whole == 0 || p != end || (p[-1] == decimal) || whole + fraction > 19 || mantissa > kExact)
        return false;
    const double magnitude = double(mantissa) / kPowers[fraction];
    value = negative ? -magnitude : magnitude;
    return true;
}
// The other cells: blanks, quality words, other notations.
CellNumber ReadOtherNumberCell(std::string_view cell, char decimal);
inline CellNumber ReadNumberCell(std::string_view cell, char decimal)
{
    // Made whole, not field by field: a CellNumber stored in parts and read back whole stalls.
    double value;
    if (ReadPlainDecimal(cell, decimal, value))
        return {CellNumber::Kind::Value, value};
    return ReadOtherNumberCell(cell, decimal);
}

// --- Times ----------------------------------------------------------------------------------

// A time as written: the wall-clock reading in microseconds since 1970-01-01 00:00 of its own
// calendar, and the offset from UTC when the text gives one.
struct WrittenTime
{
    std::int64_t local = 0;
    std::optional<std::int32_t> offsetSeconds;
};

inline constexpr std::int64_t kMicrosPerSecond = 1'000'000;

// Parses times either as ISO 8601 ("2024-03-10 02:30", "2024-03-10T02:30:15.250Z",
// "2024-03-10T02:30:15+05:30") or by a strftime-style format. Formats are checked once when
// made; parsing allocates nothing.
class TimeFormat
{
public:
    // The ISO 8601 reader.
    TimeFormat();
    // A format of %Y %y %m %d %e %H %I %M %S (with optional fraction) %p %b %z %F %T %%, and
    // literal text. Throws UsageError naming the field that is not known or is missing.
    explicit TimeFormat(std::string_view format);

    std::optional<WrittenTime> parse(std::string_view text) const;
    // What a user is told was expected.
    const std::string &describe() const { return describe_; }

private:
    std::optional<WrittenTime> parseIso(std::string_view text) const;
    std::optional<WrittenTime> parseFormat(std::string_view text) const;

    bool iso_ = true;
    std::string format_;
    std::string describe_;
};

// "YYYY-MM-DD HH:MM:SS" with a fraction only when there is one, and "+hh:mm" when given.
std::string FormatWrittenTime(std::int64_t localMicros, std::optional<std::int32_t> offset = {});

// A number in a cell, with '.' or ',' as the decimal mark. With a decimal comma a '.' in the
// cell is refused, since it may be a thousands separator ("1.234,5").
NumberStatus ParseCellNumber(std::string_view cell, char decimal, double &value);
