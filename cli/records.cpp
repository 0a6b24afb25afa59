/*
 * Builds one CSV record per contract day or clock hour and passes each line to the write callback.
 * Intervals are split at period boundaries, and each part adds volume, energy, flow and gap time,
 * and time-weighted input sums to the open period. Readings are counted into the open period, or
 * kept in pending_ until one opens. open writes the previous period when the start changes, so
 * finish must be called to write the last one.
 */
#include "records.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace {

void appendSeconds(std::string &out, std::int64_t micros)
{
    fmt::format_to(std::back_inserter(out), ",{}", double(micros) / kMicrosPerSecond);
}

} // namespace

Records::Records(const ContractClock &clock, Span span, bool full, bool energy,
                 std::vector<std::string> missingColumns, Write write)
    : clock_(clock), span_(span), full_(full), energy_(energy),
      missingColumns_(std::move(missingColumns)), write_(std::move(write))
{
    // Sized to the named columns so that Counts::add reads only those bits of a row's mask.
    counts_.missing.assign(missingColumns_.size(), 0);
    pending_.missing.assign(missingColumns_.size(), 0);
    // The columns here must stay in the order write() fills them.
    std::string header = span_ == Span::Day ? "day" : "hour";
    header += ",volume_mcf,rows,rejected";
    if (full_) {
        if (span_ == Span::Day)
            header += ",start";
        if (clock_.hasZone())
            header += ",zone";
        header += ",flow_time_s,gap_s,avg_pressure,avg_differential,avg_temperature";
        for (const std::string &c : missingColumns_)
            header += ",missing_" + c;
    }
    if (energy_)
        header += ",energy_mmbtu";
    header += '\n';
    write_(header);
}

Period Records::periodOf(std::int64_t t) const
{
    return span_ == Span::Day ? clock_.dayOf(t) : clock_.hourOf(t);
}

void Records::addAcross(const Interval &in)
{
    // An empty or reversed interval opens no period and sets no timed_.
    if (in.start >= in.end)
        return;
    // The next period starts where the last ended. With day span, 22:00 to 02:00 gives 2 h to the
    // first day, then 2 h to the next, and stops because that day ends after 02:00.
    for (Period p = periodOf(in.start);; p = periodOf(p.end)) {
        open(p);
        addPart(in, std::min(in.end, p.end) - std::max(in.start, p.start));
        if (p.end >= in.end)
            break;
    }
}

void Records::countLoose(bool rejected, std::uint32_t missing)
{
    (haveOpen_ ? counts_ : pending_).add(rejected, missing);
}

void Records::open(const Period &p)
{
    // The same start is the same period, so nothing is written.
    if (haveOpen_ && p.start == period_.start)
        return;
    if (haveOpen_)
        write();
    haveOpen_ = true;
    timed_ = false;
    period_ = p;
    volume_ = energyTotal_ = 0;
    flowTime_ = gapTime_ = 0;
    sumPressure_ = sumDifferential_ = sumTemperature_ = 0;
    // Readings counted before any period was open go into this one.
    counts_ = pending_;
    pending_.rows = pending_.rejected = 0;
    std::fill(pending_.missing.begin(), pending_.missing.end(), 0);
}

void Records::finish()
{
    if (haveOpen_)
        write();
    haveOpen_ = false;
}

// A period no interval reaches (a lone reading, or the last after a long interval) has an unknown
// volume, not a zero one.
void Records::write()
{
    std::string &out = line_;
    out.clear();
    out += span_ == Span::Day ? clock_.formatDay(period_) : clock_.formatStart(period_);
    out += ',';
    if (timed_)
        fmt::format_to(std::back_inserter(out), "{}", volume_);
    fmt::format_to(std::back_inserter(out), ",{},{}", counts_.rows, counts_.rejected);
    if (full_) {
        if (span_ == Span::Day)
            out += ',' + clock_.formatStart(period_);
        if (clock_.hasZone())
            out += ',' + clock_.zoneName();
        appendSeconds(out, flowTime_);
        appendSeconds(out, gapTime_);
        // Averages over the seconds with flow; none when there were none.
        const double seconds = double(flowTime_) / kMicrosPerSecond;
        for (double sum : {sumPressure_, sumDifferential_, sumTemperature_}) {
            out += ',';
            // Without flow seconds the cells stay empty, which also avoids dividing by zero.
            if (flowTime_ > 0)
                fmt::format_to(std::back_inserter(out), "{}", sum / seconds);
        }
        for (std::size_t n : counts_.missing)
            fmt::format_to(std::back_inserter(out), ",{}", n);
    }
    if (energy_) {
        // Unknown with the volume, or when the heating value is (then every row's is).
        out += ',';
        if (timed_ && std::isfinite(energyTotal_))
            fmt::format_to(std::back_inserter(out), "{}", energyTotal_);
    }
    out += '\n';
    write_(out);
}
