#pragma once

// The time line of a file of readings: each reading holds from its time until the next one's,
// the last as long as the one before it. What an interval becomes: held, a gap in the data, or
// too long to be anything but a mistyped date.

#include <cstddef>
#include <cstdint>
#include <optional>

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
    // first).
    std::optional<Interval> add(std::int64_t t);
    // The end of the readings: what becomes of the last (none when there was none).
    std::optional<Interval> finish();

    // Readings on the line so far.
    std::size_t readings() const { return readings_; }
    // Gaps so far.
    std::size_t gaps() const { return gapCount_; }

private:
    std::int64_t maxHold_;
    bool gaps_;
    std::int64_t longestGap_;
    bool pending_ = false;
    std::int64_t pendingTime_ = 0;
    std::optional<std::int64_t> lastInterval_; // the last one held
    std::size_t readings_ = 0, gapCount_ = 0;
};
