#pragma once

#include "md_vbcalc.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class Severity : unsigned char {
    Error,   // no flow can stand on these inputs
    Warning, // the method is used outside the range it is stated for
};

// One result of the range checks.
struct Finding
{
    std::string_view code; // stable, e.g. "beta-range"; points at static text
    Severity severity = Severity::Error;
    FlowInput input = FlowInput::None; // the input it is about, if one
    std::string message;               // plain text with the numbers in it
};

// Checks one calculation's inputs against what the method can stand. `failedSteps` is the
// calculation's FlowEngine::FailedSteps() (all failed steps make one error); pass an empty set
// to check the inputs alone. Errors come first, each group in a fixed order; a non-finite
// input is reported once and skips the checks that read it. Absolute static pressure is the
// gauge pressure plus the 14.4 psi the factors add. Allocates nothing when there is no finding.
//
// Errors: "input-not-finite", "meter-not-positive", "bore-not-positive", "gravity-not-positive",
// "differential-not-positive", "temperature-not-positive", "pressure-not-positive",
// "bore-not-below-meter", "base-temperature-not-positive", "base-pressure-not-positive",
// "latitude-range", "meter-too-small" (below the smallest meter tube the method covers),
// "differential-ratio-limit" (differential not below the absolute static pressure),
// "factor-not-positive" (one per factor, checked only when no input error came before),
// "flow-not-positive" (only when no factor is reported), "step-failed".
// Warnings: "beta-range", "differential-ratio", "tpr-range", "ppr-range", "gravity-range".
std::vector<Finding> CheckRanges(const FlowInputs &in, const FlowStepSet &failedSteps);

// A finding without its message. Trivial, so that a buffer of them costs nothing to set up.
struct FindingCode
{
    const char *code; // as Finding::code, a static, null-terminated text
    Severity severity;
    FlowInput input;
};

// The findings of one check, codes only, in a fixed buffer: no allocation.
struct FindingCodes
{
    // Above the most the checks can report at once (28).
    static constexpr std::size_t kCapacity = 48;
    std::array<FindingCode, kCapacity> items;
    std::size_t count = 0;

    const FindingCode *begin() const { return items.data(); }
    const FindingCode *end() const { return items.data() + count; }
    bool hasError() const { return count > 0 && items[0].severity == Severity::Error; }
};

// The codes, severities and inputs CheckRanges gives, in the same order, without building any
// message: for paths that keep only the codes, such as every rejected row of a batch.
FindingCodes CheckRangeCodes(const FlowInputs &in, const FlowStepSet &failedSteps);

// Whether CheckRanges would report an error for these inputs with no failed step; cheap enough
// to run on every row of a batch.
bool HasInputError(const FlowInputs &in);

// CheckRangeCodes(in, {}) row after row, for a batch: what reads only the meter, the base
// conditions and the site (Tb to Elev) is checked once for rows that share them, so a row of
// such a run with sound readings costs a few comparisons; any other row is checked in full.
class RowRangeCodes
{
public:
    FindingCodes operator()(const FlowInputs &in);
    // Whether the codes of `in` would hold an error, as HasInputError gives it.
    bool hasError(const FlowInputs &in);

private:
    // Whether the meter of `in` is learnt and sound, and its readings too: its findings are
    // then the warnings alone. Gives the ratio of differential to absolute static pressure.
    bool soundRow(const FlowInputs &in, double &ratio);
    void learnMeter(const FlowInputs &in);

    static constexpr std::size_t kMeterFields = 7;
    std::array<double, kMeterFields> meter_{}; // Tb to Elev of the row checked last
    bool learnt_ = false;                      // whether what follows is about them
    bool meterSound_ = false; // no finding about them is an error, and every factor is sure
    double tpc_ = 0, ppc_ = 0;
    // Their warnings, which come first and last among a sound row's findings.
    std::optional<FindingCode> beta_, gravity_;
};

bool HasError(const std::vector<Finding> &findings);
