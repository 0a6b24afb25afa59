#include "method_units.h"

#include "errors.h"
#include "units.h"

#include <fmt/format.h>

#include <array>
#include <cctype>
#include <cmath>
#include <span>
#include <utility>

namespace {

constexpr double kKilopascalPerPsi = 6.894757293168361;
// AGA-3's conversion for a differential in inches of water at 60 degF.
constexpr double kInchesWater60PerPsi = 27.707;

struct MethodUnit
{
    std::string_view name;
    double scale, offset; // library value = text value x scale + offset
    bool gauge = false;
};

constexpr std::array kTemperature{MethodUnit{"degF", 1, 0}, MethodUnit{"degC", 1.8, 32}};
constexpr std::array kPressure{MethodUnit{"psia", 1, 0}, MethodUnit{"psig", 1, 0, true},
                               MethodUnit{"kPa", 1 / kKilopascalPerPsi, 0},
                               MethodUnit{"kPag", 1 / kKilopascalPerPsi, 0, true}};
constexpr std::array kDifferential{MethodUnit{"inH2O60", 1, 0},
                                   MethodUnit{"psi", kInchesWater60PerPsi, 0},
                                   MethodUnit{"kPa", kInchesWater60PerPsi / kKilopascalPerPsi, 0}};
constexpr std::array kLength{MethodUnit{"in", 1, 0}, MethodUnit{"mm", 1 / 25.4, 0}};

std::span<const MethodUnit> UnitsOf(MethodQuantity q)
{
    switch (q) {
    case MethodQuantity::Temperature:
        return kTemperature;
    case MethodQuantity::Pressure:
        return kPressure;
    case MethodQuantity::Differential:
        return kDifferential;
    case MethodQuantity::Length:
        return kLength;
    }
    return {};
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix)
{
    if (text.size() <= suffix.size())
        return false;
    const std::string_view tail = text.substr(text.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(tail[i])) !=
            std::tolower(static_cast<unsigned char>(suffix[i])))
            return false;
    return true;
}

} // namespace

std::string MethodUnitList(MethodQuantity q)
{
    return JoinUnitNames(UnitsOf(q));
}

std::optional<MethodUnitScale> FindMethodUnit(MethodQuantity q, std::string_view name)
{
    for (const MethodUnit &u : UnitsOf(q))
        if (u.name.size() == name.size() && EndsWithNoCase(" " + std::string(name), u.name))
            return MethodUnitScale{u.scale, u.offset, u.gauge};
    return std::nullopt;
}

namespace {

// The value in the library's unit, gauge pressure left as gauge, and its unit.
std::pair<double, const MethodUnit *> ParseWithUnit(std::string_view flag, std::string_view text,
                                                    MethodQuantity q)
{
    // The longest unit that ends the text and leaves a number before it ("kPag" before "kPa").
    const MethodUnit *unit = nullptr;
    std::string_view number = text;
    for (const MethodUnit &u : UnitsOf(q)) {
        double v;
        if (EndsWithNoCase(text, u.name) && (!unit || u.name.size() > unit->name.size()) &&
            ParseNumber(text.substr(0, text.size() - u.name.size()), v) == NumberStatus::Ok) {
            unit = &u;
            number = text.substr(0, text.size() - u.name.size());
        }
    }
    double v = 0;
    switch (ParseNumber(number, v)) {
    case NumberStatus::Ok:
        break;
    case NumberStatus::NotFinite:
        throw UsageError(fmt::format("{}: '{}' is not a finite number", flag, text));
    case NumberStatus::Empty:
    case NumberStatus::NotANumber:
        throw UsageError(fmt::format("{}: '{}' is not a number with a unit of {}", flag, text,
                                     MethodUnitList(q)));
    }
    if (!unit)
        unit = &UnitsOf(q)[0];
    return {v * unit->scale + unit->offset, unit};
}

} // namespace

TypedPressure ParseTypedPressure(std::string_view flag, std::string_view text)
{
    const auto [value, unit] = ParseWithUnit(flag, text, MethodQuantity::Pressure);
    return {value, unit->gauge};
}

double ParseMethodValue(std::string_view flag, std::string_view text, MethodQuantity q,
                        std::optional<double> atmospheric)
{
    auto [value, unit] = ParseWithUnit(flag, text, q);
    if (unit->gauge) {
        if (!atmospheric)
            throw UsageError(fmt::format("{}: '{}' is a gauge pressure; give "
                                         "--atmospheric-pressure to make it absolute",
                                         flag, text));
        value += *atmospheric;
    }
    return value;
}
