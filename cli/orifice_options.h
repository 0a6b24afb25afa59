#pragma once

#include "tarnwell_methods.hpp"

#include <iosfwd>
#include <string>
#include <vector>

namespace CLI {
class App;
class Option;
} // namespace CLI

// The orifice meter and its gas for today's methods, as typed: one definition for every command
// that takes them (`tarnwell orifice` for one reading, `tarnwell batch --standard` for a file).
struct OrificeOptions
{
    std::string standard, taps = "flange", staticTap = "upstream";
    std::string bore, pipe, atmospheric;
    std::string boreMaterial = "stainless", pipeMaterial = "carbon_steel";
    std::string boreExpansion, pipeExpansion;
    std::string baseTemperature, basePressure; // empty: 60 degF, 14.73 psia
    std::string isentropicExponent = "1.3", viscosity = "0.010268";
    std::string gasFile;
    std::vector<std::string> components;
    std::string relativeDensity, heatingValue, carbonDioxide, nitrogen;
    std::string range = "normal";

    // The options that only today's methods take (everything but --standard, --bore, --pipe and
    // the base conditions, which the factor method of a batch shares), for saying which one was
    // given without --standard.
    std::vector<CLI::Option *> methodOnly;
};

// Who takes the options: `tarnwell orifice` requires the standard, bore and pipe; a batch
// requires none of them (the factor method runs without --standard, and columns may give the
// bore and pipe), and calls --pipe also --meter, as the factor method has it.
enum class OrificeHost { Orifice, Batch };

void AddOrificeOptions(CLI::App &sub, OrificeOptions &o, OrificeHost host);

// A reading with every choice and number of the options but the differential, pressure and
// temperature; the bore and pipe only when given (NaN otherwise). Throws UsageError naming
// the option.
tarnwell_orifice_reading OrificeMeter(const OrificeOptions &o);

// The gas of --gas/--component or the GROSS options; throws UsageError for none, both, or a bad
// composition. `in` is read for --gas -.
tarnwell::Gas OrificeGas(const OrificeOptions &o, std::istream &in);

tarnwell::Aga8Range OrificeRange(const OrificeOptions &o);

// The first option of `methodOnly` that was given, or null.
const CLI::Option *GivenMethodOption(const OrificeOptions &o);
