/*
 * Converts comparison settings to and from text key/value pairs. compareKeys writes each setting
 * as a key with a text value, and compareFromKeys reads them back through a lookup callback: an
 * absent key keeps the default, and a rejected value is reported along with what is used instead.
 * Keyword tables map words to enum values in both directions. Numbers are written in shortest
 * round-trip form and read in the C locale, whatever the user's locale. The Gas value is either a
 * semicolon-separated name=fraction list or a gross1/gross2 prefix followed by three
 * comma-separated numbers.
 */
#include "CompareSettings.h"

#include "NumberText.h"

#include <QLocale>

#include <cmath>
#include <cstddef>

namespace {

// A keyword of a key and the value it stands for.
template <typename T> struct Word
{
    // The same text is what compareKeys writes and what valueOf accepts, ignoring case and
    // surrounding blanks.
    const char *text;
    T value;
};

constexpr Word<methods::OrificeStandard> kStandards[] = {
    {"aga3-1992", methods::OrificeStandard::Aga3_1992},
    {"iso5167-2003", methods::OrificeStandard::Iso5167_2003},
};
constexpr Word<methods::Taps> kTaps[] = {
    {"flange", methods::Taps::Flange},
    {"corner", methods::Taps::Corner},
    {"d_and_d_over_2", methods::Taps::DAndDOver2},
};
constexpr Word<methods::StaticTap> kStaticTaps[] = {
    {"upstream", methods::StaticTap::Upstream},
    {"downstream", methods::StaticTap::Downstream},
};
constexpr Word<CompareSettings::Base> kBases[] = {
    {"contract", CompareSettings::Base::Contract},
    {"metric", CompareSettings::Base::Metric},
};
// For the message only: methods:: decides which names it knows.
constexpr const char *kMaterials[] = {"stainless", "monel", "carbon_steel"};

// Prefixes of the Gas value before its colon; readGas lowercases the prefix first, so "GROSS2:"
// matches too.
constexpr const char *kGross1 = "gross1";
constexpr const char *kGross2 = "gross2";

// Atmospheric pressure anywhere people meter gas: from above Everest's summit to a deep mine.
// Outside it the stored number is in another unit (kPa, bar) or mistyped.
constexpr double kMinAtmosphericPsia = 3;
// For example, 14.696 is accepted, while a stored 101.325 (kPa) or 1.01325 (bar) falls outside and
// is reported.
constexpr double kMaxAtmosphericPsia = 20;

// Linear scan returning the first entry with the value; a value missing from the table yields the
// empty text.
template <typename T, std::size_t N> QString wordOf(const Word<T> (&words)[N], T value)
{
    for (const auto &w : words)
        if (w.value == value)
            return QString::fromLatin1(w.text);
    return {};
}

template <typename T, std::size_t N>
std::optional<T> valueOf(const Word<T> (&words)[N], const QString &text)
{
    // Trimming and the case-insensitive compare make " Flange " read as Taps::Flange; no match
    // gives nullopt, so the caller keeps its member.
    const QString t = text.trimmed();
    for (const auto &w : words)
        if (t.compare(QLatin1String(w.text), Qt::CaseInsensitive) == 0)
            return w.value;
    return std::nullopt;
}

// Only for messages, e.g. "flange, corner, d_and_d_over_2" for kTaps.
template <typename T, std::size_t N> QString listOf(const Word<T> (&words)[N])
{
    QStringList texts;
    for (const auto &w : words)
        texts << QString::fromLatin1(w.text);
    return texts.join(QStringLiteral(", "));
}

// The shortest text that reads back as the same double; always with a point. NaN (unknown) is
// the empty text.
QString numberText(double value)
{
    if (std::isnan(value))
        return {};
    // Shortest round-trip precision writes 0.1 as "0.1" rather than a long expansion of its binary
    // value.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Numbers other tools write: a point, whatever the user's locale.
std::optional<double> readNumber(const QString &text)
{
    // The C locale means a file written with a point reads the same under a locale whose decimal
    // separator is a comma.
    return NumberText::parse(text, QLocale::c());
}

bool isFraction(double x)
{
    // NaN fails both comparisons, so an unknown value is never taken as a fraction.
    return x >= 0 && x <= 1;
}

QString compositionText(const methods::Composition &fractions)
{
    QStringList parts;
    // Only nonzero fractions are written, in the order of methods::kComponentNames; pure methane
    // at 1 writes "methane=1".
    for (std::size_t i = 0; i < methods::kComponentCount; ++i)
        if (fractions[i] != 0)
            parts << QString::fromLatin1(methods::kComponentNames[i].data(),
                                         qsizetype(methods::kComponentNames[i].size())) +
                         QLatin1Char('=') + numberText(fractions[i]);
    // All zero still reads back as a composition, not as an empty value.
    if (parts.isEmpty())
        return QStringLiteral("methane=0");
    return parts.join(QLatin1Char(';'));
}

// Reading a value: the settings so far, or a sentence saying what is wrong with the text.
struct GasRead
{
    // Gravity and heating value start as NaN (unknown), and nitrogen and carbon dioxide as 0. A
    // composition read therefore hands these values to the gross fields.
    CompareSettings::GasKind kind{};
    methods::Composition composition{};
    double gravity = CompareSettings::kNaN, heatingValue = CompareSettings::kNaN;
    double nitrogen = 0, carbonDioxide = 0;
};

std::optional<GasRead> readComposition(const QString &text, QString *why)
{
    GasRead gas;
    gas.kind = CompareSettings::GasKind::Composition;
    // Names are lowercased before lookup, so "methane=0.5;METHANE=0.5" is caught as a duplicate.
    std::array<bool, methods::kComponentCount> seen{};
    // SkipEmptyParts drops ";;" but not "; ", which is why blank parts are also skipped in the
    // loop.
    const QStringList parts = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        if (part.trimmed().isEmpty())
            continue; // a trailing ';' with blanks
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq < 0) {
            *why = QStringLiteral("\"%1\" is not name=fraction").arg(part.trimmed());
            return std::nullopt;
        }
        const QString name = part.left(eq).trimmed().toLower();
        const auto component = methods::ComponentByName(name.toStdString());
        if (!component) {
            *why = QStringLiteral("\"%1\" is no component name").arg(part.left(eq).trimmed());
            return std::nullopt;
        }
        // The component's enum value is its index into both composition and seen.
        const auto index = static_cast<std::size_t>(*component);
        if (seen[index]) {
            *why = QStringLiteral("%1 is given more than once").arg(name);
            return std::nullopt;
        }
        seen[index] = true;
        const auto x = readNumber(part.mid(eq + 1));
        // Each fraction is only checked on its own to lie within 0 to 1; nothing requires the
        // fractions to sum to 1.
        if (!x || !isFraction(*x)) {
            *why = QStringLiteral("the fraction of %1, \"%2\", is not a mole fraction from 0 to 1")
                       .arg(name, part.mid(eq + 1).trimmed());
            return std::nullopt;
        }
        gas.composition[index] = *x;
    }
    if (parts.isEmpty()) {
        *why = QStringLiteral("it names no component");
        return std::nullopt;
    }
    return gas;
}

// "gross1:G,HV,CO2" or "gross2:G,N2,CO2". G and HV may be empty (unknown: the window's G and
// no heating value); the fractions may not.
std::optional<GasRead> readGross(const QString &kind, const QString &fields, QString *why)
{
    GasRead gas;
    const bool method1 = kind == QLatin1String(kGross1);
    gas.kind = method1 ? CompareSettings::GasKind::Gross1 : CompareSettings::GasKind::Gross2;
    // Empty parts are kept, so "gross1:0.6,,0.01" still has three parts, and its empty heating
    // value means unknown.
    const QStringList parts = fields.split(QLatin1Char(','));
    if (parts.size() != 3) {
        *why = QStringLiteral("%1 takes three numbers: %2")
                   .arg(kind, method1 ? "G,HV,CO2" : "G,N2,CO2");
        return std::nullopt;
    }
    // Empty means unknown.
    const auto optionalNumber = [](const QString &text) -> std::optional<double> {
        if (text.trimmed().isEmpty())
            return CompareSettings::kNaN;
        return readNumber(text);
    };
    const auto gravity = optionalNumber(parts[0]);
    // Accepts NaN (from an empty field) or a positive number: "0.6" passes, while "0" or "-1" is
    // rejected.
    if (!gravity || !(std::isnan(*gravity) || *gravity > 0)) {
        *why = QStringLiteral("the relative density \"%1\" is not a number above 0")
                   .arg(parts[0].trimmed());
        return std::nullopt;
    }
    gas.gravity = *gravity;
    if (method1) {
        const auto hv = optionalNumber(parts[1]);
        if (!hv || !(std::isnan(*hv) || *hv > 0)) {
            *why = QStringLiteral("the heating value \"%1\" is not a number of Btu/ft3 above 0")
                       .arg(parts[1].trimmed());
            return std::nullopt;
        }
        gas.heatingValue = *hv;
    } else {
        // Read without optionalNumber, so an empty nitrogen is rejected, unlike G and HV.
        const auto n2 = readNumber(parts[1]);
        if (!n2 || !isFraction(*n2)) {
            *why = QStringLiteral("the nitrogen \"%1\" is not a mole fraction from 0 to 1")
                       .arg(parts[1].trimmed());
            return std::nullopt;
        }
        gas.nitrogen = *n2;
    }
    const auto co2 = readNumber(parts[2]);
    if (!co2 || !isFraction(*co2)) {
        *why = QStringLiteral("the carbon dioxide \"%1\" is not a mole fraction from 0 to 1")
                   .arg(parts[2].trimmed());
        return std::nullopt;
    }
    gas.carbonDioxide = *co2;
    return gas;
}

std::optional<GasRead> readGas(const QString &text, QString *why)
{
    const QString t = text.trimmed();
    const qsizetype colon = t.indexOf(QLatin1Char(':'));
    // A colon selects the gross form; a text without one is read as a composition.
    if (colon >= 0) {
        const QString kind = t.left(colon).trimmed().toLower();
        if (kind == QLatin1String(kGross1) || kind == QLatin1String(kGross2))
            return readGross(kind, t.mid(colon + 1), why);
        *why = QStringLiteral("\"%1\" is neither gross1 nor gross2").arg(t.left(colon).trimmed());
        return std::nullopt;
    }
    return readComposition(t, why);
}

bool same(double a, double b)
{
    // NaN never equals itself under ==, so without this two settings with unknown gravity would
    // never compare equal.
    return a == b || (std::isnan(a) && std::isnan(b));
}

} // namespace

bool CompareSettings::operator==(const CompareSettings &o) const
{
    for (std::size_t i = 0; i < composition.size(); ++i)
        if (!same(composition[i], o.composition[i]))
            return false;
    // Both absent counts as equal, one absent as different, and both present compares the
    // pressures with same.
    const bool sameAtmospheric =
        atmosphericPressurePsia.has_value() == o.atmosphericPressurePsia.has_value() &&
        (!atmosphericPressurePsia || same(*atmosphericPressurePsia, *o.atmosphericPressurePsia));
    return enabled == o.enabled && standard == o.standard && taps == o.taps &&
           staticTap == o.staticTap && gasKind == o.gasKind && same(grossGravity, o.grossGravity) &&
           same(grossHeatingValue, o.grossHeatingValue) && same(grossNitrogen, o.grossNitrogen) &&
           same(grossCarbonDioxide, o.grossCarbonDioxide) && sameAtmospheric &&
           boreMaterial == o.boreMaterial && pipeMaterial == o.pipeMaterial && base == o.base;
}

// Writes nine keys in a fixed order. Only the gross fields of the current kind are written, e.g.
// Gross1 leaves out nitrogen. An unset atmospheric pressure becomes an empty value, which
// compareFromKeys treats as absent.
QList<std::pair<QString, QString>> compareKeys(const CompareSettings &s)
{
    QString gas;
    switch (s.gasKind) {
    case CompareSettings::GasKind::Composition:
        gas = compositionText(s.composition);
        break;
    case CompareSettings::GasKind::Gross1:
        gas = QStringLiteral("%1:%2,%3,%4")
                  .arg(QLatin1String(kGross1), numberText(s.grossGravity),
                       numberText(s.grossHeatingValue), numberText(s.grossCarbonDioxide));
        break;
    case CompareSettings::GasKind::Gross2:
        gas = QStringLiteral("%1:%2,%3,%4")
                  .arg(QLatin1String(kGross2), numberText(s.grossGravity),
                       numberText(s.grossNitrogen), numberText(s.grossCarbonDioxide));
        break;
    }
    return {
        {QStringLiteral("Enabled"), s.enabled ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("Standard"), wordOf(kStandards, s.standard)},
        {QStringLiteral("Taps"), wordOf(kTaps, s.taps)},
        {QStringLiteral("StaticTap"), wordOf(kStaticTaps, s.staticTap)},
        {QStringLiteral("Gas"), gas},
        {QStringLiteral("AtmosphericPressure"),
         s.atmosphericPressurePsia ? numberText(*s.atmosphericPressurePsia) : QString()},
        {QStringLiteral("BoreMaterial"), s.boreMaterial},
        {QStringLiteral("PipeMaterial"), s.pipeMaterial},
        {QStringLiteral("Base"), wordOf(kBases, s.base)},
    };
}

CompareSettings
compareFromKeys(const std::function<std::optional<QString>(const QString &key)> &lookup,
                QStringList *problems)
{
    CompareSettings s;
    // Kept separately because s.taps may already have been changed when the AGA-3 check needs the
    // default back.
    const CompareSettings defaults;
    const auto report = [&](const QString &key, const QString &text, const QString &why,
                            const QString &used) {
        // Messages read like: section/key "text": why; used is used. They are collected only when
        // the caller passes a list.
        if (problems)
            problems->append(QStringLiteral("%1/%2 \"%3\": %4; %5 is used.")
                                 .arg(QLatin1String(kCompareSection), key, text, why, used));
    };
    // Each keyword key: absent keeps the default silently, an unknown word is reported.
    const auto keyword = [&](const char *key, auto &words, auto &member) {
        // On an unknown word, the value reported as used is the member's current word, since the
        // member is left unchanged.
        const QString name = QLatin1String(key);
        const auto text = lookup(name);
        if (!text)
            return;
        if (const auto value = valueOf(words, *text))
            member = *value;
        else
            report(name, *text, QStringLiteral("not one of ") + listOf(words),
                   wordOf(words, member));
    };

    if (const auto text = lookup(QStringLiteral("Enabled"))) {
        const QString t = text->trimmed();
        // Only exactly 0 or 1 after trimming is accepted; anything else, such as "true", is
        // reported and leaves s.enabled unchanged.
        if (t == QLatin1String("0") || t == QLatin1String("1"))
            s.enabled = t == QLatin1String("1");
        else
            report(QStringLiteral("Enabled"), *text, QStringLiteral("not 0 or 1"),
                   QStringLiteral("0 (off)"));
    }
    keyword("Standard", kStandards, s.standard);
    keyword("Taps", kTaps, s.taps);
    // AGA-3 1992 states its coefficient for flange taps only.
    if (s.standard == methods::OrificeStandard::Aga3_1992 && s.taps != methods::Taps::Flange) {
        // The check runs after both Standard and Taps are read, so it also catches a stored
        // standard combined with default taps, or default standard with stored taps.
        report(QStringLiteral("Taps"), wordOf(kTaps, s.taps),
               QStringLiteral("AGA-3 1992 is for flange taps only"), wordOf(kTaps, defaults.taps));
        s.taps = defaults.taps;
    }
    keyword("StaticTap", kStaticTaps, s.staticTap);

    // On failure, every gas field keeps its default from s; only the message is added.
    if (const auto text = lookup(QStringLiteral("Gas"))) {
        QString why;
        if (const auto gas = readGas(*text, &why)) {
            s.gasKind = gas->kind;
            s.composition = gas->composition;
            s.grossGravity = gas->gravity;
            s.grossHeatingValue = gas->heatingValue;
            s.grossNitrogen = gas->nitrogen;
            s.grossCarbonDioxide = gas->carbonDioxide;
        } else {
            report(QStringLiteral("Gas"), *text, why,
                   QStringLiteral("GROSS method 2 with the window's G and no N2 or CO2"));
        }
    }

    // An empty or all-blank value is treated like an absent key and is not reported.
    if (const auto text = lookup(QStringLiteral("AtmosphericPressure"));
        text && !text->trimmed().isEmpty()) {
        const auto psia = readNumber(*text);
        if (psia && *psia >= kMinAtmosphericPsia && *psia <= kMaxAtmosphericPsia)
            s.atmosphericPressurePsia = *psia;
        else
            report(QStringLiteral("AtmosphericPressure"), *text,
                   QStringLiteral("not an atmospheric pressure from %1 to %2 psia")
                       .arg(kMinAtmosphericPsia)
                       .arg(kMaxAtmosphericPsia),
                   QStringLiteral("the pressure at the window's elevation"));
    }

    const auto material = [&](const char *key, QString &member) {
        const QString name = QLatin1String(key);
        const auto text = lookup(name);
        if (!text)
            return;
        const QString t = text->trimmed().toLower();
        // Any name for which methods::ExpansionOfMaterial yields a value is accepted. It is stored
        // trimmed and lowercased, so "Monel " becomes "monel".
        if (methods::ExpansionOfMaterial(t.toStdString())) {
            member = t;
            return;
        }
        QStringList names;
        // kMaterials only lists names for the message; acceptance is decided by methods.
        for (const char *m : kMaterials)
            names << QLatin1String(m);
        report(name, *text, QStringLiteral("not one of ") + names.join(QStringLiteral(", ")),
               member);
    };
    material("BoreMaterial", s.boreMaterial);
    material("PipeMaterial", s.pipeMaterial);
    // Read order matters only for the Taps check above; Base is independent of the others.
    keyword("Base", kBases, s.base);
    return s;
}
