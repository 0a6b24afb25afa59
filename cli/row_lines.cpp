#include "row_lines.h"

#include "csv.h"
#include "shortest_digits.h"

#include <fmt/compile.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

constexpr std::array<char, 200> kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[std::size_t(2 * i)] = char('0' + i / 10);
        pairs[std::size_t(2 * i + 1)] = char('0' + i % 10);
    }
    return pairs;
}();

constexpr std::array<std::uint64_t, 20> kPowersOfTen = [] {
    std::array<std::uint64_t, 20> powers{};
    powers[0] = 1;
    for (std::size_t i = 1; i < powers.size(); ++i)
        powers[i] = powers[i - 1] * 10;
    return powers;
}();

void WritePair(char *at, std::uint32_t pair)
{
    std::memcpy(at, &kDigitPairs[pair * 2], 2);
}

// Four digits of `four` (< 10000) ending at `end`.
void WriteFour(char *end, std::uint32_t four)
{
    WritePair(end - 4, four / 100);
    WritePair(end - 2, four % 100);
}

// The eight digits of `eight` (< 10^8) at `out`, without a division: eight / 10^6 in fixed
// point (48 fraction bits; 2^48 / 10^6 rounded up, exact for every such number, checked for all)
// holds the first two digits in its integer part, and each multiplication of the fraction by 100
// brings the next two there. About half the work of dividing by 100 four times.
void WriteEight(char *out, std::uint32_t eight)
{
    constexpr std::uint64_t kFraction = (std::uint64_t(1) << 48) - 1;
    std::uint64_t fixed = std::uint64_t(eight) * 281'474'977;
    for (int i = 0; i < 4; ++i) {
        WritePair(out + 2 * i, std::uint32_t(fixed >> 48));
        fixed = (fixed & kFraction) * 100;
    }
}

// Writes the digits of `digits` so that they end at `end`: eight at a time while there are
// more, then four, two and one.
void WriteDigits(char *end, std::uint64_t digits)
{
    while (digits >= 100'000'000) {
        end -= 8;
        WriteEight(end, std::uint32_t(digits % 100'000'000));
        digits /= 100'000'000;
    }
    auto rest = std::uint32_t(digits);
    if (rest >= 10'000) {
        WriteFour(end, rest % 10'000);
        rest /= 10'000;
        end -= 4;
    }
    if (rest >= 100) {
        WritePair(end - 2, rest % 100);
        rest /= 100;
        end -= 2;
    }
    if (rest >= 10)
        WritePair(end - 2, rest);
    else
        end[-1] = char('0' + rest);
}

int CountDigits(std::uint64_t digits)
{
    // log10(2) ~ 1233/4096: a first guess from the bit width, one less for the smaller numbers.
    const int guess = int((std::bit_width(digits | 1) * 1233) >> 12);
    return guess + ((digits | 1) >= kPowersOfTen[std::size_t(guess)]);
}

// Room for a line's numbers and the delimiters and newline around them, beyond its record,
// padding and status: three numbers, each with the room WriteShortestNumber asks, and the four
// delimiters and the newline.
constexpr std::size_t kLineNumbersRoom = 3 * (kNumberRoom + 1) + 2;

// A line laid out at `p`, which has room for the record, the padding, kLineNumbersRoom and the
// status's room; `writeStatus(p)` writes the status cell and returns its end. Returns the line's
// end. The one layout of a row's line, whether written one at a time or many at once.
template <class WriteStatus>
char *WriteRowLine(char *p, std::string_view raw, std::size_t pad, const RowNumbers &numbers,
                   const LineFormat &format, WriteStatus writeStatus)
{
    const char d = format.delimiter;
    std::memcpy(p, raw.data(), raw.size());
    p = std::fill_n(p + raw.size(), pad, d);
    *p++ = d;
    if (numbers.hasFlow)
        p = WriteShortestNumber(p, numbers.flow, format.decimal);
    *p++ = d;
    if (numbers.hasVolume)
        p = WriteShortestNumber(p, numbers.volume, format.decimal);
    *p++ = d;
    p = writeStatus(p);
    if (format.energy) {
        *p++ = d;
        if (numbers.hasEnergy)
            p = WriteShortestNumber(p, numbers.energy, format.decimal);
    }
    *p++ = '\n';
    return p;
}

} // namespace

char *WriteShortestNumber(char *out, double v, char decimal)
{
    if (!std::isfinite(v))
        return fmt::format_to(out, FMT_COMPILE("{}"), v);
    // fmt's "{}" is its shortest digits (dragonbox) laid out by general rules that cost more than
    // the digits; this lays the same digits out by the same rules.
    if (std::signbit(v)) {
        *out++ = '-';
        v = -v;
    }
    const ShortestDigits shortest = FindShortestDigits(v);
    const std::uint64_t digits = shortest.significand;
    const int n = CountDigits(digits);
    const int exponent = shortest.exponent; // of the last digit
    const int leading = exponent + n - 1;   // of the first digit
    if (leading < -4 || leading >= 16) {
        // d[.ddd]e+XX: the first digit, the others after the mark, two or three exponent digits.
        char *last = out + n + (n > 1);
        WriteDigits(last, digits);
        if (n > 1) {
            out[0] = out[1];
            out[1] = decimal;
        }
        out = last;
        *out++ = 'e';
        *out++ = leading < 0 ? '-' : '+';
        const int e = leading < 0 ? -leading : leading;
        const int width = e >= 100 ? 3 : 2;
        WriteDigits(out + width, std::uint64_t(e));
        if (e < 10)
            out[0] = '0';
        return out + width;
    }
    if (exponent >= 0) {
        // Integral: the digits and their trailing zeros.
        WriteDigits(out + n, digits);
        std::memset(out + n, '0', std::size_t(exponent));
        return out + n + exponent;
    }
    if (leading >= 0) {
        // The mark inside the digits.
        // The fraction (at most 16 digits) moves one place right in one fixed-size move, cheaper
        // than a call; what it carries beyond the digits lies past the end, within the room.
        const int whole = leading + 1;
        WriteDigits(out + n, digits);
        std::memmove(out + whole + 1, out + whole, 16);
        out[whole] = decimal;
        return out + n + 1;
    }
    // Below 1: "0", the mark, zeros, the digits.
    const int zeros = -leading - 1;
    *out++ = '0';
    *out++ = decimal;
    // At most three zeros: four in one store, cheaper than a call; the digits overwrite the rest.
    std::memset(out, '0', 4);
    WriteDigits(out + zeros + n, digits);
    return out + zeros + n;
}

void AppendShortestNumber(std::string &out, double v, char decimal)
{
    char buffer[kNumberRoom];
    out.append(buffer, WriteShortestNumber(buffer, v, decimal));
}

void AppendRowLine(std::string &out, std::string_view raw, std::size_t pad,
                   const RowNumbers &numbers, std::string_view status, const LineFormat &format)
{
    // Room for the longest the line can be, written in place and cut to size: one append for
    // the line rather than one for each cell.
    const std::size_t start = out.size();
    out.resize(start + raw.size() + pad + CsvFieldRoom(status) + kLineNumbersRoom);
    char *const end = WriteRowLine(out.data() + start, raw, pad, numbers, format, [&](char *p) {
        return WriteCsvField(p, status, format.delimiter);
    });
    out.resize(std::size_t(end - out.data()));
}

RowLineWriter::RowLineWriter(const LineFormat &format) : format_(format)
{
    for (auto [cell, status] : {std::pair(&ok_, kStatusOk), std::pair(&noFlow_, kStatusNoFlow)}) {
        static_assert(sizeof(cell->text) >= 2 * kStatusNoFlow.size() + 2);
        cell->size = std::size_t(WriteCsvField(cell->text, status, format.delimiter) - cell->text);
    }
}

void RowLineWriter::append(std::string &out, const RowLines &lines, std::size_t first,
                           std::size_t last) const
{
    // Room for the longest the lines can be, written in place and cut to size: one growth of
    // the buffer (which clears what it adds) for many lines rather than two for each.
    constexpr std::size_t kCellRoom = sizeof(Cell::text);
    std::size_t room = 0;
    for (std::size_t i = first; i < last; ++i) {
        const RowLines::Row &row = lines.rows[i];
        room += row.rawSize + row.pad + kLineNumbersRoom +
                (row.statusCode == RowLines::Row::Status::Text ? CsvFieldRoom(lines.status(row))
                                                               : kCellRoom);
    }
    const std::size_t start = out.size();
    out.resize(start + room);
    char *p = out.data() + start;
    for (std::size_t i = first; i < last; ++i) {
        const RowLines::Row &row = lines.rows[i];
        p = WriteRowLine(p, lines.raw(row), row.pad, row.numbers, format_, [&](char *at) {
            switch (row.statusCode) {
            case RowLines::Row::Status::Ok:
                std::memcpy(at, ok_.text, kCellRoom);
                return at + ok_.size;
            case RowLines::Row::Status::NoFlow:
                std::memcpy(at, noFlow_.text, kCellRoom);
                return at + noFlow_.size;
            case RowLines::Row::Status::Text:
                break;
            }
            return WriteCsvField(at, lines.status(row), format_.delimiter);
        });
    }
    out.resize(std::size_t(p - out.data()));
}

void RowLines::takeRecords(std::string &recordsRead)
{
    copyRecords();
    records.swap(recordsRead);
    recordsRead.clear();
}

void RowLines::copyRecords()
{
    for (Row &row : rows)
        if (!row.copied) {
            const std::string_view record = raw(row);
            row.raw = text.size();
            row.copied = true;
            text += record;
        }
}

RowLines::Row &RowLines::addRead(std::size_t offset, std::size_t size, std::size_t pad)
{
    Row &row = rows.emplace_back();
    row.raw = offset;
    row.rawSize = size;
    row.pad = pad;
    return row;
}

RowLines::Row &RowLines::add(std::string_view raw, std::size_t pad)
{
    Row &row = rows.emplace_back();
    row.raw = text.size();
    row.rawSize = raw.size();
    row.pad = pad;
    row.copied = true;
    text += raw;
    return row;
}

void RowLines::setStatus(Row &row, std::string_view status, std::string_view more)
{
    if (more.empty() && (status == kStatusOk || status == kStatusNoFlow)) {
        row.statusCode = status == kStatusOk ? Row::Status::Ok : Row::Status::NoFlow;
        return;
    }
    row.statusCode = Row::Status::Text;
    row.status = text.size();
    row.statusSize = status.size() + more.size();
    text.append(status).append(more);
}
