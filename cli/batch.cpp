#include "batch.h"

#include "contract_clock.h"
#include "csv.h"
#include "errors.h"
#include "output_file.h"
#include "output_stream.h"
#include "reading.h"
#include "records.h"
#include "row_flows.h"
#include "row_lines.h"
#include "tarnwell.hpp"
#include "text.h"
#include "time_line.h"

#include <fmt/compile.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <unistd.h>
#include <vector>

using namespace tarnwell;

namespace {

// Rows go to the engine in blocks this long: enough for the batch path to pay off, small enough
// to keep memory flat.
constexpr std::size_t kBlockRows = 4096;
// Blocks of lines on their way to the writing thread: enough to keep it busy while the next
// block is read, few enough to keep memory flat.
constexpr std::size_t kBlocksInFlight = 4;

enum ColumnId : unsigned char { Time, Pressure, Differential, Temperature, Meter, Bore, Gravity };

struct Column
{
    const char *name;
    double RowInputs::*field; // null for the time
    bool required;
};

constexpr std::array<Column, 7> kColumns{{
    {"time", nullptr, true},
    {"pressure", &RowInputs::Pressure, true},
    {"differential", &RowInputs::Difference, true},
    {"temperature", &RowInputs::Temp, true},
    {"meter", &RowInputs::Meter, false},
    {"bore", &RowInputs::Plate, false},
    {"gravity", &RowInputs::SpecGravity, false},
}};

// The columns added to each row; the last only with today's methods.
constexpr std::array<const char *, 4> kAddedColumns{"flow_mcfd", "volume_mcf", "status",
                                                    "energy_mmbtu"};

constexpr std::int64_t kMicrosPerDay = 86400 * kMicrosPerSecond;

// A row of the block: where its record is, its place on the time line, and what the flow
// methods take and give. Small members first, in the padding at the end of FlowRow: the reader
// writes every row and the computing thread reads it back, so every byte costs time; a block
// of rows is two cache lines a row.
struct Row : FlowRow
{
    bool onTimeLine = false;
    std::uint32_t missing = 0; // bit c: column c holds no value
    std::uint32_t pad = 0;     // fields missing at the end of the record
    std::size_t rawOffset = 0, rawSize = 0;
    std::int64_t time = 0;
    double pressure = 0, differential = 0, temperature = 0; // as read, for the records' averages
};
static_assert(sizeof(Row) <= 128, "a row keeps to two cache lines");

// A block of rows read, on its way to be computed: the rows, their reasons and warnings, and
// their raw records.
struct RowBlock
{
    std::vector<Row> rows;
    std::size_t used = 0;
    RowNotes notes;
    std::string arena;
};

class Batch
{
public:
    Batch(const BatchOptions &options, const ContractClock &clock, Handover<RowLines> &writer,
          Sink *totals, Sink *hourly)
        : options_(options), clock_(clock), writer_(writer), lines_(writer.take()),
          totalsSink_(totals), hourlySink_(hourly), delimiter_(','), decimal_(options.decimal),
          added_(options.method ? kAddedColumns.size() : kAddedColumns.size() - 1),
          maxHold_(options.records() ? options.maxHold.value_or(kDefaultMaxHold) : kMicrosPerDay),
          timeFormat_(options.timeFormat.empty() ? TimeFormat() : TimeFormat(options.timeFormat)),
          factorFlows_(options.base),
          // Outages last days or weeks; beyond a month the next time is most likely a mistyped
          // date, whose gap would fill the records with empty days (or hours) for millennia.
          timeLine_(maxHold_, options.records(), 31 * kMicrosPerDay)
    {
    }

    // Reads the header; throws UsageError when it lacks what the rows need.
    void header(const CsvReader &reader, const std::string &inputName);
    // Reads one record into the current block, which is run when full.
    void add(const CsvReader &reader);
    // Runs what is left and closes the time line.
    void finish();

    std::size_t rows() const { return rows_; }
    std::size_t rejected() const { return rejected_; }
    // What the user should know about a run that completed; said only once the output is in
    // place, so that a failure is the one line said.
    std::string notes() const { return readNotes_ + notes_; }

private:
    // The computing thread's work: a block's flows, then each row onto the time line and out.
    void runBlock(RowBlock &block);
    // A row whose record is in lines_.records.
    void emit(const Row &row, const RowNotes &notes);
    void resolvePending(const TimeLine::Interval &interval);
    void writePending(std::int64_t duration);
    void writePendingWithoutVolume();
    // The pending row's line is complete: hands on what is ready.
    void pendingDone(const RowNumbers &numbers);
    // Hands the lines before the pending row to the writing thread.
    void handOver();
    void send(RowLines &lines);
    LineFormat format() const { return {delimiter_, decimal_, options_.method.has_value()}; }
    // The interval to both records.
    void record(const Interval &interval);
    void countRow(const Row &row, bool rejected);
    // Names the first time that cannot be placed, with its line and column.
    void noteTime(const CsvReader &reader, std::string_view problem);

    const BatchOptions &options_;
    const ContractClock &clock_;
    // The lines not yet handed to the writing thread: from the pending row (if any) on.
    Handover<RowLines> &writer_;
    RowLines lines_;
    Sink *totalsSink_, *hourlySink_;
    std::optional<Records> totals_, hourly_;
    char delimiter_, decimal_;
    std::size_t added_; // how many of kAddedColumns the rows get
    // The longest interval a reading holds for. In the records mode a longer one is a gap; else
    // it is a day, beyond which the row is refused (a mistyped date).
    std::int64_t maxHold_;
    TimeFormat timeFormat_;
    std::string inputName_;
    std::string headerCells_[kColumns.size()];
    std::uint32_t missingBit_[kColumns.size()] = {};
    bool badTimeNoted_ = false;

    std::size_t fieldCount_ = 0;
    std::array<std::ptrdiff_t, kColumns.size()> index_{};
    // How each number column the file has goes into a row, in the order of kColumns, worked out
    // from the header so that a row does only what its cells need.
    struct NumberColumn
    {
        ColumnId column;
        std::size_t field; // in the record
        double RowInputs::*target;
        std::optional<double> fallback; // for a cell without a value
        double (*toEngine)(double);     // null: `unit` (today's methods) or the value as read
        std::optional<MethodUnitScale> unit;
        double Row::*asRead; // where the records' averages find it; null: not averaged
    };
    std::vector<NumberColumn> numberColumns_;
    // Every row's inputs before its cells: the values of the columns it lacks.
    RowInputs rowBase_;

    RowBlock block_; // being read
    FactorFlows factorFlows_;

    TimeOrder order_;

    // The last row on the time line, waiting for the next one to know its interval.
    bool pending_ = false;
    PendingReading waiting_;
    std::size_t pendingLine_ = 0; // in lines_
    // Lines behind the pending row, once too many to keep as rows: formatted, and spilled to
    // a temporary file if need be.
    HeldLines held_;
    bool holding_ = false;
    TimeLine timeLine_;

    std::size_t rows_ = 0, rejected_ = 0;
    std::string readNotes_, notes_; // from reading, and from the time line
    // Reading here, computing on a thread of its own: blocks in flight between them. Last, so
    // that it stops before the rest goes.
    std::unique_ptr<Handover<RowBlock>> compute_;
};

void Batch::header(const CsvReader &reader, const std::string &inputName)
{
    const auto &fields = reader.fields();
    fieldCount_ = fields.size();
    inputName_ = inputName;
    delimiter_ = reader.delimiter();
    const auto where = [&] { return inputName + ":" + std::to_string(reader.line()) + ": "; };
    std::array<const char *, kColumns.size()> names{};
    for (std::size_t c = 0; c < kColumns.size(); ++c)
        names[c] = kColumns[c].name;
    const std::span<const char *const> added(kAddedColumns.data(), added_);
    try {
        const std::vector<std::ptrdiff_t> found =
            MapHeader(fields, reader.raw(), delimiter_, names,
                      std::size_t(std::count_if(kColumns.begin(), kColumns.end(),
                                                [](const Column &c) { return c.required; })),
                      options_.columns, added);
        std::copy(found.begin(), found.end(), index_.begin());
    } catch (const UsageError &e) {
        throw UsageError(where() + e.what());
    }
    const std::optional<double> *fallbacks[] = {
        nullptr, nullptr, nullptr, nullptr, &options_.meter, &options_.bore, &options_.gravity};
    double (*const toEngine[])(double) = {nullptr,
                                          options_.pressureUnit->toEngine,
                                          options_.differentialUnit->toEngine,
                                          options_.temperatureUnit->toEngine,
                                          nullptr,
                                          nullptr,
                                          nullptr};
    double Row::*const asRead[] = {
        nullptr, &Row::pressure, &Row::differential, &Row::temperature, nullptr, nullptr, nullptr};
    rowBase_ = RowInputs::Of(options_.base);
    for (std::size_t c = Pressure; c < kColumns.size(); ++c) {
        const std::optional<double> fallback = fallbacks[c] ? *fallbacks[c] : std::nullopt;
        if (fallbacks[c] && index_[c] < 0 && !fallback && !(c == Gravity && options_.method))
            throw UsageError(fmt::format("no {0}: give --{0} or a '{0}' column in {1}",
                                         kColumns[c].name, inputName));
        if (index_[c] < 0) {
            // Without a gravity column today's methods take the gas's own.
            if (fallback)
                rowBase_.*kColumns[c].field = *fallback;
            continue;
        }
        NumberColumn n{ColumnId(c), std::size_t(index_[c]), kColumns[c].field, fallback,
                       toEngine[c], std::nullopt,           asRead[c]};
        if (options_.method && c <= Temperature) {
            n.toEngine = nullptr;
            n.unit = std::array{options_.method->pressureUnit, options_.method->differentialUnit,
                                options_.method->temperatureUnit}[c - Pressure];
        }
        numberColumns_.push_back(n);
    }

    // Missing values are counted for the columns the file has.
    std::vector<std::string> counted;
    for (std::size_t c = 0; c < kColumns.size(); ++c)
        if (index_[c] >= 0) {
            missingBit_[c] = std::uint32_t(1) << counted.size();
            counted.emplace_back(kColumns[c].name);
            headerCells_[c] = std::string(Trim(fields[std::size_t(index_[c])]));
        }
    const bool full = options_.records();
    const auto writer = [](Sink *sink) {
        return [sink](std::string_view line) {
            sink->buffer() += line;
            sink->maybeFlush();
        };
    };
    // Without a file the daily records still run: they keep nothing but the open day.
    const bool energy = options_.method.has_value();
    totals_.emplace(clock_, Records::Span::Day, full, energy, counted,
                    totalsSink_ ? Records::Write(writer(totalsSink_))
                                : Records::Write([](std::string_view) {}));
    if (hourlySink_)
        hourly_.emplace(clock_, Records::Span::Hour, true, energy, counted, writer(hourlySink_));

    std::string &out = lines_.before;
    out += reader.raw();
    for (std::size_t a = 0; a < added_; ++a) {
        out += delimiter_;
        out += kAddedColumns[a];
    }
    out += '\n';
    compute_ = std::make_unique<Handover<RowBlock>>(kBlocksInFlight,
                                                    [this](RowBlock &block) { runBlock(block); });
    block_ = compute_->take();
    block_.rows.resize(kBlockRows);
}

void Batch::noteTime(const CsvReader &reader, std::string_view problem)
{
    if (badTimeNoted_)
        return;
    badTimeNoted_ = true;
    readNotes_ += fmt::format("tarnwell: {}:{}: column {} ('{}'): {}\n", inputName_, reader.line(),
                              index_[Time] + 1, headerCells_[Time], problem);
}

void Batch::add(const CsvReader &reader)
{
    const auto &fields = reader.fields();
    if (fields.size() > fieldCount_)
        throw CsvError(reader.line(),
                       fmt::format("{} fields, but the header has {}", fields.size(), fieldCount_));
    Row &row = block_.rows[block_.used++];
    const std::string_view raw = reader.raw();
    row.rawOffset = block_.arena.size();
    row.rawSize = raw.size();
    block_.arena += raw;
    row.pad = std::uint32_t(fieldCount_ - fields.size());
    row.note = 0;
    row.rejected = false;
    row.noFlow = false;
    row.flow = std::numeric_limits<double>::quiet_NaN();
    row.energy = std::numeric_limits<double>::quiet_NaN();
    // A short record lacks its last cells.
    const auto text = [&](std::size_t i) {
        return i < fields.size() ? fields[i] : std::string_view();
    };

    // The time line takes every row whose time is good and later than the last one's, whatever
    // its numbers.
    row.onTimeLine = false;
    row.missing = 0;
    const std::string_view time = Trim(text(std::size_t(index_[Time])));
    std::string why;
    // The time is read first: a time has a year of two or four digits, which no quality word
    // has.
    const std::optional<WrittenTime> written = timeFormat_.parse(time);
    if (!written && IsMissingCell(time)) {
        block_.notes.addReason(row, "missing time");
        row.missing |= missingBit_[Time];
    } else if (!written) {
        block_.notes.addReason(row, "bad time");
        noteTime(reader, fmt::format("'{}' is not {}", time, timeFormat_.describe()));
    } else if (const std::optional<std::int64_t> t = clock_.instant(*written, why); !t) {
        block_.notes.addReason(row, why);
        noteTime(reader, why);
    } else if (!order_.join(*t)) {
        block_.notes.addReason(row, "time not after " + clock_.formatInstant(order_.last()));
    } else {
        row.onTimeLine = true;
        row.time = *t;
    }

    row.in = rowBase_;
    for (const NumberColumn &n : numberColumns_) {
        double &target = row.in.*n.target;
        const std::string_view cell = text(n.field);
        if (n.fallback && IsMissingCell(cell)) {
            target = *n.fallback;
            continue;
        }
        const CellNumber number = ReadNumberCell(cell, decimal_);
        if (number.kind != CellNumber::Kind::Value) {
            block_.notes.addReason(row, number.reason(kColumns[n.column].name));
            if (number.kind == CellNumber::Kind::Missing)
                row.missing |= missingBit_[n.column];
            continue;
        }
        const double v = number.value;
        target = n.toEngine ? n.toEngine(v) : n.unit ? v * n.unit->scale + n.unit->offset : v;
        if (n.asRead)
            row.*n.asRead = v;
    }
    if (block_.used == block_.rows.size()) {
        compute_->push(std::move(block_));
        block_ = compute_->take();
        block_.rows.resize(kBlockRows);
    }
}

void Batch::runBlock(RowBlock &block)
{
    const FlowRows rows(std::span<Row>(block.rows.data(), block.used), block.notes);
    if (options_.method)
        RunMethodFlows(rows, *options_.method);
    else
        factorFlows_.run(rows);
    // The block's records go on to the writing thread as they are, not copied row by row.
    lines_.takeRecords(block.arena);
    for (std::size_t i = 0; i < block.used; ++i)
        emit(block.rows[i], block.notes);
    block.used = 0;
    block.notes.clear();
    handOver();
}

void Batch::record(const Interval &interval)
{
    totals_->add(interval);
    if (hourly_)
        hourly_->add(interval);
}

void Batch::countRow(const Row &row, bool rejected)
{
    if (row.onTimeLine) {
        totals_->countRow(row.time, rejected, row.missing);
        if (hourly_)
            hourly_->countRow(row.time, rejected, row.missing);
    } else {
        totals_->countLoose(rejected, row.missing);
        if (hourly_)
            hourly_->countLoose(rejected, row.missing);
    }
}

// The pending row's line, now that its interval is known.
void Batch::writePending(std::int64_t duration)
{
    RowNumbers numbers;
    Interval &interval = waiting_.interval;
    if (waiting_.ok) {
        const double days = double(duration) / kMicrosPerDay;
        numbers.hasFlow = numbers.hasVolume = true;
        numbers.flow = interval.flowMcfd;
        numbers.volume = interval.flowMcfd * days;
        numbers.hasEnergy = std::isfinite(interval.energyMmbtud);
        numbers.energy = interval.energyMmbtud * days;
    }
    interval.end = interval.start + duration;
    interval.kind = waiting_.ok ? Interval::Kind::Flow : Interval::Kind::Unknown;
    record(interval);
    pendingDone(numbers);
}

void Batch::pendingDone(const RowNumbers &numbers)
{
    lines_.rows[pendingLine_].numbers = numbers;
    pending_ = false;
    if (!holding_)
        return;
    // The pending line, then the lines held behind it.
    send(lines_);
    held_.drain([&](std::string_view chunk) {
        RowLines text = writer_.take();
        text.before = chunk;
        writer_.push(std::move(text));
    });
    holding_ = false;
}

void Batch::send(RowLines &lines)
{
    // The rows still to come from the block being emitted refer to its records: they stay here,
    // and what is sent keeps copies.
    RowLines next = writer_.take();
    lines.copyRecords();
    next.takeRecords(lines.records);
    writer_.push(std::move(lines));
    lines = std::move(next);
}

void Batch::handOver()
{
    const std::size_t keep = pending_ ? pendingLine_ : lines_.rows.size();
    if (keep > 0 || !lines_.before.empty()) {
        // The lines from the pending row on go on in a new block.
        RowLines next = writer_.take();
        for (std::size_t i = keep; i < lines_.rows.size(); ++i) {
            const RowLines::Row &row = lines_.rows[i];
            RowLines::Row &copy = next.add(lines_.raw(row), row.pad);
            copy.numbers = row.numbers;
            next.setStatus(copy, lines_.status(row));
        }
        lines_.rows.resize(keep);
        writer_.push(std::move(lines_));
        lines_ = std::move(next);
        pendingLine_ = 0;
    }
    // A pending row followed by a long run of rows off the time line: those lines wait,
    // formatted, in memory or a temporary file.
    if (pending_ && lines_.rows.size() > kBlockRows) {
        const LineFormat f = format();
        for (std::size_t i = 1; i < lines_.rows.size(); ++i)
            lines_.appendTo(held_.buffer(), lines_.rows[i], f);
        lines_.rows.resize(1);
        held_.maybeSpill();
        holding_ = true;
    }
}

void Batch::resolvePending(const TimeLine::Interval &interval)
{
    const std::int64_t next = interval.start + interval.duration;
    if (interval.kind == TimeLine::Interval::Kind::Held) {
        writePending(interval.duration);
        return;
    }
    // The line was written with the row's own status; a gap or an interval too long changes it.
    RowLines::Row &line = lines_.rows[pendingLine_];
    waiting_.status = lines_.status(line);
    switch (interval.kind) {
    case TimeLine::Interval::Kind::Held: // above
        break;
    case TimeLine::Interval::Kind::Gap:
        // A gap in the data: no volume for it, and its time is counted as such.
        waiting_.markGap();
        waiting_.interval.end = next;
        waiting_.interval.kind = Interval::Kind::Gap;
        record(waiting_.interval);
        break;
    case TimeLine::Interval::Kind::TooLong:
    case TimeLine::Interval::Kind::Unknown: {
        // Without the records, readings come at least daily; a longer interval is a gap in the
        // data or a mistyped date (one digit of the year gives millennia of volume), so the row
        // is not held over it.
        const std::string reason =
            fmt::format("interval over {} (next time {})", options_.records() ? "31 days" : "a day",
                        clock_.formatInstant(next));
        if (waiting_.reject(reason)) {
            ++rejected_;
            totals_->rejectLast();
            if (hourly_)
                hourly_->rejectLast();
        }
        break;
    }
    }
    lines_.setStatus(line, waiting_.status);
    writePendingWithoutVolume();
}

// The pending row's line when its interval is unknown or not held.
void Batch::writePendingWithoutVolume()
{
    RowNumbers numbers;
    numbers.hasFlow = waiting_.ok;
    numbers.flow = waiting_.interval.flowMcfd;
    pendingDone(numbers);
}

void Batch::emit(const Row &row, const RowNotes &notes)
{
    const bool ok = !row.rejected;
    ++rows_;
    rejected_ += !ok;
    // The status as text, unquoted, in two pieces: ok and its warning codes, no-flow, or the
    // reasons.
    using namespace std::string_view_literals;
    const std::array<std::string_view, 2> status = !ok ? std::array{notes.reasons(row), ""sv}
                                                   : row.noFlow
                                                       ? std::array{kStatusNoFlow, ""sv}
                                                       : std::array{kStatusOk, notes.warnings(row)};
    if (row.onTimeLine) {
        if (const std::optional<TimeLine::Interval> before = timeLine_.add(row.time))
            resolvePending(*before);
        countRow(row, !ok);
        pending_ = true;
        waiting_.interval = {row.time,     row.time,         Interval::Kind::Unknown, row.flow,
                             row.pressure, row.differential, row.temperature,         row.energy};
        waiting_.ok = ok;
        waiting_.noFlow = row.noFlow;
        pendingLine_ = lines_.rows.size();
        // Its numbers wait for the next row; its status is written now and changed in the rare
        // case that its interval turns out a gap or too long.
        lines_.setStatus(lines_.addRead(row.rawOffset, row.rawSize, row.pad), status[0], status[1]);
        return;
    }
    countRow(row, !ok);
    RowNumbers numbers;
    numbers.hasFlow = ok;
    numbers.flow = row.flow;
    if (holding_) {
        AppendRowLine(held_.buffer(),
                      std::string_view(lines_.records).substr(row.rawOffset, row.rawSize), row.pad,
                      numbers, std::string(status[0]).append(status[1]), format());
        held_.maybeSpill();
        return;
    }
    RowLines::Row &line = lines_.addRead(row.rawOffset, row.rawSize, row.pad);
    line.numbers = numbers;
    lines_.setStatus(line, status[0], status[1]);
}

void Batch::finish()
{
    compute_->push(std::move(block_));
    compute_->finish();
    // The last row holds as long as the one before it; alone, or after a gap, its interval is
    // unknown.
    if (const std::optional<TimeLine::Interval> last = timeLine_.finish()) {
        if (last->kind == TimeLine::Interval::Kind::Held) {
            writePending(last->duration);
        } else {
            writePendingWithoutVolume();
            if (waiting_.ok)
                notes_ += timeLine_.readings() == 1
                              ? "tarnwell: only one row has a time on the time line, so no "
                                "interval and no volume can be measured\n"
                          : options_.records()
                              ? "tarnwell: the last row on the time line comes after a gap, so "
                                "its volume is unknown\n"
                              : "tarnwell: the last row on the time line comes over a day after "
                                "the one before it, so its volume is unknown\n";
        }
    }
    if (!order_.any() && rows_ > 0)
        notes_ += "tarnwell: no row has a good time, so there are no volumes\n";
    if (timeLine_.gaps() > 0)
        notes_ += fmt::format("tarnwell: {} interval{} longer than the longest hold ({} s) got "
                              "no volume (status gap; see --max-hold)\n",
                              timeLine_.gaps(), timeLine_.gaps() == 1 ? "" : "s",
                              maxHold_ / kMicrosPerSecond);
    if (totals_)
        totals_->finish();
    if (hourly_)
        hourly_->finish();
    if (!lines_.rows.empty() || !lines_.before.empty())
        send(lines_);
}

} // namespace

int RunBatch(const BatchOptions &options, std::istream &stdIn, std::ostream &stdOut,
             std::ostream &err)
{
    const std::string inputName = options.input == "-" ? std::string("<stdin>") : options.input;
    CheckOutputNames(
        options.input,
        {{"--output", options.output}, {"--totals", options.totals}, {"--hourly", options.hourly}});
    if (options.delimiter != 0)
        CheckDialect(options.delimiter, options.decimal);
    const std::int64_t dayStart = std::int64_t(options.dayStartHour) * 3600 * kMicrosPerSecond;
    const ContractClock clock = options.timeZone.empty()
                                    ? ContractClock(dayStart)
                                    : ContractClock(options.timeZone, dayStart);

    std::ifstream file;
    if (options.input != "-") {
        if (std::filesystem::is_directory(options.input))
            throw UsageError(options.input + " is a directory");
        file.open(options.input, std::ios::binary);
        if (!file)
            throw UsageError(
                fmt::format("cannot read {}: {}", options.input, std::strerror(errno)));
    }
    std::istream &in = options.input == "-" ? stdIn : file;

    CsvReader reader(in, std::size_t(1) << 20, options.delimiter);
    try {
        while (reader.next() && reader.blank()) {
        }
        if (reader.line() == 0 || reader.blank())
            throw UsageError(inputName + " is empty: it needs a header line naming the columns");
        if (options.decimal == ',' && reader.delimiter() == ',')
            throw UsageError(fmt::format("{}: --decimal , but the header is separated by commas; "
                                         "give --delimiter ';' or --delimiter tab",
                                         inputName));

        const auto open = [](const std::string &name) {
            return name.empty() || name == "-" ? nullptr : std::make_unique<OutputFile>(name);
        };
        const std::unique_ptr<OutputFile> outFile = open(options.output),
                                          totalsFile = open(options.totals),
                                          hourlyFile = open(options.hourly);
        const auto sink = [&](const std::string &name, OutputFile *f) -> std::optional<Sink> {
            if (f)
                return std::optional<Sink>(std::in_place, f->stream(), f);
            if (name == "-")
                return std::optional<Sink>(std::in_place, stdOut, nullptr);
            return std::nullopt;
        };
        std::optional<Sink> out = sink(options.output, outFile.get()),
                            totals = sink(options.totals, totalsFile.get()),
                            hourly = sink(options.hourly, hourlyFile.get());

        // Reading and computing here; formatting and writing the rows on a thread of their own.
        const LineFormat format{reader.delimiter(), options.decimal, options.method.has_value()};
        const RowLineWriter lineWriter(format);
        Handover<RowLines> writer(kBlocksInFlight, [&](RowLines &lines) {
            // A few lines at a time: their room is made once (small enough to be cleared without
            // a string instruction), and the buffer stays near the size it flushes at.
            constexpr std::size_t kLinesAtOnce = 8;
            std::string &buffer = out->buffer();
            buffer += lines.before;
            for (std::size_t i = 0; i < lines.rows.size(); i += kLinesAtOnce) {
                lineWriter.append(buffer, lines, i, std::min(i + kLinesAtOnce, lines.rows.size()));
                out->maybeFlush();
            }
            out->maybeFlush();
            lines.clear();
        });
        Batch batch(options, clock, writer, totals ? &*totals : nullptr,
                    hourly ? &*hourly : nullptr);
        batch.header(reader, inputName);
        while (reader.next())
            if (!reader.blank())
                batch.add(reader);
        batch.finish();
        writer.finish();

        for (std::optional<Sink> *s : {&out, &totals, &hourly})
            if (*s)
                (*s)->finish();
        for (OutputFile *f : {outFile.get(), totalsFile.get(), hourlyFile.get()})
            if (f)
                f->commit();
        err << batch.notes();
        if (batch.rejected() > 0)
            err << fmt::format("tarnwell: {} of {} rows rejected (see the status column)\n",
                               batch.rejected(), batch.rows());
        return batch.rejected() > 0 ? 1 : 0;
    } catch (const CsvError &e) {
        throw UsageError(fmt::format("{}:{}: {}", inputName, e.line, e.what()));
    }
}
