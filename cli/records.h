#pragma once

// Flow-computer records of a batch: volume, flow time, gaps and flow-time-weighted averages per
// contract day or clock hour.

#include "contract_clock.h"
#include "time_line.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class Records
{
public:
    enum class Span { Day, Hour };
    using Write = std::function<void(std::string_view)>;

    // `full` adds the record fields after the day totals' own columns; without it a record is
    // day, volume, rows and rejected only. `missingColumns` names the columns whose missing
    // values are counted (bit i of a row's mask is column i). `energy` adds energy_mmbtu last.
    Records(const ContractClock &clock, Span span, bool full, bool energy,
            std::vector<std::string> missingColumns, Write write);

    void add(const Interval &interval)
    {
        // Inline: every row on the time line comes here, and its interval most often lies inside
        // the open period, with no need to look the periods up.
        if (haveOpen_ && interval.start >= period_.start && interval.end <= period_.end) {
            if (interval.start < interval.end)
                addPart(interval, interval.end - interval.start);
            return;
        }
        addAcross(interval);
    }
    // A reading at instant t, in the period that holds t. Inline: it runs for every row.
    void countRow(std::int64_t t, bool rejected, std::uint32_t missing)
    {
        if (!haveOpen_ || t < period_.start || t >= period_.end)
            open(periodOf(t));
        counts_.add(rejected, missing);
    }
    // A reading with no usable time: in the open period, or the first one to open.
    void countLoose(bool rejected, std::uint32_t missing);
    // The last reading counted turns out rejected after all (its period is still open).
    void rejectLast() { ++counts_.rejected; }
    // Writes the open period.
    void finish();

private:
    struct Counts
    {
        std::size_t rows = 0, rejected = 0;
        std::vector<std::size_t> missing;
        void add(bool isRejected, std::uint32_t mask)
        {
            ++rows;
            rejected += isRejected;
            if (mask == 0) // most rows
                return;
            for (std::size_t i = 0; i < missing.size(); ++i)
                missing[i] += (mask >> i) & 1u;
        }
    };

    // An interval that does not lie inside the open period: each part in its own.
    void addAcross(const Interval &in);
    // The part of `in` that lies in the open period, `micros` long.
    void addPart(const Interval &in, std::int64_t micros)
    {
        timed_ = true;
        if (in.kind == Interval::Kind::Gap) {
            gapTime_ += micros;
        } else if (in.kind == Interval::Kind::Flow) {
            // A flow rate is per 24 hours, whatever the length of the day it falls in.
            const double days = double(micros) / kMicrosPerDayDouble;
            volume_ += in.flowMcfd * days;
            energyTotal_ += in.energyMmbtud * days;
            if (in.flowMcfd > 0) {
                flowTime_ += micros;
                const double seconds = double(micros) / kMicrosPerSecond;
                sumPressure_ += in.pressure * seconds;
                sumDifferential_ += in.differential * seconds;
                sumTemperature_ += in.temperature * seconds;
            }
        }
    }
    static constexpr double kMicrosPerDayDouble = 86400.0 * kMicrosPerSecond;
    void open(const Period &p);
    void write();
    Period periodOf(std::int64_t t) const;

    const ContractClock &clock_;
    Span span_;
    bool full_, energy_;
    std::vector<std::string> missingColumns_;
    Write write_;

    bool haveOpen_ = false;
    bool timed_ = false; // an interval reaches the open period
    Period period_;
    double volume_ = 0, energyTotal_ = 0;
    std::int64_t flowTime_ = 0, gapTime_ = 0;
    double sumPressure_ = 0, sumDifferential_ = 0, sumTemperature_ = 0; // value x seconds
    Counts counts_, pending_;
    std::string line_;
};
