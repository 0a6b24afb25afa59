#pragma once

#include "Calculation.h"
#include "CompareSettings.h"
#include "Orifice.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <limits>

// One term of the walk from the factor method's flow to today's: the term as each method has
// it (in comparable form, so their ratio is what the term changes), and its share of the total
// difference in percent of the factor method's flow.
struct DifferenceStep
{
    static constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    QString name;
    double factor = kNaN; // the factor method's term; NaN for what is left
    double today = kNaN;  // today's term; NaN for what is left
    double share = kNaN;  // percent
};

// Today's method on the window's inputs.
struct TodaysFlow
{
    static constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    CompareSettings settings;        // as used; with a GROSS gas, grossGravity is the window's G
    methods::OrificeReading reading; // as it went into the orifice equation
    methods::OrificeResult result;
    double atmosphericPressurePsia = kNaN;
    bool atmosphericFromElevation = true;
    double differentialInH2O60 = kNaN;
    double idealRelativeDensity = kNaN; // the gas's molar mass over air's
    QString flowUnit;                   // the flow dial's caption
    double flow = kNaN;                 // in flowUnit; NaN when an error finding stands
    double differencePercent = kNaN;    // today's over the factor method's flow, less 1, in percent
    QString energyUnit;                 // "MMBtu/d", or "GJ/d" with the metric base
    double energy = kNaN;               // NaN when no heating value is known
    methods::Findings findings;         // the orifice equation's, the gas's, the heating value's
    // Discharge coefficient, expansion factor, compressibility, relative density, pressure and
    // temperature bases, what is left (the factor method's Fl, the real gas at base, constants).
    // Each share is its term's log-ratio ln(today/factor) scaled by the same number, so that the
    // shares add up to differencePercent whatever their order. Empty when either flow is missing.
    QList<DifferenceStep> steps;

    bool hasError() const { return methods::HasError(findings); }
    // "Error: " or "Warning: " and each finding's message, in the locale's decimal mark.
    QStringList findingLines() const;
};

// Today's flow for the factor method's calculation c (its inputs in the engine's units, its
// flow and factors) with the comparison's settings; elevationFt gives the atmospheric pressure
// when the settings hold none. The gas model is built again only when the gas, the window's G
// or the base changes, so that a drag step costs one orifice equation.
TodaysFlow computeTodaysFlow(const Calculation &c, const CompareSettings &settings,
                             double elevationFt);

// The atmospheric pressure at an elevation above sea level by the U.S. Standard Atmosphere
// 1976 (troposphere), psia.
double atmosphericPressureFromElevation(double feet);
