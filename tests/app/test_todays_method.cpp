// Today's method on the window's inputs: the flow against the command line's `tarnwell orifice`
// with the same reading, the walk from the factor method's flow that adds up, the atmosphere.
#include "TodaysMethod.h"

#include "../engine/window_defaults.h"
#include "Aga8Gross.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <cmath>
#include <numbers>

Q_DECLARE_METATYPE(CompareSettings)
Q_DECLARE_METATYPE(FlowInputs)

namespace {

// The window's calculation of these inputs, as the gauge panel makes it.
Calculation calculation(const FlowInputs &in, const QString &flowCaption = "MMcF/D")
{
    Calculation c;
    FlowEngine engine;
    c.inputs = in;
    c.factors = engine.ComputeFactors(in);
    c.flowMcfd = FlowEngine::FlowRate(in.Pressure, in.Difference, c.factors.CPrime);
    c.gauges[3].caption = flowCaption;
    return c;
}

// The window's first-start inputs with another temperature, pressure and differential.
FlowInputs inputs(double temp = 55, double pressure = 100, double difference = 4.9)
{
    FlowInputs in = windowDefaults();
    in.Temp = temp;
    in.Pressure = pressure;
    in.Difference = difference;
    return in;
}

// One AGA-8 test gas, in mole fractions.
methods::Composition gulfCoast()
{
    return {0.965222, 0.002595, 0.005956, 0.018186, 0.004596, 0.000977, 0.001007,
            0.000473, 0.000324, 0.000664, 0,        0,        0,        0,
            0,        0,        0,        0,        0,        0,        0};
}
methods::Composition amarillo()
{
    return {0.906724, 0.031284, 0.004676, 0.045279, 0.00828, 0.001037, 0.001563,
            0.000321, 0.000443, 0.000393, 0,        0,       0,        0,
            0,        0,        0,        0,        0,       0,        0};
}

CompareSettings composition(const methods::Composition &x)
{
    CompareSettings s;
    s.enabled = true;
    s.gasKind = CompareSettings::GasKind::Composition;
    s.composition = x;
    return s;
}

CompareSettings gross(CompareSettings::GasKind kind, double hv, double n2, double co2)
{
    CompareSettings s;
    s.enabled = true;
    s.gasKind = kind;
    s.grossHeatingValue = hv;
    s.grossNitrogen = n2;
    s.grossCarbonDioxide = co2;
    return s;
}

QString number(double x)
{
    return QString::number(x, 'g', 17);
}

// `tarnwell orifice --json` on the reading the window describes, written out from its inputs.
QJsonObject tarnwell(const FlowInputs &in, const CompareSettings &s, double atmosphericPsia)
{
    const char *standards[] = {"aga3-1992", "iso5167-2003"};
    const char *taps[] = {"flange", "corner", "d_and_d_over_2"};
    QStringList args = {
        "orifice",
        "--standard",
        standards[int(s.standard)],
        "--taps",
        taps[int(s.taps)],
        "--static-tap",
        s.staticTap == methods::StaticTap::Upstream ? "upstream" : "downstream",
        "--bore",
        number(in.Plate) + "in",
        "--pipe",
        number(in.Meter) + "in",
        "--differential",
        number(in.Difference) + "psi",
        "--pressure",
        number(in.Pressure) + "psig",
        "--atmospheric-pressure",
        number(atmosphericPsia) + "psia",
        "--temperature",
        number(in.Temp) + "degF",
        "--bore-material",
        s.boreMaterial,
        "--pipe-material",
        s.pipeMaterial,
        "--json",
    };
    if (s.base == CompareSettings::Base::Metric)
        args << "--base-temperature"
             << "15degC"
             << "--base-pressure"
             << "101.325kPa";
    else
        args << "--base-temperature" << number(in.Tb) + "degF"
             << "--base-pressure" << number(in.Pb) + "psia";
    switch (s.gasKind) {
    case CompareSettings::GasKind::Composition: {
        QStringList parts;
        for (std::size_t i = 0; i < s.composition.size(); ++i)
            if (s.composition[i] != 0)
                parts << QString::fromLatin1(methods::kComponentNames[i].data()) + "=" +
                             number(s.composition[i]);
        args << "--component" << parts.join(",");
        break;
    }
    case CompareSettings::GasKind::Gross1:
        args << "--relative-density" << number(in.SpecGravity) << "--heating-value"
             << number(s.grossHeatingValue) << "--carbon-dioxide" << number(s.grossCarbonDioxide);
        break;
    case CompareSettings::GasKind::Gross2:
        args << "--relative-density" << number(in.SpecGravity) << "--nitrogen"
             << number(s.grossNitrogen) << "--carbon-dioxide" << number(s.grossCarbonDioxide);
        break;
    }
    QProcess p;
    p.start(qEnvironmentVariable("TARNWELL"), args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        qWarning() << args << p.readAllStandardError();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

bool near(double a, double b, double relative)
{
    return std::abs(a - b) <= relative * std::abs(b);
}

} // namespace

class TodaysMethodTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(!qEnvironmentVariable("TARNWELL").isEmpty(), "TARNWELL"); }

    // The U.S. Standard Atmosphere 1976 as tabulated at geometric altitudes.
    void atmosphereAtElevation()
    {
        const struct
        {
            double metres, pascals;
        } table[] = {
            {0, 101325}, {1000, 89876.3}, {2000, 79501.4}, {3000, 70121.2}, {5000, 54048.3}};
        for (const auto &row : table) {
            const double psia = atmosphericPressureFromElevation(row.metres / 0.3048);
            QVERIFY2(near(psia * 6894.757293168361, row.pascals, 2e-6),
                     qPrintable(QString::number(row.metres)));
        }
    }

    // The flow, in the dial's unit, and the energy are those of the command line given the same
    // reading; the shares of the difference add up to it.
    void sameAsTheCommandLine_data()
    {
        QTest::addColumn<FlowInputs>("in");
        QTest::addColumn<CompareSettings>("settings");
        QTest::addColumn<QString>("flowUnit");

        QTest::newRow("Gulf Coast, AGA-3, atmosphere from the elevation")
            << inputs() << composition(gulfCoast()) << "MMcF/D";

        CompareSettings s =
            gross(CompareSettings::GasKind::Gross2, CompareSettings::kNaN, 0.02, 0.01);
        s.standard = methods::OrificeStandard::Iso5167_2003;
        s.taps = methods::Taps::Corner;
        s.staticTap = methods::StaticTap::Downstream;
        s.base = CompareSettings::Base::Metric;
        s.atmosphericPressurePsia = 12.5;
        QTest::newRow("GROSS 2, ISO corner, downstream, metric base")
            << inputs(80, 300, 8) << s << "1Km3/D";

        s = gross(CompareSettings::GasKind::Gross1, 1030, 0, 0.01);
        s.boreMaterial = "monel";
        s.pipeMaterial = "stainless";
        QTest::newRow("GROSS 1, monel in stainless") << inputs(40, 50, 2) << s << "MMcF/D";

        s = composition(amarillo());
        s.standard = methods::OrificeStandard::Iso5167_2003;
        s.taps = methods::Taps::DAndDOver2;
        s.base = CompareSettings::Base::Metric;
        s.boreMaterial = "carbon_steel";
        FlowInputs in = inputs(100, 600, 9);
        in.Plate = 1.5;
        in.Meter = 3.068;
        in.Tb = 50;
        in.Pb = 14.65;
        QTest::newRow("Amarillo, ISO D-D/2, metric base") << in << s << "1Km3/D";
        s.base = CompareSettings::Base::Contract;
        QTest::newRow("Amarillo, ISO D-D/2, contract base 50 degF 14.65 psia")
            << in << s << "MMcF/D";
    }
    void sameAsTheCommandLine()
    {
        QFETCH(FlowInputs, in);
        QFETCH(CompareSettings, settings);
        QFETCH(QString, flowUnit);
        const Calculation c = calculation(in, flowUnit);
        const TodaysFlow t = computeTodaysFlow(c, settings, in.Elev);
        QVERIFY2(!t.hasError(), qPrintable(t.findingLines().join('\n')));

        const double atmospheric =
            settings.atmosphericPressurePsia.value_or(atmosphericPressureFromElevation(in.Elev));
        const QJsonObject cli = tarnwell(in, settings, atmospheric);
        QVERIFY(!cli.isEmpty());
        const double mcfd = cli["volume_flow"].toDouble();
        if (flowUnit == "MMcF/D") {
            QVERIFY2(near(t.flow, mcfd / 1000, 1e-13), qPrintable(number(t.flow)));
        } else {
            // km3 a day: thousand cubic feet are 28.316846592 cubic metres; the dial's unit
            // table rounds that to 28.31685.
            QVERIFY2(near(t.flow, mcfd * 0.028316846592, 2e-7), qPrintable(number(t.flow)));
        }
        QCOMPARE(t.flowUnit, flowUnit);
        const double mmbtu = cli["energy_flow"].toDouble(std::nan(""));
        if (settings.gasKind == CompareSettings::GasKind::Gross2) {
            QVERIFY(std::isnan(t.energy));
        } else if (settings.base == CompareSettings::Base::Metric) {
            QCOMPARE(t.energyUnit, "GJ/d");
            QVERIFY(near(t.energy, mmbtu * 1.05505585262, 1e-12));
        } else {
            QCOMPARE(t.energyUnit, "MMBtu/d");
            QVERIFY(near(t.energy, mmbtu, 1e-13));
        }
        QVERIFY(near(t.differencePercent, (mcfd / c.flowMcfd - 1) * 100, 1e-10));

        // The walk: five named terms and what is left, adding up to the difference.
        QCOMPARE(t.steps.size(), 6);
        double sum = 0;
        for (const DifferenceStep &step : t.steps)
            sum += step.share;
        QCOMPARE(sum, t.differencePercent);
        QCOMPARE(t.steps[1].factor, c.factors.Y);
        QCOMPARE(t.steps[1].today, cli["y"].toDouble());
        QCOMPARE(t.steps[2].factor, c.factors.Z);
        QVERIFY(near(t.steps[2].today,
                     std::sqrt(cli["z_base"].toDouble() / cli["z_flowing"].toDouble()), 1e-14));
        QCOMPARE(t.steps[3].name, "Relative density");
        QCOMPARE(t.steps[3].factor, c.factors.Fg);
        for (int i = 0; i < 5; ++i) {
            const double logRatio = std::log(t.steps[i].today / t.steps[i].factor);
            QVERIFY(near(t.steps[i].share,
                         100 * std::expm1(std::log(mcfd / c.flowMcfd)) /
                             std::log(mcfd / c.flowMcfd) * logRatio,
                         1e-9));
        }
    }

    // Worked by hand: at 60 degF with a 60 degF and 14.73 psia base and 14.65 psia of
    // atmosphere, both methods' bases agree and that term is nil. The expansion factors as each
    // method defines them, today's what is left from its densities.
    void handWorkedWalk()
    {
        FlowInputs in = inputs(60, 100, 4.9);
        in.Lat = 45;
        in.Elev = 0; // Fl = 1
        CompareSettings s = gross(CompareSettings::GasKind::Gross2, CompareSettings::kNaN, 0, 0);
        s.atmosphericPressurePsia = 14.65;
        const Calculation c = calculation(in);
        const TodaysFlow t = computeTodaysFlow(c, s, in.Elev);
        QVERIFY(!t.hasError());
        QCOMPARE(t.steps.size(), 6);
        QCOMPARE(t.steps[4].name, "Pressure and temperature bases");
        QVERIFY(std::abs(t.steps[4].share) < 1e-12);
        QVERIFY(near(t.steps[4].factor, std::sqrt(114.65), 1e-15));

        // The factor method: 14.4 psi of atmosphere and 27.7 in of water per psi in x1.
        const double hw = 4.9 * 27.71364, beta = 0.5 / 2.067;
        const double yFactor =
            1 - (0.41 + 0.35 * std::pow(beta, 4)) * (hw / (27.7 * (100 + 14.4))) / 1.3;
        QVERIFY(near(t.steps[1].factor, yFactor, 1e-14));
        // Today's: the diameters at 60 degF, dP / P1 with P1 in psia.
        const double betaFlowing =
            0.5 * (1 + 9.25e-6 * (60 - 68)) / (2.067 * (1 + 6.2e-6 * (60 - 68)));
        const double yToday = 1 - (0.41 + 0.35 * std::pow(betaFlowing, 4)) * (4.9 / 114.65) / 1.3;
        QVERIFY(near(t.steps[1].today, yToday, 1e-14));

        // Today's flow from its densities, set against the factor method's form with today's
        // terms put in: the ratio is what is left.
        const auto &r = t.result;
        const double boreFlowing = 0.5 * (1 + 9.25e-6 * (60 - 68)); // in
        QVERIFY(near(t.steps[0].today, r.cd * r.ev * std::pow(boreFlowing / 0.5, 2), 1e-14));
        const double metres = boreFlowing * 0.0254;
        const double qm = std::numbers::pi / 4 * r.cd * r.ev * r.y * metres * metres *
                          std::sqrt(2 * 4.9 * 6894.757293168361 * r.density_flowing_kg_m3);
        const double mcfd = qm / r.density_base_kg_m3 * 86400 / std::pow(0.3048, 3) / 1000;
        QVERIFY(near(mcfd, r.volume_flow, 1e-12));
        const double factorForm = 0.024132 * 338.17 * r.cd * r.ev * boreFlowing * boreFlowing *
                                  r.y * std::sqrt(r.z_base / r.z_flowing) * std::sqrt(hw) *
                                  std::sqrt(114.65) * t.steps[3].today;
        const double total = std::log(mcfd / c.flowMcfd);
        QVERIFY(near(t.steps[5].share,
                     100 * std::expm1(total) / total * std::log(mcfd / factorForm), 1e-9));
        // Like for like, only Fl (1 here), the real gas at base and constants are left.
        QVERIFY2(std::abs(t.steps[5].share) < 1, qPrintable(number(t.steps[5].share)));
    }

    // The relative density term sets the window's G against the gas's molar mass over air's:
    // for Amarillo gas 17.5950 g/mol (AGA Report No. 5, GPA 2145 masses; AGA-8's own masses
    // differ in the fifth digit) against 28.9625.
    void relativeDensityOfAComposition()
    {
        const FlowInputs in = inputs();
        const TodaysFlow t = computeTodaysFlow(calculation(in), composition(amarillo()), in.Elev);
        QVERIFY(!t.hasError());
        QCOMPARE(t.steps[3].name, "Relative density");
        QVERIFY(near(t.steps[3].factor, 1 / std::sqrt(in.SpecGravity), 1e-14));
        const double molarMass = 28.9625 / std::pow(t.steps[3].today, 2);
        QVERIFY2(near(molarMass, 17.5950, 1e-4), qPrintable(number(molarMass)));
    }

    // The gas model follows the settings and the window's G: a change is never served from the
    // previous gas.
    void gasFollowsItsInputs()
    {
        CompareSettings s = gross(CompareSettings::GasKind::Gross2, CompareSettings::kNaN, 0.01, 0);
        FlowInputs in = inputs();
        const double first = computeTodaysFlow(calculation(in), s, 300).flow;
        in.SpecGravity = 0.65;
        const TodaysFlow heavier = computeTodaysFlow(calculation(in), s, 300);
        QVERIFY(!heavier.hasError());
        const methods::Aga8Gross gas = methods::Aga8Gross::Method2(0.65, 0.01, 0);
        QCOMPARE(heavier.flow, methods::OrificeFlow(heavier.reading, gas).volume_flow / 1000);
        QVERIFY(heavier.flow < first);
        in.SpecGravity = 0.615;
        QCOMPARE(computeTodaysFlow(calculation(in), s, 300).flow, first);

        const double gulf = computeTodaysFlow(calculation(in), composition(gulfCoast()), 300).flow;
        const double amar = computeTodaysFlow(calculation(in), composition(amarillo()), 300).flow;
        QVERIFY(gulf != amar);
        s.grossNitrogen = 0.05;
        QVERIFY(computeTodaysFlow(calculation(in), s, 300).flow != first);
    }

    // Outside AGA-8's or the orifice equation's limits: an error, no flow, no walk, and the
    // message says which limit.
    void errorGivesNoFlow_data()
    {
        QTest::addColumn<FlowInputs>("in");
        QTest::addColumn<CompareSettings>("settings");
        QTest::addColumn<QString>("says");
        QTest::newRow("DETAIL above 1750 psia")
            << inputs(55, 2000, 4.9) << composition(gulfCoast()) << "1750";
        FlowInputs big = inputs();
        big.Plate = 1.8;
        QTest::newRow("beta above 0.75") << big << composition(gulfCoast()) << "0.75";
        CompareSettings sum = composition(gulfCoast());
        sum.composition[0] = 0.5;
        QTest::newRow("composition summing to 0.53") << inputs() << sum << "sum";
    }
    void errorGivesNoFlow()
    {
        QFETCH(FlowInputs, in);
        QFETCH(CompareSettings, settings);
        QFETCH(QString, says);
        const TodaysFlow t = computeTodaysFlow(calculation(in), settings, in.Elev);
        QVERIFY(t.hasError());
        QVERIFY(std::isnan(t.flow));
        QVERIFY(std::isnan(t.differencePercent));
        QVERIFY(t.steps.isEmpty());
        const QString lines = t.findingLines().join('\n');
        QVERIFY2(lines.startsWith("Error: ") && lines.contains(says), qPrintable(lines));
    }
};

QTEST_GUILESS_MAIN(TodaysMethodTest)
#include "test_todays_method.moc"
