#include "row_lines.h"

#include "csv.h"

#include <fmt/compile.h>
#include <fmt/format.h>

#include <algorithm>

void AppendShortestNumber(std::string &out, double v, char decimal)
{
    char buffer[32]; // the longest is 24, "-2.2250738585072014e-308"
    char *end = fmt::format_to(buffer, FMT_COMPILE("{}"), v);
    if (decimal != '.')
        std::replace(buffer, end, '.', decimal);
    out.append(buffer, static_cast<std::size_t>(end - buffer));
}

void AppendRowLine(std::string &out, std::string_view raw, std::size_t pad,
                   const RowNumbers &numbers, std::string_view status, const LineFormat &format)
{
    const char d = format.delimiter;
    out += raw;
    out.append(pad, d);
    out += d;
    if (numbers.hasFlow)
        AppendShortestNumber(out, numbers.flow, format.decimal);
    out += d;
    if (numbers.hasVolume)
        AppendShortestNumber(out, numbers.volume, format.decimal);
    out += d;
    AppendCsvField(out, status, d);
    if (format.energy) {
        out += d;
        if (numbers.hasEnergy)
            AppendShortestNumber(out, numbers.energy, format.decimal);
    }
    out += '\n';
}

RowLines::Row &RowLines::add(std::string_view raw, std::size_t pad)
{
    Row &row = rows.emplace_back();
    row.raw = text.size();
    row.rawSize = raw.size();
    row.pad = pad;
    text += raw;
    return row;
}

void RowLines::setStatus(Row &row, std::string_view status)
{
    row.status = text.size();
    row.statusSize = status.size();
    text += status;
}
