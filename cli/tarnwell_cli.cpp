/*
 * Builds the command line of the program and runs the one subcommand it names: flow, differential
 * and bore work on a single reading; batch works on a file of readings; gas and orifice come from
 * their own modules. Numbers and units are kept as text while CLI11 parses and are converted only
 * afterwards, so a bad value gives a message that starts with its option's flag. Each path ends in
 * an exit status: 0 when all is well, 1 when it ran but found problems, 2 for usage, input or file
 * errors. RunTarnwell then flushes the output and turns a failed write into status 2.
 */
#include "tarnwell_cli.h"

#include "batch.h"
#include "contract_clock.h"
#include "errors.h"
#include "FlowClass.h"
#include "gas_command.h"
#include "method_units.h"
#include "orifice_command.h"
#include "orifice_options.h"
#include "tarnwell.hpp"
#include "units.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <deque>
#include <ostream>

using namespace tarnwell;

namespace {

using Json = nlohmann::ordered_json;

// The flow server's fixed base conditions and site are the defaults here, so that
// `tarnwell flow` with no base options gives the library's flow for the same six inputs.
constexpr double kServerBaseTemperature = FlowClass::BaseTemperature;
// Like the base temperature above, these also serve as the defaults of the --base-pressure,
// --latitude and --elevation entries of kBase.
constexpr double kServerBasePressure = FlowClass::BasePressure;
constexpr double kServerLatitude = FlowClass::Latitude;
constexpr double kServerElevation = FlowClass::Elevation;

// One number the command line takes, and where it goes.
struct NumberInput
{
    // The option's name on the command line, and also the prefix of every error about its value,
    // as in "--bore: ...".
    const char *flag;
    Quantity quantity;
    double FlowInputs::*field; // null for the flow a solver aims at
    // The start of the option's help text; numberHelp adds the units, the notes and the default
    // after it.
    const char *what;
    double defaultValue = 0; // used when not required and not given
};

// The member pointer names the FlowInputs field that NumberOptions::read writes the converted
// value into.
const NumberInput kMeter{"--meter", Quantity::Length, &FlowInputs::Meter,
                         "meter run inside diameter"};
const NumberInput kBore{"--bore", Quantity::Length, &FlowInputs::Plate, "orifice bore"};
const NumberInput kGravity{"--gravity", Quantity::Dimensionless, &FlowInputs::SpecGravity,
                           "gas specific gravity (air = 1)"};
const NumberInput kTemperature{"--temperature", Quantity::Temperature, &FlowInputs::Temp,
                               "flowing temperature"};
const NumberInput kPressure{"--pressure", Quantity::GaugePressure, &FlowInputs::Pressure,
                            "upstream static pressure, gauge"};
const NumberInput kDifferential{"--differential", Quantity::Differential, &FlowInputs::Difference,
                                "differential pressure"};
// With no field, read stores this value through its `flow` argument, or drops it when no pointer
// is passed.
const NumberInput kFlow{"--flow", Quantity::Flow, nullptr, "the flow wanted"};
// The order matters: readFactorBatch takes kBase[0] and kBase[1] for the base temperature and
// pressure flags, and the batch subcommand adds only kBase[2] and kBase[3] (latitude and
// elevation) as options.
const NumberInput kBase[] = {
    {"--base-temperature", Quantity::Temperature, &FlowInputs::Tb, "contract base temperature",
     kServerBaseTemperature},
    {"--base-pressure", Quantity::AbsPressure, &FlowInputs::Pb, "contract base pressure",
     kServerBasePressure},
    {"--latitude", Quantity::Angle, &FlowInputs::Lat, "latitude of the meter", kServerLatitude},
    {"--elevation", Quantity::Height, &FlowInputs::Elev, "elevation of the meter",
     kServerElevation},
};

// Help text for one option: its description, then its units in parentheses, with the first unit
// named as the one assumed when none is written, then the quantity's notes after a semicolon, and
// for an optional input ", default " with the value in {:g} form, such as "default 60".
std::string numberHelp(const NumberInput &number, bool required)
{
    std::string help = number.what;
    const auto units = UnitsOf(number.quantity);
    if (units.size() > 1)
        help += fmt::format(" ({}; {} when none given)", UnitList(number.quantity), units[0].name);
    else if (units.size() == 1)
        help += fmt::format(" ({})", units[0].name);
    if (const std::string notes = UnitNotes(number.quantity); !notes.empty())
        help += "; " + notes;
    if (!required)
        help += fmt::format(", default {:g}", number.defaultValue);
    return help;
}

// The number options of one subcommand, read as text and converted after parsing so that an
// error can name the option and say what is wrong with the value.
class NumberOptions
{
public:
    // The Entry goes into the deque before CLI11 sees it, because the option is bound to e.text
    // and that string must not move once later entries are added.
    void add(CLI::App &app, const NumberInput &number, bool required)
    {
        Entry &e = entries_.emplace_back(Entry{&number, {}, nullptr});
        e.option = app.add_option(number.flag, e.text, numberHelp(number, required));
        // The placeholder shows "NUMBER[UNIT]" only when the quantity has units that can be
        // written after the number.
        e.option->type_name(UnitsOf(number.quantity).empty() ? "NUMBER" : "NUMBER[UNIT]");
        if (required)
            e.option->required();
    }
    // Base conditions and site are never required, so a subcommand that leaves them out gets the
    // server defaults held in kBase.
    void addBase(CLI::App &app)
    {
        for (const NumberInput &number : kBase)
            add(app, number, false);
    }

    // Every given or defaulted number into `in` (and the solver's flow into *flow); throws
    // UsageError naming the option.
    void read(FlowInputs &in, double *flow = nullptr) const
    {
        // Entries are read in the order they were added. Each value starts at its default and is
        // replaced only when the option appeared, so an option left out keeps its defaultValue.
        for (const Entry &e : entries_) {
            double value = e.number->defaultValue;
            if (e.option->count() > 0) {
                // The text is converted using the option's own quantity, so a unit written after
                // the number is read against that quantity's units.
                const ParsedNumber n = ParseQuantity(e.text, e.number->quantity);
                if (!n.ok)
                    throw UsageError(fmt::format("{}: {}", e.number->flag, n.error));
                value = n.value;
            }
            // A null field marks the solver's target flow rather than a FlowInputs member.
            if (e.number->field)
                in.*e.number->field = value;
            else if (flow)
                *flow = value;
        }
    }

    // The flag of the first option given on the command line, or null.
    const char *firstGiven() const
    {
        // Goes in the order the entries were added. readMethodBatch uses it to reject the first
        // factor-method site option given alongside --standard.
        for (const Entry &e : entries_)
            if (e.option->count() > 0)
                return e.number->flag;
        return nullptr;
    }

private:
    struct Entry
    {
        const NumberInput *number;
        std::string text;
        CLI::Option *option;
    };
    // A deque keeps its elements in place as it grows, so those pointers stay valid; a vector
    // could reallocate and leave CLI11 pointing at freed strings.
    std::deque<Entry> entries_; // CLI11 keeps pointers to the strings
};

// Indexed by FlowFactor value, so its order must follow kFlowFactorFields. The static_assert
// checks only that the counts match, not the order.
const char *kFactorMeaning[] = {
    "Reynolds number factor",
    "expansion factor",
    "supercompressibility factor",
    "location factor",
    "orifice thermal expansion factor",
    "contract temperature base factor",
    "flowing temperature factor",
    "contract pressure base factor",
    "basic orifice factor",
    "specific gravity factor",
    "all factors but Fb multiplied",
    "orifice flow constant",
};
static_assert(std::size(kFactorMeaning) == kFlowFactorFields.size());

// Any severity other than Error is reported as a warning.
const char *severityName(Severity s)
{
    return s == Severity::Error ? "error" : "warning";
}

// One object per finding, with the keys code, severity and message; no findings gives an empty
// array rather than null.
Json findingsJson(const std::vector<Finding> &findings)
{
    Json list = Json::array();
    for (const Finding &f : findings)
        list.push_back(
            {{"code", f.code}, {"severity", severityName(f.severity)}, {"message", f.message}});
    return list;
}

// The severity is padded to 8 columns so that the codes line up, for example "  warning Z001:
// message".
void printFindings(std::ostream &out, const std::vector<Finding> &findings)
{
    if (findings.empty()) {
        out << "findings: none\n";
        return;
    }
    out << "findings:\n";
    for (const Finding &f : findings)
        out << fmt::format("  {:<8}{}: {}\n", severityName(f.severity), f.code, f.message);
}

// ordered_json keeps insertion order, so the keys come out in the order of FlowInputFields.
Json inputsJson(const FlowInputs &in)
{
    Json j = Json::object();
    for (const FlowInputField &field : FlowInputFields())
        j[field.name] = in.*field.value;
    return j;
}

// Skips the solvedFor input, since runSolve prints the solved value on a line of its own; the
// default None prints all ten inputs.
void printInputs(std::ostream &out, const FlowInputs &in, FlowInput solvedFor = FlowInput::None)
{
    // The order of the command's options: the reading first, the base conditions last.
    constexpr FlowInput order[] = {FlowInput::Meter, FlowInput::Plate,    FlowInput::SpecGravity,
                                   FlowInput::Temp,  FlowInput::Pressure, FlowInput::Difference,
                                   FlowInput::Tb,    FlowInput::Pb,       FlowInput::Lat,
                                   FlowInput::Elev};
    out << "inputs:\n";
    for (FlowInput input : order)
        if (const FlowInputField &field = flowInputField(input); input != solvedFor)
            out << fmt::format("  {:<24}{:.10g}{}{}\n", field.label, in.*field.value,
                               *field.unit ? " " : "", field.unit);
}

// For example, 1500 Mcf/d prints as "1500.0000 Mcf/d (1.5000000 MMcf/d, ...)", with the last
// figure scaled by ThousandCubicMetresPerMcf.
std::string flowText(double mcfd)
{
    return fmt::format("{:.4f} Mcf/d ({:.7f} MMcf/d, {:.4f} 1Km3/d)", mcfd, mcfd / 1000,
                       mcfd * ThousandCubicMetresPerMcf());
}

// Evaluates one reading and prints the flow, every factor and the findings, either as JSON or as
// text. Returns 1 when any finding is an error, even though the factors are still shown.
int runFlow(const FlowInputs &in, bool json, std::ostream &out)
{
    const Evaluation e = Evaluate(in);
    const bool error = HasError(e.findings);
    // A factor whose step failed holds a value from no calculation at all; show none. The
    // products are computed, but from such values, so they are shown as none too.
    FlowFactorSet stale = e.notComputed;
    // Any stale factor other than Fb and C' makes All stale, because All multiplies those factors.
    // Then a stale All or Fb makes C' stale. For example, if Y was not computed, then All and C'
    // show as none, while Fb still shows its value.
    for (const FlowFactorField &f : kFlowFactorFields)
        if (f.factor != FlowFactor::Fb && f.factor != FlowFactor::CPrime &&
            stale.test(std::size_t(f.factor)))
            stale.set(std::size_t(FlowFactor::All));
    if (stale.test(std::size_t(FlowFactor::All)) || stale.test(std::size_t(FlowFactor::Fb)))
        stale.set(std::size_t(FlowFactor::CPrime));
    if (json) {
        Json j;
        // With an error the flow is null, while factors whose steps did compute still appear.
        j["flow_mcfd"] = error ? Json(nullptr) : Json(e.flow);
        for (const FlowFactorField &f : kFlowFactorFields) {
            const Json value =
                stale.test(std::size_t(f.factor)) ? Json(nullptr) : Json(e.factors.*f.value);
            // C' is given the key "c_prime" here and is labelled "C'" in the text, so its entry's
            // own name is used in neither output.
            j[f.factor == FlowFactor::CPrime ? "c_prime" : f.name] = value;
        }
        j["findings"] = findingsJson(e.findings);
        j["inputs"] = inputsJson(in);
        out << j.dump(2) << '\n';
    } else {
        printInputs(out, in);
        out << fmt::format(
            "{:<26}{}\n",
            "flow:", error ? "none: the inputs have errors (see findings)" : flowText(e.flow));
        // C' and Fb first: they are what the flow is built from.
        const FlowFactor order[] = {FlowFactor::CPrime, FlowFactor::Fb,  FlowFactor::Fr,
                                    FlowFactor::Y,      FlowFactor::Z,   FlowFactor::Fl,
                                    FlowFactor::Fa,     FlowFactor::FTb, FlowFactor::FTf,
                                    FlowFactor::FPb,    FlowFactor::Fg,  FlowFactor::All};
        out << "factors:\n";
        for (FlowFactor factor : order) {
            // Looks the factor up by its enum value, which relies on kFlowFactorFields being in
            // enum order, just as kFactorMeaning does.
            const FlowFactorField &f = kFlowFactorFields[std::size_t(factor)];
            const std::string value = stale.test(std::size_t(factor))
                                          ? std::string("not computed")
                                          : fmt::format("{:.6f}", e.factors.*f.value);
            out << fmt::format("  {:<8}{:<18}{}\n", factor == FlowFactor::CPrime ? "C'" : f.name,
                               value, kFactorMeaning[std::size_t(factor)]);
        }
        printFindings(out, e.findings);
    }
    return error ? 1 : 0;
}

enum class Unknown { Differential, Bore };

// `in` is taken by value because the solved value is written into it and the reading is evaluated
// again, so that the findings describe the point that was found.
int runSolve(Unknown unknown, FlowInputs in, double flow, bool json, std::ostream &out,
             std::ostream &err)
{
    const SolveResult r =
        unknown == Unknown::Differential ? SolveDifferential(in, flow) : SizeBore(in, flow);
    const char *name = unknown == Unknown::Differential ? "differential" : "bore";
    // When no solution is found, JSON mode still prints an object with a null unknown and the
    // reason. The message also goes to `err` in both modes, and the status is 1.
    if (!r.solved) {
        if (json) {
            Json j;
            j[unknown == Unknown::Differential ? "differential_psi" : "bore_in"] = nullptr;
            j["no_solution"] = {{"code", r.code}, {"message", r.message}};
            out << j.dump(2) << '\n';
        }
        err << fmt::format("tarnwell: no {} found: {}\n", name, r.message);
        return 1;
    }
    (unknown == Unknown::Differential ? in.Difference : in.Plate) = r.value;
    const Evaluation e = Evaluate(in);
    if (json) {
        Json j;
        if (unknown == Unknown::Differential) {
            j["differential_psi"] = r.value;
            j["differential_inwc"] = r.value * InchesWaterPerPsi();
        } else {
            j["bore_in"] = r.value;
            // The diameter ratio, bore over meter, using the meter diameter that was given.
            j["beta"] = in.Plate / in.Meter;
            j["at_row_boundary"] = r.atRowBoundary;
        }
        j["flow_mcfd"] = r.flow;
        // A remark is added only when the solver left a message alongside a solution.
        if (!r.message.empty())
            j["remark"] = {{"code", r.code}, {"message", r.message}};
        j["findings"] = findingsJson(e.findings);
        out << j.dump(2) << '\n';
    } else {
        printInputs(out, in,
                    unknown == Unknown::Differential ? FlowInput::Difference : FlowInput::Plate);
        if (unknown == Unknown::Differential)
            out << fmt::format("{:<26}{:.6f} psi ({:.4f} inWC)\n", "differential:", r.value,
                               r.value * InchesWaterPerPsi());
        else
            out << fmt::format("{:<26}{:.6f} in (diameter ratio {:.6f})\n", "bore:", r.value,
                               in.Plate / in.Meter);
        out << fmt::format("{:<26}{}\n", "flow there:", flowText(r.flow));
        if (!r.message.empty())
            out << fmt::format("{:<26}{}\n", "note:", r.message);
        printFindings(out, e.findings);
    }
    // A value was found, but errors in the findings at that point still give status 1.
    return HasError(e.findings) ? 1 : 0;
}

// FindUnit returns null for text it does not know; the error then lists the units of that
// quantity.
const Unit *unitOption(const std::string &flag, const std::string &text, Quantity q)
{
    if (const Unit *u = FindUnit(q, text))
        return u;
    throw UsageError(fmt::format("{}: unknown unit '{}' (use {})", flag, text, UnitList(q)));
}

// The same check as unitOption but against the unit names of today's methods, with a message that
// points to --standard.
MethodUnitScale methodUnitOption(const std::string &flag, const std::string &text, MethodQuantity q)
{
    if (const std::optional<MethodUnitScale> u = FindMethodUnit(q, text))
        return *u;
    throw UsageError(fmt::format("{}: unknown unit '{}' with --standard (use {})", flag, text,
                                 MethodUnitList(q)));
}

// The factor method's numbers among the options a batch shares with today's methods.
void readFactorBatch(const OrificeOptions &method, const CLI::Option *gravityOption,
                     const std::string &gravityText, BatchOptions &options)
{
    // Without --standard, any option that belongs only to today's methods is a usage error that
    // names the option.
    if (const CLI::Option *given = GivenMethodOption(method))
        throw UsageError(fmt::format("{} is for today's methods: give --standard aga3-1992 or "
                                     "--standard iso5167-2003 with it",
                                     given->get_name()));
    // Uses the same message form as NumberOptions::read, so errors look the same in every
    // subcommand.
    const auto number = [](const NumberInput &input, const std::string &text) {
        const ParsedNumber n = ParseQuantity(text, input.quantity);
        if (!n.ok)
            throw UsageError(fmt::format("{}: {}", input.flag, n.error));
        return n.value;
    };
    // Only options that were given overwrite `options`; an empty string leaves the BatchOptions
    // default in place.
    if (!method.pipe.empty())
        options.meter = number(kMeter, method.pipe);
    if (!method.bore.empty())
        options.bore = number(kBore, method.bore);
    if (gravityOption->count() > 0)
        options.gravity = number(kGravity, gravityText);
    if (!method.baseTemperature.empty())
        options.base.Tb = number(kBase[0], method.baseTemperature);
    if (!method.basePressure.empty())
        options.base.Pb = number(kBase[1], method.basePressure);
}

// Today's methods in a batch: the meter and gas of the options.
void readMethodBatch(const OrificeOptions &method, const CLI::Option *gravityOption,
                     const NumberOptions &factorNumbers, std::istream &in, BatchOptions &options)
{
    // With --standard the gas is described by the method's own options, so the factor method's
    // --gravity is refused.
    if (gravityOption->count() > 0)
        throw UsageError("--gravity is the factor method's: with --standard the gas is --gas, "
                         "--component or --relative-density");
    // The NumberOptions passed here holds only latitude and elevation, so this rejects whichever
    // of those was given first.
    if (const char *site = factorNumbers.firstGiven())
        throw UsageError(
            fmt::format("{} is the factor method's: --standard does not take it", site));
    // Both the gas file and the readings would have to come from the same standard input stream.
    if (method.gasFile == "-" && options.input == "-")
        throw UsageError("--gas - and the readings cannot both come from standard input");
    BatchMethod m;
    // The meter is built from the method options; the pipe and bore are copied into `options` only
    // when given, in the form OrificeMeter converted them to.
    m.meter = OrificeMeter(method);
    if (!method.pipe.empty())
        options.meter = m.meter.pipe;
    if (!method.bore.empty())
        options.bore = m.meter.bore;
    m.gas = OrificeGas(method, in);
    m.range = OrificeRange(method);
    // Setting `method` is what later code relies on: when --standard is given, the unit step
    // dereferences batchOptions.method.
    options.method = std::move(m);
}

int run(const std::vector<std::string> &args, std::istream &in, std::ostream &out,
        std::ostream &err)
{
    CLI::App app{"Orifice gas flow by the factor method: one reading, the differential or the "
                 "bore for a wanted flow, or a file of readings with their volumes; and by "
                 "today's methods: gas properties by AGA-8 and GPA 2172, orifice flow by AGA-3 "
                 "1992 or ISO 5167-2:2003.",
                 "tarnwell"};
    // Exactly one subcommand must be given; none, or two, is a parse error handled below.
    app.require_subcommand(1);
    app.set_version_flag("--version", [] {
        return fmt::format("tarnwell {}\nlibtarnwell {}", TARNWELL_CLI_VERSION, tarnwell_version());
    });
    app.footer("Exit status: 0 all well; 1 ran, but found problems (an error finding, no "
               "solution, rejected rows); 2 usage, input or file error.");

    // flow, differential and bore: every number of the reading but the one solved for.
    bool json = false;
    // All three calculations share one `json` flag; only one subcommand runs, so only that one's
    // flag matters.
    const auto calculation = [&](const char *name, const char *description,
                                 std::initializer_list<const NumberInput *> required,
                                 NumberOptions &numbers) {
        CLI::App *sub = app.add_subcommand(name, description);
        for (const NumberInput *number : required)
            numbers.add(*sub, *number, true);
        numbers.addBase(*sub);
        sub->add_flag("--json", json, "print one JSON object instead of text");
        return sub;
    };
    NumberOptions flowNumbers, differentialNumbers, boreNumbers;
    CLI::App *flow = calculation(
        "flow", "the flow of one reading, every factor, C', Fb and the range checks",
        {&kMeter, &kBore, &kGravity, &kTemperature, &kPressure, &kDifferential}, flowNumbers);
    CLI::App *differential = calculation(
        "differential", "the differential at which the flow equals --flow",
        {&kFlow, &kMeter, &kBore, &kGravity, &kTemperature, &kPressure}, differentialNumbers);
    CLI::App *bore = calculation(
        "bore", "the orifice bore at which the flow equals --flow at the given differential",
        {&kFlow, &kDifferential, &kMeter, &kGravity, &kTemperature, &kPressure}, boreNumbers);

    BatchOptions batchOptions;
    NumberOptions batchNumbers;
    // Named after the engine's units, the defaults.
    std::string pressureUnit(UnitsOf(Quantity::GaugePressure)[0].name);
    std::string differentialUnit(UnitsOf(Quantity::Differential)[0].name);
    std::string temperatureUnit(UnitsOf(Quantity::Temperature)[0].name);
    CLI::App *batch = app.add_subcommand(
        "batch", "flow, volume and status for every row of a CSV file of readings");
    batch
        ->add_option("file", batchOptions.input,
                     "CSV file with a header naming the columns time, pressure, differential, "
                     "temperature (any order, more allowed) and optionally meter, bore, "
                     "gravity; - reads standard input")
        ->required();
    batch->add_option("-o,--output", batchOptions.output,
                      "write the rows to this file (- or none: standard output)");
    batch->add_option("--totals", batchOptions.totals,
                      "write day totals to this file (-: standard output): "
                      "day,volume_mcf,rows,rejected");
    batch->add_option("--hourly", batchOptions.hourly,
                      "write hourly records to this file (-: standard output)");
    batch
        ->add_option("--day-start", batchOptions.dayStartHour,
                     "hour (0-23) of local time at which a contract day begins, default 0")
        ->check(CLI::Range(0, 23));
    std::string delimiter, decimal, maxHold;
    std::vector<std::string> columns;
    batch->add_option("--delimiter", delimiter,
                      "column separator: , ; or tab (default: taken from the header line)");
    batch->add_option("--decimal", decimal, "decimal mark of the numbers: . (default) or ,");
    batch->add_option("--column", columns,
                      "NAME=HEADER: read column NAME (time, pressure, ...) from the header "
                      "HEADER; repeatable");
    batch->add_option("--time-format", batchOptions.timeFormat,
                      "strftime-style format of the times, e.g. \"%m/%d/%Y %H:%M\" (default: "
                      "ISO 8601 with a space or T, optional seconds, fraction, Z or offset)");
    batch->add_option("--time-zone", batchOptions.timeZone,
                      "IANA zone of the contract days, e.g. America/Chicago (default: times as "
                      "written, days of 24 hours)");
    batch->add_option("--max-hold", maxHold,
                      "longest interval a reading holds for, e.g. 15m, 1h, 90s; longer ones "
                      "are gaps (default 15m when --time-zone or --hourly is given)");
    // The columns override these row by row; an empty cell takes the option.
    OrificeOptions batchMethod;
    // The method's options are added to batch as plain strings; readFactorBatch or readMethodBatch
    // interprets them once the method is known.
    AddOrificeOptions(*batch, batchMethod, OrificeHost::Batch);
    std::string gravityText;
    // --gravity is added directly rather than through NumberOptions, so that its text can be
    // converted in factor mode or rejected in method mode.
    CLI::Option *gravityOption = batch->add_option(
        kGravity.flag, gravityText,
        numberHelp(kGravity, true) + "; a column of this name overrides it row by row");
    // Only latitude and elevation are added here; the base temperature and pressure arrive through
    // batchMethod's strings, which readFactorBatch reads.
    for (const NumberInput *site : {&kBase[2], &kBase[3]})
        batchNumbers.add(*batch, *site, false);
    // The pointer is kept so the gauge-pressure error can say whether psig came from the user or
    // from the default.
    CLI::Option *pressureUnitOption =
        batch->add_option("--pressure-unit", pressureUnit,
                          "unit of the pressure column: " + UnitList(Quantity::GaugePressure) +
                              "; with --standard " + MethodUnitList(MethodQuantity::Pressure) +
                              " (gauge units need --atmospheric-pressure)");
    batch->add_option("--differential-unit", differentialUnit,
                      "unit of the differential column: " + UnitList(Quantity::Differential) +
                          " (" + UnitNotes(Quantity::Differential) + "); with --standard " +
                          MethodUnitList(MethodQuantity::Differential));
    batch->add_option("--temperature-unit", temperatureUnit,
                      "unit of the temperature column: " + UnitList(Quantity::Temperature));

    const MethodCommand gas = AddGasCommand(app, in, out);
    const MethodCommand orifice = AddOrificeCommand(app, in, out);

    try {
        try {
            // CLI11's parse of a vector takes the arguments last first, so the list is reversed
            // before it is handed over.
            std::vector<std::string> reversed(args.rbegin(), args.rend());
            app.parse(reversed);
        } catch (const CLI::CallForHelp &e) {
            return app.exit(e, out, err);
        } catch (const CLI::CallForAllHelp &e) {
            return app.exit(e, out, err);
        } catch (const CLI::CallForVersion &e) {
            // The version text is printed to `out` with status 0 instead of going through
            // app.exit.
            out << e.what() << '\n';
            return 0;
        } catch (const CLI::ParseError &e) {
            // CLI11 takes an unknown command for a missing one; say what was given.
            if (!args.empty() && !args[0].empty() && args[0][0] != '-' &&
                app.get_subcommands().empty()) {
                std::vector<std::string> names;
                // A filter that accepts everything lists every registered subcommand, not only the
                // ones that were parsed.
                for (const CLI::App *sub : app.get_subcommands([](CLI::App *) { return true; }))
                    names.push_back(sub->get_name());
                err << fmt::format("tarnwell: unknown command '{}' (use {})\n", args[0],
                                   fmt::join(names, ", "));
                return 2;
            }
            // ExtrasError gets its own message built from remaining(true), which also collects
            // leftover arguments from subcommands.
            std::string what = e.what();
            // CLI11 lists surplus arguments last first; give them in the order typed.
            if (dynamic_cast<const CLI::ExtrasError *>(&e))
                what = "not expected: " + fmt::format("{}", fmt::join(app.remaining(true), " "));
            std::string sub;
            // With at most one subcommand parsed, this gives " name" so the hint reads, for
            // example, "see tarnwell flow --help"; with none, it points to the top-level help.
            for (CLI::App *s : app.get_subcommands())
                sub = " " + s->get_name();
            err << fmt::format("tarnwell: {} (see tarnwell{} --help)\n", what, sub);
            return 2;
        }

        // Dispatch order: gas and orifice run their own code, then the single-reading
        // calculations, and anything left is handled as batch.
        if (gas.app->parsed())
            return gas.run();
        if (orifice.app->parsed())
            return orifice.run();
        FlowInputs inputs;
        if (flow->parsed()) {
            flowNumbers.read(inputs);
            return runFlow(inputs, json, out);
        }
        if (differential->parsed() || bore->parsed()) {
            double wanted = 0;
            const bool forDifferential = differential->parsed();
            (forDifferential ? differentialNumbers : boreNumbers).read(inputs, &wanted);
            return runSolve(forDifferential ? Unknown::Differential : Unknown::Bore, inputs, wanted,
                            json, out, err);
        }
        // Fills the base latitude and elevation, from the options given or from their defaults,
        // before the method-specific reading.
        batchNumbers.read(batchOptions.base);
        if (batchMethod.standard.empty())
            readFactorBatch(batchMethod, gravityOption, gravityText, batchOptions);
        else
            readMethodBatch(batchMethod, gravityOption, batchNumbers, in, batchOptions);
        // An empty delimiter leaves it to be taken from the header line, as the help says.
        if (!delimiter.empty())
            batchOptions.delimiter = ParseDelimiterOption(delimiter);
        // Only "," and "." are accepted; an empty value keeps the default mark.
        if (decimal == ",")
            batchOptions.decimal = ',';
        else if (!decimal.empty() && decimal != ".")
            throw UsageError(fmt::format("--decimal: '{}' is not . or ,", decimal));
        // The names that --column NAME=HEADER may rename, the same columns the file's help lists.
        static constexpr const char *kColumnNames[] = {
            "time", "pressure", "differential", "temperature", "meter", "bore", "gravity"};
        for (const std::string &c : columns)
            batchOptions.columns.push_back(ParseColumnOption(c, kColumnNames));
        // Without --max-hold, BatchOptions keeps its own default.
        if (!maxHold.empty())
            batchOptions.maxHold = ParseDuration(maxHold, "--max-hold");
        // The unit names are checked against the factor method's units, or, with --standard,
        // against the method units stored in the BatchMethod.
        if (batchMethod.standard.empty()) {
            batchOptions.pressureUnit =
                unitOption("--pressure-unit", pressureUnit, Quantity::GaugePressure);
            batchOptions.differentialUnit =
                unitOption("--differential-unit", differentialUnit, Quantity::Differential);
            batchOptions.temperatureUnit =
                unitOption("--temperature-unit", temperatureUnit, Quantity::Temperature);
        } else {
            BatchMethod &method = *batchOptions.method;
            method.pressureUnit =
                methodUnitOption("--pressure-unit", pressureUnit, MethodQuantity::Pressure);
            method.differentialUnit = methodUnitOption("--differential-unit", differentialUnit,
                                                       MethodQuantity::Differential);
            method.temperatureUnit = methodUnitOption("--temperature-unit", temperatureUnit,
                                                      MethodQuantity::Temperature);
            // The column holds gauge pressure unless told otherwise, whatever the method.
            if (method.pressureUnit.gauge && batchMethod.atmospheric.empty())
                throw UsageError(fmt::format(
                    "--standard: the pressure column is gauge ({}{}); give "
                    "--atmospheric-pressure, or --pressure-unit psia for absolute pressures",
                    pressureUnit, pressureUnitOption->count() > 0 ? "" : ", the default"));
        }
        return RunBatch(batchOptions, in, out, err);
    } catch (const UsageError &e) {
        err << "tarnwell: " << e.what() << '\n';
        return 2;
    } catch (const std::bad_alloc &) {
        err << "tarnwell: out of memory\n";
        return 2;
    }
}

} // namespace

// Runs the command and then makes sure its output reached its destination.
int RunTarnwell(const std::vector<std::string> &args, std::istream &in, std::ostream &out,
                std::ostream &err)
{
    const int status = run(args, in, out, err);
    // What was printed must have arrived: a full disk under a redirection is an error, not
    // success. A status of 2 has said what went wrong already.
    errno = 0;
    out.flush();
    // A status of 2 is returned as it is, even if the stream has failed too.
    if (out || status == 2)
        return status;
    const int error = errno;
    err << "tarnwell: cannot write <stdout>"
        << (error ? std::string(": ") + std::strerror(error) : "") << '\n';
    return 2;
}
