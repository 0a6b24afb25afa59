#pragma once

// The flows of a block of rows of readings: by the factor method through the library's batch
// call, or by today's methods through its column call. Each row ends with its flow (and energy),
// or the reasons it has none, the codes of its warnings, or as a meter shut in.

#include "method_units.h"
#include "tarnwell.hpp"
#include "tarnwell_methods.hpp"

#include <cstddef>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Flow by today's methods instead of the factor method.
struct BatchMethod
{
    // The standard and the meter's choices and numbers; the six readings come from the rows
    // (bore and pipe from the options or columns, in inches at 68 degF).
    tarnwell_orifice_reading meter = tarnwell::OrificeReading();
    std::optional<tarnwell::Gas> gas;
    tarnwell::Aga8Range range = tarnwell::Aga8Range::Normal;
    // The columns' units.
    MethodUnitScale pressureUnit{1, 0, true}, differentialUnit{1, 0, false},
        temperatureUnit{1, 0, false};
};

// The inputs that may change from row to row, named as in FlowInputs. The base conditions and
// site are every row's and kept once: a row is written by one thread and read by another, and
// every byte less per row counts.
struct RowInputs
{
    static constexpr double kUnset = tarnwell::FlowInputs::kUnset;
    double Temp = kUnset, Plate = kUnset, Meter = kUnset, SpecGravity = kUnset, Pressure = kUnset,
           Difference = kUnset;

    static RowInputs Of(const tarnwell::FlowInputs &in)
    {
        return {in.Temp, in.Plate, in.Meter, in.SpecGravity, in.Pressure, in.Difference};
    }
    // The whole inputs, at the base conditions and site of `base`.
    tarnwell::FlowInputs with(tarnwell::FlowInputs base) const
    {
        base.Temp = Temp;
        base.Plate = Plate;
        base.Meter = Meter;
        base.SpecGravity = SpecGravity;
        base.Pressure = Pressure;
        base.Difference = Difference;
        return base;
    }
};

// What a row gives a method and gets back.
struct FlowRow
{
    static constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
    std::string reasons;  // empty: the row's numbers are good (so far)
    std::string warnings; // ";warn=code" for each warning of a good row (factor method)
    // The factor method's inputs; with today's methods bore and pipe (in), pressure (psia, or
    // psig with the method's atmospheric pressure), differential (inH2O60) and temperature (degF).
    RowInputs in;
    double flow = kNone;   // Mcf/d
    double energy = kNone; // MMBtu/d, today's methods only
    bool noFlow = false;   // a shut-in meter: zero differential, nothing else wrong; last, so
                           // that a derived row's small members fill the padding after it

    void addReason(std::string_view reason)
    {
        if (!reasons.empty())
            reasons += "; ";
        reasons += reason;
    }
};

// The rows of a caller's array of a type derived from FlowRow, one element apart: the library
// reads and writes them in place through byte strides.
class FlowRows
{
public:
    template <class Row>
    explicit FlowRows(std::span<Row> rows)
        : first_(rows.empty() ? nullptr : static_cast<FlowRow *>(rows.data())),
          stride_(sizeof(Row)), size_(rows.size())
    {
    }
    FlowRow &operator[](std::size_t i) const
    {
        return *reinterpret_cast<FlowRow *>(reinterpret_cast<char *>(first_) +
                                            std::ptrdiff_t(i) * stride_);
    }
    std::size_t size() const { return size_; }
    std::ptrdiff_t stride() const { return stride_; }

private:
    FlowRow *first_;
    std::ptrdiff_t stride_;
    std::size_t size_;
};

// The factor method at the base conditions and site of `base`. Rows with reasons are left as
// they are; a zero differential alone is a meter shut in (flow 0, no reason).
class FactorFlows
{
public:
    explicit FactorFlows(const tarnwell::FlowInputs &base) : base_(base) {}
    void run(const FlowRows &rows);

private:
    tarnwell::FlowInputs base_;
    // The good rows of a block with rejected rows: one array per input that varies from row to
    // row, where each came from, and the flows.
    std::vector<double> temperature_, pressure_, differential_, meter_, bore_, gravity_;
    std::vector<std::size_t> index_;
    std::vector<double> flows_;
    // Each row's finding codes: room for the few a row has; more are asked for again.
    static constexpr std::size_t kCodesPerRow = 4;
    std::vector<tarnwell_finding_code> codes_;
    std::vector<std::size_t> counts_;
};

// Today's methods. Rows with reasons keep them and get no flow; a row with an error finding
// gets its codes; a zero differential with zero flow is a meter shut in.
void RunMethodFlows(const FlowRows &rows, const BatchMethod &method);
