#include "row_flows.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

using namespace tarnwell;

void FactorFlows::run(const FlowRows &rows)
{
    // Only rows with good times and numbers reach the library. In the usual block every row
    // does, and the library then reads and writes the rows in place; otherwise the good rows'
    // inputs are gathered into columns of their own.
    RowNotes &notes = rows.notes();
    std::size_t good = 0;
    for (std::size_t i = 0; i < rows.size(); ++i)
        good += !rows[i].rejected;
    if (good == 0)
        return;
    const bool inPlace = good == rows.size();
    FlowBatchInputs in;
    in.Tb = FlowColumn::Repeat(base_.Tb);
    in.Pb = FlowColumn::Repeat(base_.Pb);
    in.Lat = FlowColumn::Repeat(base_.Lat);
    in.Elev = FlowColumn::Repeat(base_.Elev);
    char *flowOut;
    std::ptrdiff_t flowStride;
    if (inPlace) {
        const auto column = [&](double RowInputs::*field) {
            return FlowColumn{reinterpret_cast<const char *>(&(rows[0].in.*field)), rows.stride()};
        };
        in.Temp = column(&RowInputs::Temp);
        in.Plate = column(&RowInputs::Plate);
        in.Meter = column(&RowInputs::Meter);
        in.SpecGravity = column(&RowInputs::SpecGravity);
        in.Pressure = column(&RowInputs::Pressure);
        in.Difference = column(&RowInputs::Difference);
        flowOut = reinterpret_cast<char *>(&rows[0].flow);
        flowStride = rows.stride();
    } else {
        for (auto *column : {&temperature_, &pressure_, &differential_, &meter_, &bore_, &gravity_})
            column->clear();
        index_.clear();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            FlowRow &row = rows[i];
            if (row.rejected)
                continue;
            temperature_.push_back(row.in.Temp);
            pressure_.push_back(row.in.Pressure);
            differential_.push_back(row.in.Difference);
            meter_.push_back(row.in.Meter);
            bore_.push_back(row.in.Plate);
            gravity_.push_back(row.in.SpecGravity);
            index_.push_back(i);
        }
        in.Temp = FlowColumn::Of(temperature_.data());
        in.Plate = FlowColumn::Of(bore_.data());
        in.Meter = FlowColumn::Of(meter_.data());
        in.SpecGravity = FlowColumn::Of(gravity_.data());
        in.Pressure = FlowColumn::Of(pressure_.data());
        in.Difference = FlowColumn::Of(differential_.data());
        flows_.resize(good);
        flowOut = reinterpret_cast<char *>(flows_.data());
        flowStride = sizeof(double);
    }
    const std::size_t n = good;
    codes_.resize(n * kCodesPerRow);
    counts_.resize(n);
    // One check a row gives both the flow (NaN for a row with an error or a failed step) and
    // the codes for the status.
    ComputeFlowsWithCodes(in, n, flowOut, flowStride, nullptr, 0, codes_.data(), kCodesPerRow,
                          counts_.data());
    std::array<tarnwell_finding_code, 48> more;
    for (std::size_t j = 0; j < n; ++j) {
        FlowRow &row = rows[inPlace ? j : index_[j]];
        const double flow = inPlace ? row.flow : flows_[j];
        std::span<const tarnwell_finding_code> codes(codes_.data() + j * kCodesPerRow,
                                                     std::min(counts_[j], kCodesPerRow));
        if (counts_[j] > kCodesPerRow) // rare: a row with many findings
            codes = std::span(
                more.data(),
                std::min(InputCodes(row.in.with(base_), more.data(), more.size()), more.size()));
        if (!codes.empty() && codes[0].severity == TARNWELL_SEVERITY_ERROR) {
            // A zero differential alone is a meter shut in: no flow, and nothing wrong.
            bool shutIn = row.in.Difference == 0;
            for (const tarnwell_finding_code &f : codes)
                if (f.severity == TARNWELL_SEVERITY_ERROR) {
                    notes.addReason(row, f.code);
                    shutIn &= std::string_view(f.code) == "differential-not-positive";
                }
            if (shutIn) {
                notes.clearReasons(row);
                row.noFlow = true;
                row.flow = 0;
            }
            continue;
        }
        if (std::isnan(flow)) {
            // No input error, yet a step failed.
            const std::string steps = DescribeSteps(
                Evaluate(row.in.with(base_), WithFindings::No).failedSteps, TARNWELL_STEPS_NAMES);
            notes.addReason(row, steps.empty() ? "flow-rate-failed" : "step-failed: " + steps);
            continue;
        }
        if (!codes.empty()) {
            std::string &warnings = notes.warnings(row);
            for (const tarnwell_finding_code &f : codes)
                warnings.append(";warn=").append(f.code);
        }
        row.flow = flow;
    }
}

namespace {

// ";warn=code" after the warnings, unless it is there: each code once, however many findings
// share it (a gas outside the normal range in several components).
void AddWarning(std::string &warnings, std::string_view code)
{
    const std::string item = ";warn=" + std::string(code);
    for (std::size_t at = warnings.find(item); at != std::string::npos;
         at = warnings.find(item, at + 1))
        if (at + item.size() == warnings.size() || warnings[at + item.size()] == ';')
            return;
    warnings += item;
}

} // namespace

void RunMethodFlows(const FlowRows &rows, const BatchMethod &m)
{
    if (rows.size() == 0)
        return;
    RowNotes &notes = rows.notes();
    const GasMethod gasMethod = m.gas->HasComposition() ? GasMethod::Detail : GasMethod::Gross;
    // Each row's finding codes: room for the few a row has; more are asked for again.
    constexpr std::size_t kCodesPerRow = 4;
    std::vector<tarnwell_method_code> codes(rows.size() * kCodesPerRow);
    std::vector<std::size_t> counts(rows.size());
    {
        // The library reads the rows in place, one row apart.
        const std::ptrdiff_t stride = rows.stride();
        const auto column = [&](double RowInputs::*field) {
            return tarnwell_method_column{&(rows[0].in.*field), stride};
        };
        const auto repeat = [](const double &v) { return tarnwell_method_column{&v, 0}; };
        const tarnwell_orifice_reading &r = m.meter;
        tarnwell_orifice_columns in{};
        in.size = sizeof in;
        in.standard = r.standard;
        in.taps = r.taps;
        in.static_tap = r.static_tap;
        in.pressure_is_gauge = m.pressureUnit.gauge;
        in.bore = column(&RowInputs::Plate);
        in.pipe = column(&RowInputs::Meter);
        in.bore_expansion = repeat(r.bore_expansion);
        in.pipe_expansion = repeat(r.pipe_expansion);
        in.differential = column(&RowInputs::Difference);
        in.pressure = column(&RowInputs::Pressure);
        in.atmospheric_pressure = repeat(r.atmospheric_pressure);
        in.temperature = column(&RowInputs::Temp);
        in.base_temperature = repeat(r.base_temperature);
        in.base_pressure = repeat(r.base_pressure);
        in.isentropic_exponent = repeat(r.isentropic_exponent);
        in.viscosity = repeat(r.viscosity);
        tarnwell_orifice_outputs out{};
        out.size = sizeof out;
        out.volume_flow = {&rows[0].flow, stride};
        out.energy_flow = {&rows[0].energy, stride};
        OrificeFlowsWithCodes(*m.gas, gasMethod, m.range, in, rows.size(), out, codes.data(),
                              kCodesPerRow, counts.data());
    }
    // The gas's own warnings (a composition normalised) come first, as orifice lists them, then
    // the reading's; the gas's are the same for every row.
    std::string gasWarnings;
    for (const MethodFinding &f : m.gas->Warnings())
        AddWarning(gasWarnings, f.code);
    std::optional<tarnwell::OrificeResult> alone;
    std::vector<tarnwell_method_code> more;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        FlowRow &row = rows[i];
        if (row.rejected) {
            // Computed with the rest, from numbers that were not all read.
            row.flow = row.energy = FlowRow::kNone;
            continue;
        }
        std::span<const tarnwell_method_code> found(codes.data() + i * kCodesPerRow,
                                                    std::min(counts[i], kCodesPerRow));
        if (counts[i] > kCodesPerRow) {
            // Rare: a row with many findings. The reading once more, alone, for all of them, in
            // the column call's order (errors first).
            tarnwell_orifice_reading reading = m.meter;
            reading.bore = row.in.Plate;
            reading.pipe = row.in.Meter;
            reading.differential = row.in.Difference;
            reading.pressure = row.in.Pressure;
            reading.pressure_is_gauge = m.pressureUnit.gauge;
            reading.temperature = row.in.Temp;
            alone = OrificeFlow(*m.gas, reading, gasMethod, m.range);
            more.clear();
            for (bool error : {true, false})
                for (const MethodFinding &f : alone->findings)
                    if (f.error == error)
                        more.push_back({f.code.c_str(),
                                        error ? TARNWELL_METHOD_ERROR : TARNWELL_METHOD_WARNING});
            found = more;
        }
        if (std::isnan(row.flow)) {
            // An error stands: its codes are the reasons.
            for (const tarnwell_method_code &c : found)
                if (c.severity == TARNWELL_METHOD_ERROR)
                    notes.addReason(row, c.code);
            if (!row.rejected)
                notes.addReason(row, "flow-rate-failed");
            continue;
        }
        // A meter shut in, as the factor method has it: no-flow says all.
        row.noFlow = row.in.Difference == 0 && row.flow == 0;
        if (row.noFlow)
            continue;
        if (gasWarnings.empty() && found.empty())
            continue;
        std::string &warnings = notes.warnings(row);
        warnings += gasWarnings;
        for (const tarnwell_method_code &c : found)
            AddWarning(warnings, c.code);
    }
}
