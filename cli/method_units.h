#pragma once

#include <optional>
#include <string>
#include <string_view>

// The quantities of today's methods at the command line, each in the unit the library takes
// (the first listed) or another spelling of it.
enum class MethodQuantity : unsigned char {
    Temperature,  // degF, degC
    Pressure,     // psia, psig, kPa (absolute), kPag; gauge needs the atmospheric pressure
    Differential, // inH2O60, psi, kPa
    Length,       // in, mm
};

// "psia, psig, kPa or kPag", for help and messages.
std::string MethodUnitList(MethodQuantity q);

// A number with an optional unit of `q` (the library's unit when none), in the library's unit.
// Throws UsageError naming `flag` for a text that is no finite number or has an unknown unit.
// A pressure in a gauge unit is made absolute with `atmospheric` (psia); without one it is a
// usage error, since no atmospheric pressure is assumed.
double ParseMethodValue(std::string_view flag, std::string_view text, MethodQuantity q,
                        std::optional<double> atmospheric = std::nullopt);

// A pressure as typed, in psi, and whether its unit is a gauge unit.
struct TypedPressure
{
    double psi;
    bool gauge;
};
TypedPressure ParseTypedPressure(std::string_view flag, std::string_view text);

// How a column's numbers in a unit become the library's: value x scale + offset, and whether
// the unit is a gauge pressure (to which the atmospheric pressure is added).
struct MethodUnitScale
{
    double scale, offset;
    bool gauge;
};

// The unit of `q` spelled `name` (case-insensitive), or none.
std::optional<MethodUnitScale> FindMethodUnit(MethodQuantity q, std::string_view name);
