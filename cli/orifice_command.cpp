#include "orifice_command.h"

#include "errors.h"
#include "method_units.h"
#include "orifice_options.h"
#include "units.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <cmath>
#include <memory>
#include <optional>
#include <ostream>

namespace {

using Json = nlohmann::ordered_json;

Json Number(double v)
{
    return std::isfinite(v) ? Json(v) : Json(nullptr);
}

} // namespace

MethodCommand AddOrificeCommand(CLI::App &app, std::istream &in, std::ostream &out)
{
    struct Options
    {
        OrificeOptions meter;
        std::string differential, pressure, temperature;
        bool json = false;
    };
    auto o = std::make_shared<Options>();
    CLI::App *sub = app.add_subcommand(
        "orifice", "the flow of one orifice reading by AGA-3 1992 or ISO 5167-2:2003 with AGA-8 "
                   "compressibility, and its energy by GPA 2172");
    AddOrificeOptions(*sub, o->meter, OrificeHost::Orifice);
    sub->add_option("--differential", o->differential,
                    "differential pressure: " + MethodUnitList(MethodQuantity::Differential))
        ->required();
    sub->add_option(
           "--pressure", o->pressure,
           "static pressure at the static tap: " + MethodUnitList(MethodQuantity::Pressure) +
               " (gauge units need --atmospheric-pressure)")
        ->required();
    sub->add_option("--temperature", o->temperature,
                    "flowing temperature: " + MethodUnitList(MethodQuantity::Temperature))
        ->required();
    sub->add_flag("--json", o->json, "print one JSON object instead of text");

    auto run = [o, &in, &out]() -> int {
        tarnwell_orifice_reading r = OrificeMeter(o->meter);
        r.differential =
            ParseMethodValue("--differential", o->differential, MethodQuantity::Differential);
        // A gauge pressure goes to the library as gauge, which adds the atmospheric pressure.
        const TypedPressure pressure = ParseTypedPressure("--pressure", o->pressure);
        if (pressure.gauge && o->meter.atmospheric.empty())
            throw UsageError(fmt::format("--pressure: '{}' is a gauge pressure; give "
                                         "--atmospheric-pressure to make it absolute",
                                         o->pressure));
        r.pressure = pressure.psi;
        r.pressure_is_gauge = pressure.gauge;
        r.temperature =
            ParseMethodValue("--temperature", o->temperature, MethodQuantity::Temperature);
        const tarnwell::Gas gas = OrificeGas(o->meter, in);
        const auto result = tarnwell::OrificeFlow(gas, r, std::nullopt, OrificeRange(o->meter));
        tarnwell::MethodFindings findings = gas.Warnings();
        findings.insert(findings.end(), result.findings.begin(), result.findings.end());
        const tarnwell_orifice_result &n = result.numbers;

        const std::pair<const char *, double> numbers[] = {{"cd", n.cd},
                                                           {"ev", n.ev},
                                                           {"y", n.y},
                                                           {"beta", n.beta},
                                                           {"reynolds", n.reynolds},
                                                           {"z_flowing", n.z_flowing},
                                                           {"z_base", n.z_base},
                                                           {"density_flowing", n.density_flowing},
                                                           {"density_base", n.density_base},
                                                           {"mass_flow", n.mass_flow},
                                                           {"volume_flow", n.volume_flow},
                                                           {"heating_value", n.heating_value},
                                                           {"energy_flow", n.energy_flow}};
        if (o->json) {
            Json j = Json::object();
            for (const auto &[name, value] : numbers)
                j[name] = Number(value);
            j["standard"] = n.standard;
            j["edition"] = n.edition;
            j["taps"] = n.taps;
            j["static_tap"] = n.static_tap;
            j["gas_method"] = n.gas_method;
            j["gas_edition"] = n.gas_edition;
            j["base_temperature"] = n.base_temperature;
            j["base_pressure"] = n.base_pressure;
            j["findings"] = MethodFindingsJson(findings);
            out << j.dump(2) << '\n';
        } else {
            out << fmt::format("{:<18}{} {}, {} taps, {} static tap\n", "standard:", n.standard,
                               n.edition, n.taps, n.static_tap);
            out << fmt::format("{:<18}{}, {}\n", "gas:", n.gas_method, n.gas_edition);
            out << fmt::format("{:<18}{:.10g} degF, {:.10g} psia\n", "base:", n.base_temperature,
                               n.base_pressure);
            const char *const units[] = {"",      "",        "",        "",        "",
                                         "",      "",        "lbm/ft3", "lbm/ft3", "lbm/h",
                                         "Mcf/d", "Btu/ft3", "MMBtu/d"};
            for (std::size_t i = 0; i < std::size(numbers); ++i) {
                const double v = numbers[i].second;
                out << fmt::format(
                    "{:<18}{}\n", std::string(numbers[i].first) + ":",
                    std::isfinite(v) ? fmt::format("{:.10g}{}{}", v, *units[i] ? " " : "", units[i])
                                     : std::string("none (see findings)"));
            }
            PrintMethodFindings(out, findings);
        }
        // A full disk or closed pipe must not pass for a result.
        if (!out.flush())
            throw UsageError("cannot write the output");
        return tarnwell::HasError(findings) ? 1 : 0;
    };
    return {sub, run};
}
