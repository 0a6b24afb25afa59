#pragma once

#include "reading.h"
#include "row_flows.h"
#include "tarnwell.hpp"
#include "units.h"

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

struct BatchOptions
{
    std::string input = "-";  // a file, or "-" for the given input stream
    std::string output = "-"; // a file, or "-" for the given output stream
    std::string totals;       // a file for the day totals, or empty for none
    std::string hourly;       // a file for the hourly records, or empty for none
    int dayStartHour = 0;
    // Reading: the delimiter (0: from the header line), the decimal mark, headers for columns,
    // a strftime-style time format (empty: ISO 8601).
    char delimiter = 0;
    char decimal = '.';
    std::vector<ColumnMapping> columns;
    std::string timeFormat;
    // The time line: an IANA zone (empty: times as written), and the longest interval a reading
    // holds for (microseconds).
    std::string timeZone;
    std::optional<std::int64_t> maxHold;

    // Any of the time-line options: then intervals longer than the hold are gaps (15 minutes
    // unless given) and the totals carry the record fields. Without them, a reading holds up to
    // a day, as before these options existed.
    bool records() const { return !timeZone.empty() || maxHold || !hourly.empty(); }
    // Today's methods; none for the factor method.
    std::optional<BatchMethod> method;
    // Engine units (with a method, the method's units). Columns of the same name override these
    // row by row.
    std::optional<double> meter, bore, gravity;
    tarnwell::FlowInputs base; // Tb, Pb, Lat and Elev of every row
    const Unit *pressureUnit = &UnitsOf(Quantity::GaugePressure)[0];
    const Unit *differentialUnit = &UnitsOf(Quantity::Differential)[0];
    const Unit *temperatureUnit = &UnitsOf(Quantity::Temperature)[0];
};

// The hold when --max-hold is not given but another time-line option is.
inline constexpr std::int64_t kDefaultMaxHold = 15 * 60 * kMicrosPerSecond;

// Adds flow_mcfd, volume_mcf and status (and with a method energy_mmbtu) to every row of a CSV file
// of readings, and writes day totals and hourly records if asked. Returns 0 when every row is ok, 1
// when some were rejected; throws UsageError (and writes no file) for a file that cannot be read,
// or a header that lacks a column.
int RunBatch(const BatchOptions &options, std::istream &stdIn, std::ostream &stdOut,
             std::ostream &err);
