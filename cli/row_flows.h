#pragma once

// The flows of a block of rows of readings: by the factor method through the library's batch
// call, or by today's methods through its column call. Each row ends with its flow (and energy),
// or the reasons it has none, the codes of its warnings, or as a meter shut in.

#include "method_units.h"
#include "tarnwell.hpp"
#include "tarnwell_methods.hpp"
#include "text.h"

#include <cstddef>
#include <cstdint>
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

// What a row gives a method and gets back. Its reasons and warnings are kept aside, in the
// block's RowNotes: few rows have any, and a row this small keeps to fewer cache lines.
struct FlowRow
{
    static constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
    // The factor method's inputs; with today's methods bore and pipe (in), pressure (psia, or
    // psig with the method's atmospheric pressure), differential (inH2O60) and temperature (degF).
    RowInputs in;
    double flow = kNone;    // Mcf/d
    double energy = kNone;  // MMBtu/d, today's methods only
    std::uint32_t note = 0; // 1 + where its reasons and warnings are in RowNotes; 0: none
    bool rejected = false;  // it has reasons: its numbers are not all good
    // A shut-in meter: zero differential, nothing else wrong. Small members last, so that a
    // derived row's fill the padding after them.
    bool noFlow = false;
};

// The reasons and warnings of a block's rows that have any.
class RowNotes
{
public:
    // Why the row has no flow, "; " between reasons; empty: its numbers are good (so far).
    std::string_view reasons(const FlowRow &row) const
    {
        return row.note == 0 ? std::string_view() : std::string_view(notes_[row.note - 1].reasons);
    }
    // ";warn=code" for each warning of a good row.
    std::string_view warnings(const FlowRow &row) const
    {
        return row.note == 0 ? std::string_view() : std::string_view(notes_[row.note - 1].warnings);
    }
    void addReason(FlowRow &row, std::string_view reason)
    {
        AppendReason(of(row).reasons, reason);
        row.rejected = true;
    }
    // The row's reasons go: it is good after all.
    void clearReasons(FlowRow &row)
    {
        if (row.note != 0)
            notes_[row.note - 1].reasons.clear();
        row.rejected = false;
    }
    std::string &warnings(FlowRow &row) { return of(row).warnings; }
    // Forgets every row's; the texts keep their room for the next block.
    void clear() { used_ = 0; }

private:
    struct Note
    {
        std::string reasons, warnings;
    };
    Note &of(FlowRow &row)
    {
        if (row.note == 0) {
            if (used_ == notes_.size())
                notes_.emplace_back();
            Note &n = notes_[used_++];
            n.reasons.clear();
            n.warnings.clear();
            row.note = std::uint32_t(used_);
        }
        return notes_[row.note - 1];
    }

    std::vector<Note> notes_;
    std::size_t used_ = 0;
};

// The rows of a caller's array of a type derived from FlowRow, one element apart: the library
// reads and writes them in place through byte strides. Their reasons and warnings are in `notes`.
class FlowRows
{
public:
    template <class Row>
    FlowRows(std::span<Row> rows, RowNotes &notes)
        : first_(rows.empty() ? nullptr : static_cast<FlowRow *>(rows.data())),
          stride_(sizeof(Row)), size_(rows.size()), notes_(&notes)
    {
    }
    FlowRow &operator[](std::size_t i) const
    {
        return *reinterpret_cast<FlowRow *>(reinterpret_cast<char *>(first_) +
                                            std::ptrdiff_t(i) * stride_);
    }
    std::size_t size() const { return size_; }
    std::ptrdiff_t stride() const { return stride_; }
    RowNotes &notes() const { return *notes_; }

private:
    FlowRow *first_;
    std::ptrdiff_t stride_;
    std::size_t size_;
    RowNotes *notes_;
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
