/*
 * Reads exported readings: checks delimiter and decimal options, maps header cells to the columns
 * a command knows, spots quality words that mean no value, and parses and prints times. A header
 * goes through MapHeader, which calls FindColumns and uses DescribeHeader and the detected
 * delimiter for its messages. Time text goes through TimeFormat::parse, which uses either a
 * fixed-position ISO reader or a reader driven by the format string; both fill a Fields record
 * through a Cursor and pass it to assemble, which checks ranges and converts the result to
 * microseconds. Number cells that the inline plain-decimal reader refuses come to
 * ReadOtherNumberCell, which checks quality words before ParseCellNumber.
 */
#include "reading.h"

#include "csv.h"
#include "errors.h"
#include "text.h"
#include "units.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>

namespace {

// Only ASCII A–Z are folded; every other byte, including non-ASCII bytes, passes through
// unchanged, so the locale plays no part.
char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool equalNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return lowerAscii(x) == lowerAscii(y);
           });
}

// A cursor over the time text; every reader leaves it unchanged when it fails.
struct Cursor
{
    // The whole text being read; the readers index into it with at.
    std::string_view s;
    // Index of the next unread character; done() is true once it reaches s.size().
    std::size_t at = 0;

    bool done() const { return at == s.size(); }
    bool literal(char c)
    {
        if (at < s.size() && s[at] == c) {
            ++at;
            return true;
        }
        return false;
    }
    // Between min and max digits.
    bool number(std::size_t min, std::size_t max, unsigned &value)
    {
        // Reads at most max digits, so number(2, 2) on "2024" takes only "20". Because max is at
        // most 4 here, value cannot overflow. The cursor moves only on success, although value may
        // hold partial digits after a failure.
        std::size_t i = at;
        value = 0;
        while (i < s.size() && i - at < max && s[i] >= '0' && s[i] <= '9')
            value = value * 10 + unsigned(s[i++] - '0');
        if (i - at < min)
            return false;
        at = i;
        return true;
    }
    // '.' or ',' and 1 to 9 digits, rounded to microseconds.
    bool fraction(std::int64_t &micros)
    {
        // When no mark is followed by a digit, nothing is consumed and micros stays 0. For "05."
        // the '.' is left in place, so the caller's end-of-text check rejects it.
        micros = 0;
        if (at + 1 >= s.size() || (s[at] != '.' && s[at] != ',') || s[at + 1] < '0' ||
            s[at + 1] > '9')
            return true; // none: that is fine
        std::size_t i = at + 1;
        // The first digit is worth 100,000,000 ns. For ".25" that is 2×10⁸ + 5×10⁷ = 250,000,000
        // ns, which rounds to 250,000 µs; ".0000005" is 500 ns, which rounds up to 1 µs.
        std::int64_t nanos = 0, scale = 100'000'000;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            if (scale == 0)
                return false; // finer than a nanosecond: not a time anyone writes
            nanos += (s[i++] - '0') * scale;
            scale /= 10;
        }
        // ".9999996" rounds to 1,000,000 µs, which assemble simply adds, carrying the time into
        // the next second.
        micros = (nanos + 500) / 1000;
        at = i;
        return true;
    }
    // Z, or +hh:mm, +hhmm, +hh (and the same with '-').
    bool offset(std::int32_t &seconds)
    {
        if (literal('Z') || literal('z')) {
            seconds = 0;
            return true;
        }
        // Saved so that each failure below puts the cursor back to before the sign.
        const std::size_t start = at;
        int sign = 0;
        if (literal('+'))
            sign = 1;
        else if (literal('-'))
            sign = -1;
        else
            return false;
        unsigned h = 0, m = 0;
        if (!number(2, 2, h)) {
            at = start;
            return false;
        }
        if (literal(':')) {
            if (!number(2, 2, m)) {
                at = start;
                return false;
            }
        } else {
            // The minutes are optional in the "+hh" form: "+05" with nothing after leaves m at 0,
            // giving 18,000 s, and "-0530" gives -19,800 s.
            number(2, 2, m);
        }
        if (h > 23 || m > 59) {
            at = start;
            return false;
        }
        seconds = sign * std::int32_t(h * 3600 + m * 60);
        return true;
    }
};

// Two decimal digits at p.
bool twoDigits(const char *p, unsigned &value)
{
    // Subtracting '0' from an unsigned byte wraps characters below '0' to huge values, so one ">
    // 9" test rejects any non-digit. There is no bounds check: callers must guarantee two readable
    // characters at p.
    const unsigned tens = unsigned(static_cast<unsigned char>(p[0])) - '0';
    const unsigned ones = unsigned(static_cast<unsigned char>(p[1])) - '0';
    if (tens > 9 || ones > 9)
        return false;
    value = tens * 10 + ones;
    return true;
}

// Stored in lower case; equalNoCase matches them against text in any case.
constexpr std::array<std::string_view, 12> kMonthNames{
    "january", "february", "march",     "april",   "may",      "june",
    "july",    "august",   "september", "october", "november", "december"};

bool monthName(Cursor &c, unsigned &month)
{
    for (unsigned m = 0; m < kMonthNames.size(); ++m) {
        const std::string_view full = kMonthNames[m];
        // The full name is tried before its three-letter form, so "March" consumes all five
        // letters instead of stopping after "Mar" and leaving "ch" behind.
        for (std::string_view name : {full, full.substr(0, 3)}) {
            const std::string_view rest = c.s.substr(c.at);
            if (rest.size() >= name.size() && equalNoCase(rest.substr(0, name.size()), name)) {
                c.at += name.size();
                month = m + 1;
                return true;
            }
        }
    }
    return false;
}

// Filled by one of the two readers; offset stays empty unless the text carries one.
struct Fields
{
    unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    std::int64_t micros = 0;
    std::optional<std::int32_t> offset;
};

inline std::optional<WrittenTime> assemble(const Fields &f)
{
    using namespace std::chrono;
    // Every return is this one object, so that it is built where the caller wants it: a
    // WrittenTime built aside and copied in was stored in parts and read back whole, a
    // store-forwarding stall that cost as much as all the rest of reading a time.
    std::optional<WrittenTime> t;
    // Seconds above 59 are refused, so a leap-second reading such as 23:59:60 gives no time.
    if (f.hour > 23 || f.minute > 59 || f.second > 59)
        return t;
    // Readings come seconds or minutes apart: most share the date of the one before. The date
    // as one number (the year has at most 4 digits, month and day at most 2) is one compare.
    const std::uint32_t date = (f.year * 100 + f.month) * 100 + f.day;
    // The all-ones start value is above any key (the largest is 99999999), so the first call
    // always computes the date. thread_local gives each thread its own cache without a lock.
    thread_local std::uint32_t lastDate = ~std::uint32_t(0); // only a valid date is kept
    thread_local std::int64_t lastDays = 0;
    if (date != lastDate) {
        const year_month_day ymd{year(int(f.year)), month(f.month), day(f.day)};
        // A date that fails ok(), such as 2023-02-29, returns early without touching the cache, so
        // an invalid date is never stored.
        if (!ymd.ok())
            return t;
        lastDays = sys_days(ymd).time_since_epoch().count();
        lastDate = date;
    }
    t.emplace();
    // For 1970-01-02 00:00:05.25, lastDays is 1, so local = 86,400,000,000 + 5,000,000 + 250,000
    // µs.
    t->local = ((lastDays * 24 + f.hour) * 60 + f.minute) * 60 * kMicrosPerSecond +
               std::int64_t(f.second) * kMicrosPerSecond + f.micros;
    t->offsetSeconds = f.offset;
    return t;
}

} // namespace

char ParseDelimiterOption(std::string_view text)
{
    if (text == "," || text == ";" || text == "\t")
        return text[0];
    // Besides a literal tab, the word "tab" and the two characters backslash-t are accepted.
    if (text == "tab" || text == "\\t")
        return '\t';
    throw UsageError(fmt::format("--delimiter: '{}' is not one of , ; tab", text));
}

void CheckDialect(char delimiter, char decimal)
{
    if (decimal == ',' && delimiter == ',')
        throw UsageError("--decimal , needs another delimiter: the columns are separated by "
                         "commas (give --delimiter ';' or --delimiter tab)");
}

ColumnMapping ParseColumnOption(std::string_view text, std::span<const char *const> known)
{
    const std::size_t eq = text.find('=');
    // Rejects a missing '=', an empty name ("=Timestamp") and an empty header ("time=").
    if (eq == std::string_view::npos || eq == 0 || eq + 1 == text.size())
        throw UsageError(
            fmt::format("--column '{}': write NAME=HEADER, e.g. time=Timestamp", text));
    const std::string_view name = Trim(text.substr(0, eq));
    // The returned name is the command's own spelling from known, so FindColumns can compare it
    // with == whatever case the user typed.
    for (const char *k : known)
        if (equalNoCase(name, k))
            return {k, std::string(Trim(text.substr(eq + 1)))};
    throw UsageError(fmt::format("--column '{}': no column named '{}' (known: {})", text, name,
                                 fmt::join(known, ", ")));
}

std::string DescribeHeader(std::span<const std::string_view> header)
{
    std::string out;
    // Cells stop being added once the text reaches 120 characters. Control characters become '?',
    // so a stray byte cannot break the message.
    for (std::size_t i = 0; i < header.size() && out.size() < 120; ++i) {
        if (i)
            out += ", ";
        out += '"';
        for (char c : Trim(header[i]))
            out += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
        out += '"';
    }
    // Longer text is cut at 117 characters and "..." is added, making exactly 120.
    if (out.size() > 120)
        out.replace(117, std::string::npos, "...");
    return out;
}

std::vector<std::ptrdiff_t> FindColumns(std::span<const std::string_view> header,
                                        std::span<const char *const> known,
                                        std::span<const ColumnMapping> mappings)
{
    std::vector<std::ptrdiff_t> index(known.size(), -1);
    for (std::size_t k = 0; k < known.size(); ++k) {
        std::string_view wanted = known[k];
        bool mapped = false;
        // There is no break, so when one name is mapped twice the last --column wins.
        for (const ColumnMapping &m : mappings)
            if (m.name == known[k]) {
                wanted = m.header;
                mapped = true;
            }
        for (std::size_t i = 0; i < header.size(); ++i)
            if (equalNoCase(Trim(header[i]), wanted)) {
                if (index[k] >= 0)
                    throw UsageError(fmt::format("column '{}' appears twice (columns {} and {})",
                                                 known[k], index[k] + 1, i + 1));
                index[k] = std::ptrdiff_t(i);
            }
        // Only a mapped column that is absent throws here; an unmapped absent column stays at -1
        // for the caller to judge.
        if (mapped && index[k] < 0)
            throw UsageError(fmt::format("--column {}={}: no such header; the file has {}",
                                         known[k], wanted, DescribeHeader(header)));
    }
    return index;
}

std::vector<std::ptrdiff_t> MapHeader(std::span<const std::string_view> header,
                                      std::string_view line, char delimiter,
                                      std::span<const char *const> known, std::size_t required,
                                      std::span<const ColumnMapping> mappings,
                                      std::span<const char *const> added)
{
    std::vector<std::ptrdiff_t> index = FindColumns(header, known, mappings);
    // The check ignores case and blanks, so an input column " Status " blocks an added column
    // named "status".
    for (std::size_t i = 0; i < header.size(); ++i)
        for (const char *name : added)
            if (equalNoCase(Trim(header[i]), name))
                throw UsageError(fmt::format(
                    "the input already has a column '{}' (column {}); rename it", name, i + 1));
    // The min keeps the loop inside known and index when required exceeds the number of known
    // columns.
    for (std::size_t c = 0; c < std::min(required, known.size()); ++c)
        if (index[c] < 0) {
            std::string hint = fmt::format("; name it with --column {}=HEADER", known[c]);
            const char seen = DetectCsvDelimiter(line);
            // A header that split into a single cell, while DetectCsvDelimiter sees some other
            // delimiter in the line, points to the wrong --delimiter. For example, "time;value"
            // read with ',' leads to a hint to give --delimiter ';'.
            if (header.size() == 1 && seen != delimiter)
                hint = fmt::format(" (its columns are separated by {}: give --delimiter {})",
                                   seen == '\t' ? "tabs" : fmt::format("'{}'", seen),
                                   seen == '\t' ? "tab" : fmt::format("'{}'", seen));
            throw UsageError(fmt::format("no column '{}' in the header: the file has {}{}",
                                         known[c], DescribeHeader(header), hint));
        }
    return index;
}

bool IsMissingCell(std::string_view cell)
{
    // Words seen in exports of historians, SCADA hosts and spreadsheets for a value that is not
    // there. Kept to words no number can be confused with.
    static constexpr std::string_view kWords[] = {"",
                                                  "bad",
                                                  "nan",
                                                  "#n/a",
                                                  "n/a",
                                                  "na",
                                                  "null",
                                                  "none",
                                                  "-",
                                                  "--",
                                                  "---",
                                                  "?",
                                                  "i/o timeout",
                                                  "comm fail",
                                                  "comm failure",
                                                  "no data",
                                                  "not connected",
                                                  "bad quality",
                                                  "shutdown",
                                                  "#value!",
                                                  "#ref!",
                                                  "#div/0!",
                                                  "#num!",
                                                  "error",
                                                  "invalid",
                                                  "calc failed",
                                                  "scan off",
                                                  "over range",
                                                  "under range",
                                                  "pt created"};
    cell = Trim(cell);
    // Numbers, the usual case, start with a digit or a sign or point before one.
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // Lets "12.5", "-3" and ".5" skip the word list. A lone "-" or "--" has no digit in that
    // position, so it still reaches the list.
    if (!cell.empty() && (digit(cell[0]) || (cell.size() > 1 && digit(cell[1]) &&
                                             (cell[0] == '-' || cell[0] == '+' || cell[0] == '.'))))
        return false;
    // The list's first entry is "", so an empty or all-blank cell counts as missing.
    for (std::string_view w : kWords)
        if (equalNoCase(cell, w))
            return true;
    return false;
}

TimeFormat::TimeFormat()
    : describe_("an ISO 8601 time such as 2024-03-10 14:30, 2024-03-10T14:30:05.250Z or "
                "2024-03-10T14:30:05-06:00")
{
}

// Each % field is checked here, so parseFormat can rely on the format being well formed: no lone
// trailing %, only known fields, and a full date.
TimeFormat::TimeFormat(std::string_view format) : iso_(false), format_(format)
{
    describe_ = fmt::format("a time in the format {}", format);
    bool year = false, month = false, day = false, twelve = false, meridiem = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        if (++i == format.size())
            throw UsageError(fmt::format("--time-format '{}': ends in a lone %", format));
        switch (format[i]) {
        case 'Y':
        case 'y':
            year = true;
            break;
        case 'm':
        case 'b':
        case 'B':
        case 'h':
            month = true;
            break;
        case 'd':
        case 'e':
            day = true;
            break;
        case 'F':
            // %F counts as year, month and day at once, since parseFormat expands it to %Y-%m-%d.
            year = month = day = true;
            break;
        case 'I':
            twelve = true;
            break;
        case 'p':
            meridiem = true;
            break;
        case 'H':
        case 'M':
        case 'S':
        case 'T':
        case 'z':
        // These fields are accepted but set no flag, because none of the checks below needs them.
        case '%':
            break;
        default:
            throw UsageError(
                fmt::format("--time-format '{}': %{} is not a field it knows (%Y %y %m %b %d %e "
                            "%H %I %M %S %p %z %F %T %%)",
                            format, format[i]));
        }
    }
    if (!year || !month || !day)
        throw UsageError(
            fmt::format("--time-format '{}': needs a year, a month and a day", format));
    if (twelve != meridiem)
        throw UsageError(fmt::format("--time-format '{}': %I and %p go together", format));
}

std::optional<WrittenTime> TimeFormat::parse(std::string_view text) const
{
    text = Trim(text);
    return iso_ ? parseIso(text) : parseFormat(text);
}

std::optional<WrittenTime> TimeFormat::parseIso(std::string_view text) const
{
    // "YYYY-MM-DD HH:MM" (or with 'T') has its fields at fixed places: read there, as one
    // check per field, since every row's time goes through here.
    Fields f;
    // For "2024-03-10 14:30" the separators sit at 4, 7, 10 and 13, and the year is read as two
    // two-digit pairs, so it always has exactly four digits.
    const char *const p = text.data();
    unsigned century = 0, years = 0;
    if (text.size() < 16 || p[4] != '-' || p[7] != '-' || (p[10] != ' ' && p[10] != 'T') ||
        p[13] != ':' || !twoDigits(p, century) || !twoDigits(p + 2, years) ||
        !twoDigits(p + 5, f.month) || !twoDigits(p + 8, f.day) || !twoDigits(p + 11, f.hour) ||
        !twoDigits(p + 14, f.minute))
        return std::nullopt;
    f.year = century * 100 + years;
    Cursor c{text, 16};
    // The size test of 19 ensures p[17] and p[18] exist before twoDigits reads them.
    if (text.size() == 19 && p[16] == ':' && twoDigits(p + 17, f.second))
        return assemble(f); // whole seconds, no offset: the usual export
    // Seconds are optional ("14:30" alone is accepted), but a ':' must be followed by two digits,
    // optionally with a fraction.
    if (c.literal(':') && (!c.number(2, 2, f.second) || !c.fraction(f.micros)))
        return std::nullopt;
    std::int32_t offset = 0;
    // Whatever follows must be an offset: "2024-03-10T14:30:05.250Z" gives second 5, micros
    // 250,000 and offset 0, while "+05:30" gives 19,800.
    if (!c.done()) {
        if (!c.offset(offset))
            return std::nullopt;
        f.offset = offset;
    }
    if (!c.done())
        return std::nullopt;
    return assemble(f);
}

std::optional<WrittenTime> TimeFormat::parseFormat(std::string_view text) const
{
    Cursor c{text};
    Fields f;
    unsigned hour12 = 0;
    std::optional<bool> pm;
    const auto field = [&](char k) -> bool {
        switch (k) {
        case 'Y':
            return c.number(4, 4, f.year);
        case 'y':
            if (!c.number(2, 2, f.year))
                return false;
            // Two-digit years 00–68 map to 2000–2068, and 69–99 map to 1969–1999: "68" gives 2068
            // and "69" gives 1969.
            f.year += f.year < 69 ? 2000 : 1900;
            return true;
        case 'm':
            return c.number(1, 2, f.month);
        case 'b':
        case 'B':
        case 'h':
            return monthName(c, f.month);
        case 'e':
            // %e allows one leading space before the day, for days padded with a blank.
            c.literal(' ');
            [[fallthrough]];
        case 'd':
            return c.number(1, 2, f.day);
        case 'H':
            return c.number(1, 2, f.hour);
        case 'I':
            return c.number(1, 2, hour12) && hour12 >= 1 && hour12 <= 12;
        case 'M':
            return c.number(1, 2, f.minute);
        case 'S':
            return c.number(1, 2, f.second) && c.fraction(f.micros);
        case 'p': {
            const std::string_view rest = c.s.substr(c.at);
            // "A.M." does not begin with "AM", so trying the short forms first never cuts the
            // dotted ones short.
            for (std::string_view w : {"AM", "PM", "A.M.", "P.M."})
                if (rest.size() >= w.size() && equalNoCase(rest.substr(0, w.size()), w)) {
                    pm = lowerAscii(w[0]) == 'p';
                    c.at += w.size();
                    return true;
                }
            return false;
        }
        case 'z': {
            std::int32_t o = 0;
            if (!c.offset(o))
                return false;
            f.offset = o;
            return true;
        }
        case '%':
            return c.literal('%');
        }
        return false;
    };
    for (std::size_t i = 0; i < format_.size(); ++i) {
        const char k = format_[i];
        bool ok = true;
        // Takes zero or more blanks or tabs, so a blank in the format also matches text with no
        // blank at that point.
        if (k == ' ') {
            // A blank in the format takes any run of blanks, as strptime does.
            while (c.literal(' ') || c.literal('\t')) {
            }
        } else if (k != '%') {
            ok = c.literal(k);
        } else if (format_[++i] == 'F') {
            ok = field('Y') && c.literal('-') && field('m') && c.literal('-') && field('d');
        } else if (format_[i] == 'T') {
            ok = field('H') && c.literal(':') && field('M') && c.literal(':') && field('S');
        } else {
            ok = field(format_[i]);
        }
        if (!ok)
            return std::nullopt;
    }
    // The whole text must be used; trailing characters make the time unreadable.
    if (!c.done())
        return std::nullopt;
    if (pm)
        f.hour = hour12 % 12 + (*pm ? 12 : 0);
    return assemble(f);
}

std::string FormatWrittenTime(std::int64_t local, std::optional<std::int32_t> offset)
{
    using namespace std::chrono;
    // This is floor division, so times before 1970 still split into a day and a time of day: local
    // = -1 µs gives seconds -1 and micros 999,999, then days -1 and s 86,399, which prints as
    // 1969-12-31 23:59:59.999999.
    const std::int64_t seconds = local >= 0 ? local / kMicrosPerSecond
                                            : -((-local + kMicrosPerSecond - 1) / kMicrosPerSecond);
    const std::int64_t micros = local - seconds * kMicrosPerSecond;
    const std::int64_t days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    const std::int64_t s = seconds - days * 86400;
    const year_month_day date{sys_days{std::chrono::days{days}}};
    std::string out =
        fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", int(date.year()), unsigned(date.month()),
                    unsigned(date.day()), s / 3600, s / 60 % 60, s % 60);
    if (micros != 0) {
        // Trailing zeros are trimmed, so 250,000 µs prints as ".25".
        std::string fraction = fmt::format(".{:06}", micros);
        while (fraction.back() == '0')
            fraction.pop_back();
        out += fraction;
    }
    if (offset) {
        const std::int32_t o = *offset;
        const std::int32_t a = o < 0 ? -o : o;
        // Uses the absolute value so that the sign is printed once: -19,800 s prints as "-05:30".
        // Any seconds in the offset are not printed.
        out += fmt::format("{}{:02}:{:02}", o < 0 ? '-' : '+', a / 3600, a / 60 % 60);
    }
    return out;
}

std::string CellNumber::reason(std::string_view column) const
{
    switch (kind) {
    case Kind::Value:
        break;
    case Kind::Missing:
        return fmt::format("missing {}", column);
    case Kind::Bad:
        return fmt::format("bad number in {}", column);
    case Kind::NotFinite:
        return fmt::format("non-finite {}", column);
    }
    // A cell that has a value gets an empty reason.
    return {};
}

CellNumber ReadOtherNumberCell(std::string_view cell, char decimal)
{
    // kind starts as Missing, so a quality-word cell returns Missing with value 0.
    CellNumber out;
    if (IsMissingCell(cell))
        return out;
    switch (ParseCellNumber(cell, decimal, out.value)) {
    case NumberStatus::Ok:
        out.kind = CellNumber::Kind::Value;
        break;
    case NumberStatus::Empty:
        out.kind = CellNumber::Kind::Missing;
        break;
    case NumberStatus::NotANumber:
        out.kind = CellNumber::Kind::Bad;
        break;
    case NumberStatus::NotFinite:
        out.kind = CellNumber::Kind::NotFinite;
        break;
    }
    return out;
}

NumberStatus ParseCellNumber(std::string_view cell, char decimal, double &value)
{
    if (decimal == '.')
        return ParseNumber(cell, value);
    // With a decimal comma, the cell is copied with ',' turned into '.', so "1,5" is read as
    // "1.5". Cells longer than the 64-byte buffer are refused without copying.
    char text[64];
    if (cell.size() > sizeof text)
        return NumberStatus::NotANumber;
    for (std::size_t i = 0; i < cell.size(); ++i) {
        if (cell[i] == '.')
            return NumberStatus::NotANumber;
        text[i] = cell[i] == ',' ? '.' : cell[i];
    }
    return ParseNumber(std::string_view(text, cell.size()), value);
}
