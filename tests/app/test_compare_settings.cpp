// The section "Compare" of the settings file: what is written reads back the same in any
// locale, and a value that cannot be read falls back to its default with one line saying so.
#include "CompareSettings.h"

#include <QLocale>
#include <QMap>
#include <QTest>

#include <cmath>

using Keys = QMap<QString, QString>;
Q_DECLARE_METATYPE(CompareSettings)

namespace {

CompareSettings read(const Keys &keys, QStringList *problems)
{
    return compareFromKeys(
        [&](const QString &key) -> std::optional<QString> {
            if (const auto it = keys.find(key); it != keys.end())
                return *it;
            return std::nullopt;
        },
        problems);
}

Keys written(const CompareSettings &settings)
{
    Keys keys;
    for (const auto &[key, text] : compareKeys(settings))
        keys.insert(key, text);
    return keys;
}

// Every member away from its default, numbers that only read back exactly with 17 digits.
CompareSettings everythingSet()
{
    CompareSettings s;
    s.enabled = true;
    s.standard = methods::OrificeStandard::Iso5167_2003;
    s.taps = methods::Taps::DAndDOver2;
    s.staticTap = methods::StaticTap::Downstream;
    s.gasKind = CompareSettings::GasKind::Composition;
    for (std::size_t i = 0; i < s.composition.size(); ++i)
        s.composition[i] = 1.0 / (3.0 + double(i)) / 10;
    s.composition[0] = 0.1 + 0.2;
    s.composition[5] = 1e-7;
    s.atmosphericPressurePsia = 14.0 + 1.0 / 3.0;
    s.boreMaterial = QStringLiteral("monel");
    s.pipeMaterial = QStringLiteral("stainless");
    s.base = CompareSettings::Base::Metric;
    return s;
}

CompareSettings gross(CompareSettings::GasKind kind, double g, double hv, double n2, double co2)
{
    CompareSettings s;
    s.gasKind = kind;
    s.grossGravity = g;
    s.grossHeatingValue = hv;
    s.grossNitrogen = n2;
    s.grossCarbonDioxide = co2;
    return s;
}

} // namespace

class CompareSettingsTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    // Written, then read: the same settings and no problem, also where the locale writes a
    // comma. Only the gas in use is stored (a composition or the GROSS inputs).
    void writtenSettingsReadBack_data()
    {
        QTest::addColumn<CompareSettings>("settings");
        QTest::addColumn<QString>("locale");
        QTest::newRow("defaults") << CompareSettings{} << "C";
        QTest::newRow("everything set") << everythingSet() << "C";
        QTest::newRow("everything set, de_DE") << everythingSet() << "de_DE";
        QTest::newRow("gross1, heating value unknown")
            << gross(CompareSettings::GasKind::Gross1, 0.6 + 1e-15, CompareSettings::kNaN, 0,
                     0.0123456789012345)
            << "de_DE";
        QTest::newRow("gross1") << gross(CompareSettings::GasKind::Gross1, 0.6, 1030.123, 0, 0.01)
                                << "C";
        QTest::newRow("gross2") << gross(CompareSettings::GasKind::Gross2, 0.58123,
                                         CompareSettings::kNaN, 0.0312, 0.0056)
                                << "de_DE";
        CompareSettings zero;
        zero.gasKind = CompareSettings::GasKind::Composition;
        QTest::newRow("composition of zeros") << zero << "C";
    }
    void writtenSettingsReadBack()
    {
        QFETCH(CompareSettings, settings);
        QFETCH(QString, locale);
        QLocale::setDefault(QLocale(locale));
        const Keys keys = written(settings);
        for (const QString &text : keys)
            QVERIFY2(!text.contains(QLatin1Char(',')) || text.startsWith(QLatin1String("gross")),
                     qPrintable(text));
        QStringList problems;
        const CompareSettings back = read(keys, &problems);
        QCOMPARE(problems, QStringList{});
        QVERIFY(back == settings);
        QCOMPARE(written(back), keys);
    }

    // The texts other tools write and read: fixed keys in their order, plain words, points.
    void textsAsDocumented()
    {
        QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
        CompareSettings s;
        s.gasKind = CompareSettings::GasKind::Composition;
        s.composition[0] = 0.965222;
        s.composition[1] = 0.002595;
        s.composition[20] = 0.032183;
        const auto keys = compareKeys(s);
        QStringList names, texts;
        for (const auto &[key, text] : keys) {
            names << key;
            texts << text;
        }
        QCOMPARE(names,
                 (QStringList{"Enabled", "Standard", "Taps", "StaticTap", "Gas",
                              "AtmosphericPressure", "BoreMaterial", "PipeMaterial", "Base"}));
        QCOMPARE(texts, (QStringList{"0", "aga3-1992", "flange", "upstream",
                                     "methane=0.965222;nitrogen=0.002595;argon=0.032183", "",
                                     "stainless", "carbon_steel", "contract"}));
        QCOMPARE(
            written(gross(CompareSettings::GasKind::Gross2, 0.6, CompareSettings::kNaN, 0.02, 0.01))
                .value("Gas"),
            QStringLiteral("gross2:0.6,0.02,0.01"));
        QCOMPARE(
            written(gross(CompareSettings::GasKind::Gross1, CompareSettings::kNaN, 1030.5, 0, 0.01))
                .value("Gas"),
            QStringLiteral("gross1:,1030.5,0.01"));
    }

    // What a person or another tool may type: any letter case, blanks, a closing ';'.
    void leniencyInSpelling()
    {
        QStringList problems;
        const CompareSettings s = read({{"Enabled", " 1 "},
                                        {"Standard", "ISO5167-2003"},
                                        {"Taps", " Corner"},
                                        {"StaticTap", "DOWNSTREAM"},
                                        {"Gas", " Methane = 0.9; nitrogen=0.1 ;"},
                                        {"AtmosphericPressure", " 12.5 "},
                                        {"BoreMaterial", "Carbon_Steel"},
                                        {"Base", "Metric"}},
                                       &problems);
        QCOMPARE(problems, QStringList{});
        QVERIFY(s.enabled);
        QCOMPARE(s.standard, methods::OrificeStandard::Iso5167_2003);
        QCOMPARE(s.taps, methods::Taps::Corner);
        QCOMPARE(s.staticTap, methods::StaticTap::Downstream);
        QCOMPARE(s.gasKind, CompareSettings::GasKind::Composition);
        QCOMPARE(s.composition[0], 0.9);
        QCOMPARE(s.composition[1], 0.1);
        QCOMPARE(s.atmosphericPressurePsia, std::optional<double>(12.5));
        QCOMPARE(s.boreMaterial, QStringLiteral("carbon_steel"));
        QCOMPARE(s.base, CompareSettings::Base::Metric);

        // Absent keys and an empty atmospheric pressure: the defaults, silently.
        const CompareSettings none = read({{"AtmosphericPressure", ""}}, &problems);
        QCOMPARE(problems, QStringList{});
        QVERIFY(none == CompareSettings{});
    }

    // Each bad value alone: that member keeps its default, the others are read, and one line
    // names the key and the value.
    void badValueFallsBackAndIsReported_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        const std::pair<const char *, const char *> cases[] = {
            {"Enabled", "yes"},
            {"Enabled", "2"},
            {"Enabled", ""},
            {"Standard", "aga3"},
            {"Standard", ""},
            {"Taps", "flange taps"},
            {"Taps", "corner"}, // AGA-3 1992 is flange only
            {"StaticTap", "up"},
            {"Gas", ""},
            {"Gas", ";"},
            {"Gas", "methane"},
            {"Gas", "methan=1"},
            {"Gas", "methane=0.5;methane=0.5"},
            {"Gas", "methane=abc"},
            {"Gas", "methane=0,9"},
            {"Gas", "methane=-0.1"},
            {"Gas", "methane=1.5"},
            {"Gas", "methane=nan"},
            {"Gas", "gross3:0.6,0,0"},
            {"Gas", "gross2:0.6,0"},
            {"Gas", "gross2:0.6,0,0,0"},
            {"Gas", "gross2:-0.6,0,0"},
            {"Gas", "gross2:0.6,,0"},
            {"Gas", "gross2:0.6,0,inf"},
            {"Gas", "gross1:0.6,-1000,0.01"},
            {"Gas", "gross1:0.6,1000,2"},
            {"AtmosphericPressure", "101.325"},
            {"AtmosphericPressure", "14,7"},
            {"AtmosphericPressure", "-14.7"},
            {"AtmosphericPressure", "abc"},
            {"BoreMaterial", "brass"},
            {"PipeMaterial", ""},
            {"Base", "imperial"},
        };
        for (const auto &[key, value] : cases)
            QTest::addRow("%s=%s", key, value) << key << value;
    }
    void badValueFallsBackAndIsReported()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        // A good value for every other key, away from its default, so that a fallback that
        // spills over to another key shows.
        Keys keys = written(gross(CompareSettings::GasKind::Gross1, 0.6, 1000, 0, 0.01));
        keys["Enabled"] = "1";
        keys["StaticTap"] = "downstream";
        keys["AtmosphericPressure"] = "14.2";
        keys["BoreMaterial"] = "monel";
        keys["PipeMaterial"] = "stainless";
        keys["Base"] = "metric";
        QStringList problems;
        CompareSettings expected = read(keys, &problems);
        QCOMPARE(problems, QStringList{});

        keys[key] = value;
        const CompareSettings s = read(keys, &problems);
        QCOMPARE(problems.size(), 1);
        QVERIFY2(problems[0].contains(QStringLiteral("Compare/") + key), qPrintable(problems[0]));
        QVERIFY2(problems[0].contains(QLatin1Char('"') + value + QLatin1Char('"')),
                 qPrintable(problems[0]));

        const CompareSettings defaults;
        if (key == "Enabled")
            expected.enabled = defaults.enabled;
        else if (key == "Standard")
            expected.standard = defaults.standard;
        else if (key == "Taps")
            expected.taps = defaults.taps;
        else if (key == "StaticTap")
            expected.staticTap = defaults.staticTap;
        else if (key == "Gas") {
            expected.gasKind = defaults.gasKind;
            expected.composition = defaults.composition;
            expected.grossGravity = defaults.grossGravity;
            expected.grossHeatingValue = defaults.grossHeatingValue;
            expected.grossNitrogen = defaults.grossNitrogen;
            expected.grossCarbonDioxide = defaults.grossCarbonDioxide;
        } else if (key == "AtmosphericPressure")
            expected.atmosphericPressurePsia = defaults.atmosphericPressurePsia;
        else if (key == "BoreMaterial")
            expected.boreMaterial = defaults.boreMaterial;
        else if (key == "PipeMaterial")
            expected.pipeMaterial = defaults.pipeMaterial;
        else if (key == "Base")
            expected.base = defaults.base;
        QVERIFY(s == expected);
        QVERIFY(!(s == everythingSet()));
    }

    // Unknown numbers are equal to each other, so unchanged settings compare equal; a change in
    // any number does not.
    void equality()
    {
        QVERIFY(CompareSettings{} == CompareSettings{});
        CompareSettings a = everythingSet(), b = everythingSet();
        QVERIFY(a == b);
        b.composition[20] = std::nextafter(b.composition[20], 1.0);
        QVERIFY(!(a == b));
        b = a;
        b.atmosphericPressurePsia.reset();
        QVERIFY(!(a == b));
        b = a;
        b.grossHeatingValue = 1000;
        QVERIFY(!(a == b));
    }
};

QTEST_GUILESS_MAIN(CompareSettingsTest)
#include "test_compare_settings.moc"
