#include "time_line.h"

#include "text.h"

std::optional<TimeLine::Interval> TimeLine::notHeld(std::int64_t start, std::int64_t duration)
{
    if (!pending_) {
        pending_ = true;
        return std::nullopt;
    }
    lastInterval_.reset();
    if (gaps_ && duration <= longestGap_) {
        ++gapCount_;
        return Interval{Interval::Kind::Gap, start, duration};
    }
    return Interval{Interval::Kind::TooLong, start, duration};
}

std::optional<TimeLine::Interval> TimeLine::finish()
{
    if (!pending_)
        return std::nullopt;
    pending_ = false;
    if (lastInterval_)
        return Interval{Interval::Kind::Held, pendingTime_, *lastInterval_};
    return Interval{Interval::Kind::Unknown, pendingTime_, 0};
}

void PendingReading::markGap()
{
    if (ok)
        status.replace(0, noFlow ? 7 : 2, "gap");
    else
        AppendReason(status, "gap");
}

bool PendingReading::reject(std::string_view reason)
{
    if (!ok) {
        AppendReason(status, reason);
        return false;
    }
    ok = false;
    status = reason;
    return true;
}
