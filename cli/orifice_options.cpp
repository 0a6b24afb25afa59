#include "orifice_options.h"

#include "errors.h"
#include "gas_command.h"
#include "method_units.h"
#include "units.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <optional>

namespace {

// A material name or an expansion coefficient per degF.
double Expansion(const std::string &flag, const std::string &text)
{
    const double named = tarnwell_material_expansion(text.c_str());
    if (!std::isnan(named))
        return named;
    double v = 0;
    if (ParseNumber(text, v) != NumberStatus::Ok)
        throw UsageError(fmt::format("{}: '{}' is neither stainless, monel, carbon_steel nor an "
                                     "expansion coefficient per degF",
                                     flag, text));
    return v;
}

std::optional<double> OptionalNumber(const std::string &flag, const std::string &text)
{
    if (text.empty())
        return std::nullopt;
    double v = 0;
    if (ParseNumber(text, v) != NumberStatus::Ok)
        throw UsageError(fmt::format("{}: '{}' is not a finite number", flag, text));
    return v;
}

} // namespace

void AddOrificeOptions(CLI::App &sub, OrificeOptions &o, OrificeHost host)
{
    const bool batch = host == OrificeHost::Batch;
    CLI::Option *standard =
        sub.add_option("--standard", o.standard,
                       batch ? "aga3-1992 or iso5167-2003: flow by today's methods instead of "
                               "the factor method"
                             : "aga3-1992 or iso5167-2003")
            ->check(CLI::IsMember({"aga3-1992", "iso5167-2003"}));
    const auto only = [&](CLI::Option *option) { o.methodOnly.push_back(option); };
    only(sub.add_option("--taps", o.taps, "flange (default), corner or d_and_d_over_2")
             ->check(CLI::IsMember({"flange", "corner", "d_and_d_over_2"})));
    only(sub.add_option("--static-tap", o.staticTap, "upstream (default) or downstream")
             ->check(CLI::IsMember({"upstream", "downstream"})));
    const std::string length = MethodUnitList(MethodQuantity::Length);
    CLI::Option *bore =
        sub.add_option("--bore", o.bore,
                       batch ? "orifice bore: in; with --standard at 68 degF, " + length +
                                   "; a bore column overrides it row by row"
                             : "orifice bore at 68 degF: " + length);
    CLI::Option *pipe = sub.add_option(
        batch ? "--meter,--pipe" : "--pipe", o.pipe,
        batch ? "meter run (pipe) inside diameter: in; with --standard at 68 degF, " + length +
                    "; a meter column overrides it row by row"
              : "pipe inside diameter at 68 degF: " + length);
    if (!batch) {
        standard->required();
        bore->required();
        pipe->required();
    }
    only(sub.add_option("--atmospheric-pressure", o.atmospheric,
                        "atmospheric pressure for a gauge pressure: psia or kPa"));
    only(sub.add_option("--bore-material", o.boreMaterial,
                        "stainless (default), monel, carbon_steel, or a coefficient per degF"));
    only(sub.add_option("--pipe-material", o.pipeMaterial,
                        "carbon_steel (default), stainless, monel, or a coefficient per degF"));
    only(sub.add_option("--bore-expansion", o.boreExpansion,
                        "the bore's expansion coefficient per degF, instead of its material"));
    only(sub.add_option("--pipe-expansion", o.pipeExpansion,
                        "the pipe's expansion coefficient per degF, instead of its material"));
    sub.add_option("--base-temperature", o.baseTemperature,
                   "base temperature: degF (default 60) or degC");
    sub.add_option("--base-pressure", o.basePressure,
                   batch ? "base pressure: psia (default 14.73); with --standard also kPa"
                         : "base pressure: psia (default 14.73) or kPa");
    only(sub.add_option("--isentropic-exponent", o.isentropicExponent, "default 1.3"));
    only(sub.add_option("--viscosity", o.viscosity, "gas viscosity in cP, default 0.010268"));
    only(sub.add_option("--gas", o.gasFile,
                        "composition file: CSV rows component,fraction (or a header "
                        "component,percent) or a JSON object of fractions; - reads standard "
                        "input"));
    only(sub.add_option("--component", o.components,
                        "mole fractions as name=fraction,name=fraction (instead of --gas)"));
    only(sub.add_option("--relative-density", o.relativeDensity,
                        "AGA-8 GROSS instead of a composition: real relative density at 60 degF "
                        "and 14.73 psia, with --carbon-dioxide and --heating-value (method 1) or "
                        "--nitrogen (method 2)"));
    only(sub.add_option(
        "--heating-value", o.heatingValue,
        "GROSS method 1: real gross heating value, Btu/ft3 at 60 degF and 14.73 psia"));
    only(
        sub.add_option("--carbon-dioxide", o.carbonDioxide, "GROSS: carbon dioxide mole fraction"));
    only(sub.add_option("--nitrogen", o.nitrogen, "GROSS method 2: nitrogen mole fraction"));
    only(sub.add_option("--range", o.range,
                        "AGA-8 range: normal (default) or expanded (composition limits warn)")
             ->check(CLI::IsMember({"normal", "expanded"})));
}

tarnwell_orifice_reading OrificeMeter(const OrificeOptions &o)
{
    tarnwell_orifice_reading r = tarnwell::OrificeReading();
    r.standard = o.standard == "iso5167-2003" ? TARNWELL_ISO5167_2003 : TARNWELL_AGA3_1992;
    r.taps = o.taps == "flange"   ? TARNWELL_TAPS_FLANGE
             : o.taps == "corner" ? TARNWELL_TAPS_CORNER
                                  : TARNWELL_TAPS_D_AND_D_OVER_2;
    r.static_tap =
        o.staticTap == "upstream" ? TARNWELL_STATIC_TAP_UPSTREAM : TARNWELL_STATIC_TAP_DOWNSTREAM;
    if (!o.atmospheric.empty())
        r.atmospheric_pressure =
            ParseMethodValue("--atmospheric-pressure", o.atmospheric, MethodQuantity::Pressure);
    if (!o.bore.empty())
        r.bore = ParseMethodValue("--bore", o.bore, MethodQuantity::Length);
    if (!o.pipe.empty())
        r.pipe = ParseMethodValue("--pipe", o.pipe, MethodQuantity::Length);
    r.bore_expansion = o.boreExpansion.empty()
                           ? Expansion("--bore-material", o.boreMaterial)
                           : *OptionalNumber("--bore-expansion", o.boreExpansion);
    r.pipe_expansion = o.pipeExpansion.empty()
                           ? Expansion("--pipe-material", o.pipeMaterial)
                           : *OptionalNumber("--pipe-expansion", o.pipeExpansion);
    if (!o.baseTemperature.empty())
        r.base_temperature =
            ParseMethodValue("--base-temperature", o.baseTemperature, MethodQuantity::Temperature);
    if (!o.basePressure.empty())
        r.base_pressure =
            ParseMethodValue("--base-pressure", o.basePressure, MethodQuantity::Pressure);
    r.isentropic_exponent = *OptionalNumber("--isentropic-exponent", o.isentropicExponent);
    r.viscosity = *OptionalNumber("--viscosity", o.viscosity);
    return r;
}

tarnwell::Gas OrificeGas(const OrificeOptions &o, std::istream &in)
{
    const bool gross = !o.relativeDensity.empty();
    if (gross && (!o.gasFile.empty() || !o.components.empty()))
        throw UsageError("give a composition (--gas or --component) or GROSS inputs "
                         "(--relative-density ...), not both");
    if (!gross)
        return ReadGas(o.gasFile, o.components, in);
    try {
        return tarnwell::Gas::FromGross(
            *OptionalNumber("--relative-density", o.relativeDensity),
            OptionalNumber("--heating-value", o.heatingValue),
            OptionalNumber("--nitrogen", o.nitrogen),
            OptionalNumber("--carbon-dioxide", o.carbonDioxide).value_or(0));
    } catch (const tarnwell::BadGas &e) {
        throw UsageError(e.what());
    }
}

tarnwell::Aga8Range OrificeRange(const OrificeOptions &o)
{
    return o.range == "expanded" ? tarnwell::Aga8Range::Expanded : tarnwell::Aga8Range::Normal;
}

const CLI::Option *GivenMethodOption(const OrificeOptions &o)
{
    for (const CLI::Option *option : o.methodOnly)
        if (option->count() > 0)
            return option;
    return nullptr;
}
