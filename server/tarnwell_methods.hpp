// Today's methods for C++: a thin layer over tarnwell_methods.h, so the library exports C
// symbols only. A status that C++ cannot rule out is thrown: tarnwell::MethodsError, or
// std::bad_alloc when out of memory; a gas that cannot be made is tarnwell::BadGas with its
// findings.
#pragma once

#include "tarnwell_methods.h"

#include <cstddef>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarnwell {

class MethodsError : public std::runtime_error
{
public:
    explicit MethodsError(tarnwell_methods_status status)
        : std::runtime_error(tarnwell_methods_status_text(status)), status_(status)
    {
    }
    tarnwell_methods_status status() const noexcept { return status_; }

private:
    tarnwell_methods_status status_;
};

struct MethodFinding
{
    std::string code;
    bool error = true; // else a warning
    std::string input; // as the Python keyword names it; "" for none
    std::string message;
};

using MethodFindings = std::vector<MethodFinding>;

inline bool HasError(const MethodFindings &findings)
{
    for (const MethodFinding &f : findings)
        if (f.error)
            return true;
    return false;
}

// No gas could be made of the inputs; the findings say why.
class BadGas : public std::invalid_argument
{
public:
    explicit BadGas(MethodFindings findings)
        : std::invalid_argument(findings.empty() ? "no gas can be made of these inputs"
                                                 : findings.front().message),
          findings_(std::move(findings))
    {
    }
    const MethodFindings &findings() const noexcept { return findings_; }

private:
    MethodFindings findings_;
};

namespace methods_detail {
inline void Check(tarnwell_methods_status status)
{
    if (status == TARNWELL_METHODS_OUT_OF_MEMORY)
        throw std::bad_alloc();
    if (status != TARNWELL_METHODS_OK)
        throw MethodsError(status);
}

// Takes the list over, copies it out and frees it.
inline MethodFindings Take(tarnwell_method_findings *list)
{
    std::unique_ptr<tarnwell_method_findings, decltype(&tarnwell_method_findings_free)> owned(
        list, &tarnwell_method_findings_free);
    MethodFindings out;
    const std::size_t n = tarnwell_method_findings_count(list);
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        tarnwell_method_finding f{sizeof f, nullptr, TARNWELL_METHOD_ERROR, nullptr, nullptr};
        Check(tarnwell_method_findings_get(list, i, &f));
        out.push_back({f.code, f.severity == TARNWELL_METHOD_ERROR, f.input, f.message});
    }
    return out;
}
} // namespace methods_detail

// The 21 AGA-8 component names in AGA-8 order.
inline std::vector<std::string_view> ComponentNames()
{
    std::vector<std::string_view> names;
    for (std::size_t i = 0; i < tarnwell_component_count(); ++i)
        names.emplace_back(tarnwell_component_name(i));
    return names;
}

enum class GasMethod { Detail = TARNWELL_GAS_DETAIL, Gross = TARNWELL_GAS_GROSS };
enum class Aga8Range { Normal = TARNWELL_AGA8_NORMAL, Expanded = TARNWELL_AGA8_EXPANDED };

struct GasState
{
    double z;
    double density;    // lbm/ft3
    double molar_mass; // lbm/lbmol
    std::string_view method, edition;
    MethodFindings findings;
};

struct HeatingValue
{
    double ideal_gross, real_gross; // Btu/ft3 at the base
    double z, molar_mass, relative_density_ideal, relative_density_real;
    double base_temperature, base_pressure; // degF, psia
    std::string_view method, constants;
    MethodFindings findings;
};

// A gas (units degF, psia, lbm/ft3). Copies share the one immutable gas.
class Gas
{
public:
    // Mole fractions by component name; throws BadGas. Warnings (a normalised sum) are kept.
    static Gas FromComposition(std::span<const std::pair<std::string, double>> fractions)
    {
        std::vector<const char *> names;
        std::vector<double> values;
        for (const auto &[name, value] : fractions) {
            names.push_back(name.c_str());
            values.push_back(value);
        }
        tarnwell_gas *gas = nullptr;
        tarnwell_method_findings *findings = nullptr;
        const tarnwell_methods_status status =
            tarnwell_gas_new(names.data(), values.data(), names.size(), &gas, &findings);
        return Made(status, gas, findings);
    }

    // GROSS method 1 (heating value, Btu/ft3) or 2 (nitrogen fraction) at 60 degF, 14.73 psia.
    static Gas FromGross(double relative_density, std::optional<double> heating_value,
                         std::optional<double> nitrogen, double carbon_dioxide)
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        tarnwell_gas *gas = nullptr;
        tarnwell_method_findings *findings = nullptr;
        const tarnwell_methods_status status =
            tarnwell_gross_gas_new(relative_density, heating_value.value_or(nan),
                                   nitrogen.value_or(nan), carbon_dioxide, &gas, &findings);
        return Made(status, gas, findings);
    }

    bool HasComposition() const { return tarnwell_gas_has_composition(gas_.get()) != 0; }
    double Fraction(std::size_t index) const { return tarnwell_gas_fraction(gas_.get(), index); }
    double MolarMass(GasMethod method = GasMethod::Detail) const
    {
        return tarnwell_gas_molar_mass(gas_.get(), tarnwell_gas_method(method));
    }
    // What making the gas found (warnings only).
    const MethodFindings &Warnings() const { return warnings_; }

    GasState At(double temperature, double pressure, GasMethod method = GasMethod::Detail,
                Aga8Range range = Aga8Range::Normal) const
    {
        tarnwell_gas_state s;
        tarnwell_gas_state_init(&s);
        tarnwell_method_findings *findings = nullptr;
        methods_detail::Check(tarnwell_gas_at(gas_.get(), tarnwell_gas_method(method),
                                              tarnwell_aga8_range(range), temperature, pressure, &s,
                                              &findings));
        return {s.z, s.density, s.molar_mass, s.method, s.edition, methods_detail::Take(findings)};
    }

    // Z and density (either may be null) over strided arrays; strides in bytes.
    void AtMany(std::size_t count, const double *temperature, std::ptrdiff_t temperature_stride,
                const double *pressure, std::ptrdiff_t pressure_stride, double *z,
                std::ptrdiff_t z_stride, double *density, std::ptrdiff_t density_stride,
                GasMethod method = GasMethod::Detail, Aga8Range range = Aga8Range::Normal) const
    {
        methods_detail::Check(tarnwell_gas_at_many(
            gas_.get(), tarnwell_gas_method(method), tarnwell_aga8_range(range), count, temperature,
            temperature_stride, pressure, pressure_stride, z, z_stride, density, density_stride));
    }

    HeatingValue HeatingValueAt(double base_temperature = 60, double base_pressure = 14.73) const
    {
        tarnwell_heating_value v;
        tarnwell_heating_value_init(&v);
        tarnwell_method_findings *findings = nullptr;
        methods_detail::Check(
            tarnwell_gas_heating_value(gas_.get(), base_temperature, base_pressure, &v, &findings));
        return {v.ideal_gross,
                v.real_gross,
                v.z,
                v.molar_mass,
                v.relative_density_ideal,
                v.relative_density_real,
                v.base_temperature,
                v.base_pressure,
                v.method,
                v.constants,
                methods_detail::Take(findings)};
    }

    const tarnwell_gas *get() const { return gas_.get(); }

private:
    static Gas Made(tarnwell_methods_status status, tarnwell_gas *gas,
                    tarnwell_method_findings *findings)
    {
        if (status == TARNWELL_METHODS_BAD_GAS)
            throw BadGas(methods_detail::Take(findings));
        methods_detail::Check(status);
        Gas made;
        made.gas_.reset(gas, &tarnwell_gas_free);
        made.warnings_ = methods_detail::Take(findings);
        return made;
    }

    std::shared_ptr<tarnwell_gas> gas_;
    MethodFindings warnings_;
};

// A reading with the defaults of tarnwell_orifice_reading_init: set bore, pipe, differential,
// pressure and temperature (and the atmospheric pressure for a gauge pressure).
inline tarnwell_orifice_reading OrificeReading()
{
    tarnwell_orifice_reading r;
    tarnwell_orifice_reading_init(&r);
    return r;
}

struct OrificeResult
{
    tarnwell_orifice_result numbers; // NaN throughout when an error finding stands
    MethodFindings findings;
};

// The flow of one reading of `gas`; DETAIL for a gas from a composition, GROSS otherwise, unless
// the method is given.
inline OrificeResult OrificeFlow(const Gas &gas, const tarnwell_orifice_reading &reading,
                                 std::optional<GasMethod> method = std::nullopt,
                                 Aga8Range range = Aga8Range::Normal)
{
    const GasMethod m =
        method.value_or(gas.HasComposition() ? GasMethod::Detail : GasMethod::Gross);
    OrificeResult out;
    tarnwell_orifice_result_init(&out.numbers);
    tarnwell_method_findings *findings = nullptr;
    methods_detail::Check(tarnwell_orifice_flow(gas.get(), tarnwell_gas_method(m),
                                                tarnwell_aga8_range(range), &reading, &out.numbers,
                                                &findings));
    out.findings = methods_detail::Take(findings);
    return out;
}

// The flows of `count` rows given as columns, as tarnwell_orifice_flow_many_codes gives them:
// each row's numbers into `outputs`, its first `capacity` finding codes (errors first) at
// codes[i * capacity] and how many it has at counts[i].
inline void OrificeFlowsWithCodes(const Gas &gas, GasMethod method, Aga8Range range,
                                  const tarnwell_orifice_columns &columns, std::size_t count,
                                  const tarnwell_orifice_outputs &outputs,
                                  tarnwell_method_code *codes, std::size_t capacity,
                                  std::size_t *counts)
{
    methods_detail::Check(tarnwell_orifice_flow_many_codes(
        gas.get(), tarnwell_gas_method(method), tarnwell_aga8_range(range), &columns, count,
        &outputs, codes, capacity, counts));
}

} // namespace tarnwell
