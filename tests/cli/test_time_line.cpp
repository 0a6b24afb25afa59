// The time line: which intervals are held, which are gaps, which are too long, and how long the
// last reading holds.
#include "time_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Kind = TimeLine::Interval::Kind;
constexpr std::int64_t kMinute = 60'000'000;

struct Seen
{
    Kind kind;
    std::int64_t start, duration;
    bool operator==(const Seen &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Seen &s)
{
    return os << "{kind " << int(s.kind) << ", start " << s.start / kMinute << " min, "
              << s.duration / kMinute << " min}";
}

// Every interval the line gives for readings at `minutes`, the end included.
std::vector<Seen> run(TimeLine line, const std::vector<std::int64_t> &minutes)
{
    std::vector<Seen> seen;
    for (std::int64_t m : minutes)
        if (const auto i = line.add(m * kMinute))
            seen.push_back({i->kind, i->start, i->duration});
    if (const auto i = line.finish())
        seen.push_back({i->kind, i->start, i->duration});
    return seen;
}

TEST(TimeLine, HoldsGapsAndTheLastReading)
{
    const std::int64_t m = kMinute;
    const TimeLine records(15 * m, true, 60 * m); // gaps counted, up to an hour
    const TimeLine daily(15 * m, false, 60 * m);  // no gaps: a long interval is too long
    const struct
    {
        const char *name;
        TimeLine line;
        std::vector<std::int64_t> minutes;
        std::vector<Seen> seen;
    } cases[] = {
        {"held, the last as long as the one before",
         records,
         {0, 10, 25},
         {{Kind::Held, 0, 10 * m}, {Kind::Held, 10 * m, 15 * m}, {Kind::Held, 25 * m, 15 * m}}},
        {"a gap, then the last after it is unknown",
         records,
         {0, 10, 26},
         {{Kind::Held, 0, 10 * m}, {Kind::Gap, 10 * m, 16 * m}, {Kind::Unknown, 26 * m, 0}}},
        {"a held interval after a gap sets the last one's",
         records,
         {0, 30, 35},
         {{Kind::Gap, 0, 30 * m}, {Kind::Held, 30 * m, 5 * m}, {Kind::Held, 35 * m, 5 * m}}},
        {"beyond the longest gap",
         records,
         {0, 61},
         {{Kind::TooLong, 0, 61 * m}, {Kind::Unknown, 61 * m, 0}}},
        {"no gaps: longer than the hold is too long",
         daily,
         {0, 16, 20},
         {{Kind::TooLong, 0, 16 * m}, {Kind::Held, 16 * m, 4 * m}, {Kind::Held, 20 * m, 4 * m}}},
        {"a lone reading", records, {7}, {{Kind::Unknown, 7 * m, 0}}},
        {"none", records, {}, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(run(c.line, c.minutes), c.seen) << c.name;

    TimeLine counted = records;
    for (std::int64_t minute : {0, 20, 40, 41})
        counted.add(minute * m);
    EXPECT_EQ(counted.readings(), 4u);
    EXPECT_EQ(counted.gaps(), 2u);
}

TEST(TimeLine, OnlyLaterTimesJoinInOrder)
{
    TimeOrder order;
    EXPECT_FALSE(order.any());
    const std::pair<std::int64_t, bool> times[] = {{5, true}, {5, false}, {4, false}, {6, true}};
    for (const auto &[t, joins] : times)
        EXPECT_EQ(order.join(t), joins) << t;
    EXPECT_EQ(order.last(), 6);
}

TEST(TimeLine, AReadingsStatusOnceItsIntervalIsNotHeld)
{
    const struct
    {
        const char *name;
        bool ok, noFlow;
        const char *status;
        const char *afterGap;
        const char *afterReject;
        bool wasGood;
    } cases[] = {
        {"good, with a warning", true, false, "ok;warn=beta-range", "gap;warn=beta-range",
         "interval over a day", true},
        {"shut in", true, true, "no-flow", "gap", "interval over a day", true},
        {"rejected", false, false, "bad number in pressure", "bad number in pressure; gap",
         "bad number in pressure; interval over a day", false},
    };
    for (const auto &c : cases) {
        PendingReading gap{{}, c.ok, c.noFlow, c.status};
        gap.markGap();
        EXPECT_EQ(gap.status, c.afterGap) << c.name;
        PendingReading refused{{}, c.ok, c.noFlow, c.status};
        EXPECT_EQ(refused.reject("interval over a day"), c.wasGood) << c.name;
        EXPECT_EQ(refused.status, c.afterReject) << c.name;
        EXPECT_FALSE(refused.ok) << c.name;
    }
}

} // namespace
