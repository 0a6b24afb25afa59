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
// The same text written at `out`, which has room for kNumberRoom characters; returns its end.
// The text is at most 24 characters ("-2.2250738585072014e-308"); the room beyond is scratch.
inline constexpr std::size_t kNumberRoom = 40;
char *WriteShortestNumber(char *out, double v, char decimal = '.');

// The statuses of nearly every row.
inline constexpr std::string_view kStatusOk = "ok", kStatusNoFlow = "no-flow";

// A block of lines to write: `before` as it is, then the rows.
struct RowLines
{
    struct Row
    {
        // The record: in `records`, or copied into `text`. The status: in `text`, unless one of
        // the two that nearly every row has (kept as a code: no copy of the same two words on
        // every row).
        enum class Status : unsigned char { Ok, NoFlow, Text };
        std::size_t raw = 0, rawSize = 0, status = 0, statusSize = 0;
        std::size_t pad = 0;
        bool copied = false;
        Status statusCode = Status::Text;
        RowNumbers numbers;
    };
    std::string before;
    // The records of the rows as read: a block's text taken over whole, rather than copied row by
    // row.
    std::string records;
    std::string text; // the rows' statuses, and records copied from elsewhere
    std::vector<Row> rows;

    // The records of the rows to be added next, in place of `recordsRead`, which gets an emptied
    // string back. Rows that still refer to the records before get their own copies.
    void takeRecords(std::string &recordsRead);
    // Rows that refer to `records` get their own copies, so that the records can go elsewhere.
    void copyRecords();
    // A row whose record is records[offset, offset + size); its status and numbers are set later.
    Row &addRead(std::size_t offset, std::size_t size, std::size_t pad);
    // A row whose record is a copy of `raw`.
    Row &add(std::string_view raw, std::size_t pad);
    // The status of `row`: `status`, or its two pieces joined.
    void setStatus(Row &row, std::string_view status, std::string_view more = {});
    std::string_view raw(const Row &row) const
    {
        return {(row.copied ? text : records).data() + row.raw, row.rawSize};
    }
    std::string_view status(const Row &row) const
    {
        switch (row.statusCode) {
        case Row::Status::Ok:
            return kStatusOk;
        case Row::Status::NoFlow:
            return kStatusNoFlow;
        case Row::Status::Text:
            break;
        }
        return {text.data() + row.status, row.statusSize};
    }
    void appendTo(std::string &out, const Row &row, const LineFormat &format) const
    {
        AppendRowLine(out, raw(row), row.pad, row.numbers, status(row), format);
    }
    void clear()
    {
        before.clear();
        records.clear();
        text.clear();
        rows.clear();
    }
};

// Writes the lines of blocks as AppendRowLine does, for the thread that writes them: the cells
// of the two common statuses worked out once, many lines in place at once.
class RowLineWriter
{
public:
    explicit RowLineWriter(const LineFormat &format);
    // Appends the lines of lines.rows[first, last) to `out`.
    void append(std::string &out, const RowLines &lines, std::size_t first, std::size_t last) const;

private:
    // A status cell as written (quoted, should the delimiter call for it), padded for a
    // fixed-size copy.
    struct Cell
    {
        char text[16] = {};
        std::size_t size = 0;
    };

    LineFormat format_;
    Cell ok_, noFlow_;
};
