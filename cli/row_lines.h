#pragma once

// The lines of a batch's output: each record as read with the columns the batch adds, gathered
// in blocks for the thread that formats and writes them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What a row adds to its record. Absent numbers are empty cells.
struct RowNumbers
{
    bool hasFlow = false, hasVolume = false, hasEnergy = false;
    double flow = 0, volume = 0, energy = 0; // Mcf/d; Mcf and MMBtu over the row's interval
};

struct LineFormat
{
    char delimiter = ',';
    char decimal = '.';
    bool energy = false; // the energy column after the status
};

// `raw` (the record as read) and `pad` delimiters for fields missing at its end, then the flow,
// volume, status (quoted when it must be) and, when the format has it, energy; then a newline.
void AppendRowLine(std::string &out, std::string_view raw, std::size_t pad,
                   const RowNumbers &numbers, std::string_view status, const LineFormat &format);

// The shortest text that reads back as v, with the given decimal mark: the same characters as
// fmt's "{}" (with '.' replaced by the mark).
void AppendShortestNumber(std::string &out, double v, char decimal = '.');
// The same text written at `out`, which has room for kLongestNumber characters; returns its end.
inline constexpr std::size_t kLongestNumber = 24; // "-2.2250738585072014e-308"
char *WriteShortestNumber(char *out, double v, char decimal = '.');

// A block of lines to write: `before` as it is, then the rows.
struct RowLines
{
    struct Row
    {
        std::size_t raw = 0, rawSize = 0, status = 0, statusSize = 0; // offsets into text
        std::size_t pad = 0;
        RowNumbers numbers;
    };
    std::string before;
    std::string text; // the rows' records and statuses
    std::vector<Row> rows;

    // A row whose record is `raw`; its status and numbers are set later.
    Row &add(std::string_view raw, std::size_t pad);
    // The status of `row`: `status`, or its two pieces joined.
    void setStatus(Row &row, std::string_view status, std::string_view more = {});
    std::string_view raw(const Row &row) const { return {text.data() + row.raw, row.rawSize}; }
    std::string_view status(const Row &row) const
    {
        return {text.data() + row.status, row.statusSize};
    }
    void appendTo(std::string &out, const Row &row, const LineFormat &format) const
    {
        AppendRowLine(out, raw(row), row.pad, row.numbers, status(row), format);
    }
    void clear()
    {
        before.clear();
        text.clear();
        rows.clear();
    }
};
