#pragma once

// The time line of a file of readings: each reading holds from its time until the next one's,
// the last as long as the one before it. What an interval becomes: held, a gap in the data, or
// too long to be anything but a mistyped date.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The order of the readings: a time joins the time line only when later than the last that did.
class TimeOrder
{
public:
    // Whether `t` is later than the last time that joined; if so, it joins.
    bool join(std::int64_t t)
    {
        if (any_ && t <= last_)
            return false;
        any_ = true;
        last_ = t;
        return true;
    }
    bool any() const { return any_; }
    std::int64_t last() const { return last_; }

private:
    bool any_ = false;
    std::int64_t last_ = 0;
};

class TimeLine
{
public:
    // `maxHold`: the longest interval a reading holds for (microseconds). With `gaps`, a longer
    // one up to `longestGap` is a gap; without, or beyond it, it is too long.
    TimeLine(std::int64_t maxHold, bool gaps, std::int64_t longestGap)
        : maxHold_(maxHold), gaps_(gaps), longestGap_(longestGap)
    {
    }

    struct Interval
    {
        enum class Kind : unsigned char {
            Held,    // the reading holds for `duration`
            Gap,     // longer than the hold: no volume, `duration` counted as a gap
            TooLong, // not held, nor a gap: the reading before it is in doubt
            Unknown, // the end of the line: alone, or after a gap or a too long interval
        };
        Kind kind;
        std::int64_t start = 0, duration = 0; // duration 0 for Unknown
    };

    // A reading at `t`, later than the last: what becomes of the one before it (none for the
    // first). Inline: it runs for every row, and most intervals are held.
    std::optional<Interval> add(std::int64_t t)
    {
        ++readings_;
        const std::int64_t start = pendingTime_, duration = t - start;
        pendingTime_ = t;
        if (pending_ && duration <= maxHold_) {
            lastInterval_ = duration;
            return Interval{Interval::Kind::Held, start, duration};
        }
        return notHeld(start, duration);
    }
    // The end of the readings: what becomes of the last (none when there was none).
    std::optional<Interval> finish();

    // Readings on the line so far.
    std::size_t readings() const { return readings_; }
    // Gaps so far.
    std::size_t gaps() const { return gapCount_; }

private:
    // The first reading, or an interval longer than the hold.
    std::optional<Interval> notHeld(std::int64_t start, std::int64_t duration);

    std::int64_t maxHold_;
    bool gaps_;
    std::int64_t longestGap_;
    bool pending_ = false;
    std::int64_t pendingTime_ = 0;
    std::optional<std::int64_t> lastInterval_; // the last one held
    std::size_t readings_ = 0, gapCount_ = 0;
};

// The time between a reading and the next, with what the first reading says about it.
struct Interval
{
    enum class Kind : unsigned char {
        Flow,    // held at the reading's flow
        Gap,     // longer than the longest hold: no volume, counted as gap time
        Unknown, // the reading was rejected: no volume
    };
    std::int64_t start = 0, end = 0; // microseconds on the contract clock
    Kind kind = Kind::Unknown;
    double flowMcfd = 0;
    // The reading's values in the file's units, averaged over the seconds with flow.
    double pressure = 0, differential = 0, temperature = 0;
    double energyMmbtud = 0; // with today's methods; NaN when the heating value is unknown
};

// The last reading on the time line, waiting for the next one to know its interval, and what
// that interval does to its row's status.
struct PendingReading
{
    // From its time on, with its flow, values and energy; the end and kind once the next reading
    // is known. Kept here from the row on rather than built when the interval is known: the
    // records read it at once, and reading values just written is slow.
    Interval interval;
    bool ok = false;     // a good row, with a flow
    bool noFlow = false; // a meter shut in
    std::string status;  // "ok" and its warning codes, "no-flow", or the reasons; then changed

    // Its interval is a gap in the data: "gap" stands in place of "ok" (its warning codes kept)
    // or "no-flow", or follows the reasons of a rejected row.
    void markGap();
    // Its interval is too long to hold: a good reading is rejected with `reason` alone; a
    // rejected one gets it after its reasons. Returns whether the reading was good.
    bool reject(std::string_view reason);
};
