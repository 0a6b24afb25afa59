#pragma once

#include "Composition.h"
#include "Orifice.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <limits>
#include <optional>
#include <utility>

// What today's method needs beyond the window's own inputs: the standard and its taps, the gas,
// the atmospheric pressure, the materials and the base. Kept per user in the settings file's
// section "Compare" and in every station; plain text, so that other tools can write it.
struct CompareSettings
{
    static constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

    // How the gas is known: a full composition (AGA-8 DETAIL, heating value by GPA 2172), or
    // AGA-8 GROSS method 1 (relative density, heating value, CO2) or 2 (relative density, N2,
    // CO2). GROSS takes its relative density from the window's specific gravity.
    enum class GasKind { Composition, Gross1, Gross2 };
    // Volumes and energy at the window's Tb and Pb, or at 15 degC and 101.325 kPa.
    enum class Base { Contract, Metric };

    bool enabled = false; // the flow dial's "Compare with today's method"
    methods::OrificeStandard standard = methods::OrificeStandard::Aga3_1992;
    methods::Taps taps = methods::Taps::Flange;
    methods::StaticTap staticTap = methods::StaticTap::Upstream;

    GasKind gasKind = GasKind::Gross2;
    methods::Composition composition{}; // mole fractions in AGA-8 order, for GasKind::Composition
    double grossGravity = kNaN;         // the G last stored with a GROSS gas; the window's G rules
    double grossHeatingValue = kNaN;    // Btu/ft3 at 60 degF and 14.73 psia (method 1)
    double grossNitrogen = 0;           // mole fraction (method 2)
    double grossCarbonDioxide = 0;      // mole fraction (methods 1 and 2)

    std::optional<double> atmosphericPressurePsia;      // nothing: from the window's elevation
    QString boreMaterial = QStringLiteral("stainless"); // as methods::ExpansionOfMaterial names
    QString pipeMaterial = QStringLiteral("carbon_steel");
    Base base = Base::Contract;

    // Unknown numbers (NaN) compare equal, so that unchanged settings are equal. A new member
    // joins the comparison there.
    bool operator==(const CompareSettings &other) const;
};

// The settings file's section for these keys.
inline constexpr const char *kCompareSection = "Compare";

// The keys Enabled, Standard, Taps, StaticTap, Gas, AtmosphericPressure, BoreMaterial,
// PipeMaterial and Base with their texts, in that order, as they are written.
QList<std::pair<QString, QString>> compareKeys(const CompareSettings &settings);

// Reads the keys through lookup (nothing for a key that is absent). Lenient: an absent key takes
// its default silently; a value that cannot be read takes its default, and problems (when given)
// gets a line naming the key and the value.
CompareSettings
compareFromKeys(const std::function<std::optional<QString>(const QString &key)> &lookup,
                QStringList *problems = nullptr);
