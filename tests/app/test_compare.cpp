// The comparison with today's method in the window: off, the window is as it always was; on,
// the flow dial's second needle follows every recalculation, its findings are marked, the
// section "Compare" of the store keeps it, and the calculation sheet explains the difference.
#include "CalculationSheet.h"
#include "Dial.h"
#include "FindingsView.h"
#include "SheetCommands.h"
#include "WindowFixture.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

namespace {

// Every number the factor method shows: the output boxes, the flow needle and readout, the
// calculation's own values.
QStringList factorNumbers(WindowFixture &fx)
{
    QStringList numbers;
    for (const char *box : {"txtBase", "txtFTb", "txtFTf", "txtFPb", "txtFb", "txtFg", "txtFa",
                            "txtFl", "txtFr", "txty", "txtZ", "txtAll"})
        numbers << fx.text(box);
    numbers << QString::number(fx.needle(3), 'g', 17);
    const Calculation &c = fx.window->panel().calculation();
    numbers << QString::number(c.flowMcfd, 'g', 17);
    for (const FlowFactorField &f : kFlowFactorFields)
        numbers << QString::number(c.factors.*f.value, 'g', 17);
    return numbers;
}

// The flow dial: the last of the gauge's four.
Dial *flowDial(WindowFixture &fx)
{
    return fx.gauge()->findChildren<Dial *>().at(3);
}

QAction *compareItem(WindowFixture &fx)
{
    return fx.window->findChild<QAction *>("mnuCompareTodays");
}

// The store's section as text, by key.
std::map<QString, QString> section(const QString &name)
{
    QFile file(WindowFixture::storeFile());
    std::map<QString, QString> keys;
    if (!file.open(QIODevice::ReadOnly))
        return keys;
    for (const auto &[where, text] : IniFile::parse(file.readAll()).values().asKeyValueRange())
        if (where.first == name)
            keys[where.second] = text;
    return keys;
}

void writeCompare(const std::map<QString, QString> &keys)
{
    SettingsStore s;
    for (const auto &[key, text] : keys)
        s.writeIn(kCompareSection, key, text);
    QVERIFY2(s.commit(), qPrintable(s.errorString()));
}

void close(WindowFixture &fx)
{
    QTest::mouseClick(fx.child<QPushButton>("cmdClose"), Qt::LeftButton);
}

} // namespace

class CompareTest : public QObject
{
    Q_OBJECT

    WindowFixture fx;

private slots:
    void init() { fx.reset(); }

    // Off by default, on and off again: the factor method's numbers and the 30 stored keys are
    // the same whichever way, after a drag of each input needle.
    void factorMethodUnchanged()
    {
        fx.start();
        QVERIFY(compareItem(fx));
        QVERIFY(!compareItem(fx)->isChecked());
        QVERIFY(!fx.window->panel().todaysFlow());
        QVERIFY(!flowDial(fx)->compareNeedle());
        QVERIFY(flowDial(fx)->compareReadout().isEmpty());
        const QStringList off = factorNumbers(fx);
        close(fx);
        const auto storedOff = section("Settings");
        QCOMPARE(section("Compare")["Enabled"], "0");

        fx.reset();
        fx.start();
        compareItem(fx)->trigger();
        QVERIFY(fx.window->panel().compareSettings().enabled);
        QVERIFY(fx.window->panel().todaysFlow());
        QCOMPARE(factorNumbers(fx), off);
        for (int slot = 0; slot < 3; ++slot) {
            const double before = fx.needle(slot);
            fx.setNeedle(slot, before * 1.1);
            fx.window->UpdateFlowNeedle();
            const TodaysFlow today = *fx.window->panel().todaysFlow();
            QCOMPARE(today.flow, computeTodaysFlow(fx.window->panel().calculation(),
                                                   fx.window->panel().compareSettings(),
                                                   fx.window->panel().calculation().inputs.Elev)
                                     .flow);
            QCOMPARE(flowDial(fx)->compareNeedle(), std::optional<double>(today.flow));
            fx.setNeedle(slot, before);
            fx.window->UpdateFlowNeedle();
            QVERIFY(fx.window->panel().todaysFlow()->flow != today.flow);
        }
        QCOMPARE(factorNumbers(fx), off);
        close(fx);
        QCOMPARE(section("Settings"), storedOff);
        QCOMPARE(section("Compare")["Enabled"], "1");

        // Off again: nothing of today's method is kept or shown.
        fx.reset();
        fx.start();
        compareItem(fx)->trigger();
        QCOMPARE(flowDial(fx)->compareReadout().size(), 2);
        compareItem(fx)->trigger();
        QVERIFY(!fx.window->panel().todaysFlow());
        QVERIFY(!flowDial(fx)->compareNeedle());
        QVERIFY(flowDial(fx)->compareReadout().isEmpty());
        QCOMPARE(factorNumbers(fx), off);
    }

    // Switching the flow dial's unit takes today's needle along at its physical value.
    void unitSwitchConvertsTodaysFlow()
    {
        fx.start();
        compareItem(fx)->trigger();
        const double mmcfd = fx.window->panel().todaysFlow()->flow;
        fx.window->findChild<QAction *>("mnu1000m3")->trigger();
        const TodaysFlow &t = *fx.window->panel().todaysFlow();
        QCOMPARE(t.flowUnit, "1Km3/D");
        QCOMPARE(flowDial(fx)->compareNeedle(), std::optional<double>(t.flow));
        // The dial table's 28.31685 cubic metres per thousand cubic feet (28.316846592).
        QVERIFY(std::abs(t.flow / mmcfd / 28.316846592 - 1) < 2e-7);
        fx.window->UpdateFlowNeedle();
        QVERIFY(std::abs(fx.window->panel().todaysFlow()->flow / t.flow - 1) < 1e-12);
    }

    // An error of today's method: no flow, and its readout marked with the message.
    void errorIsMarked()
    {
        writeCompare({{"Enabled", "1"},
                      {"Gas", "methane=0.965222;nitrogen=0.002595;carbon_dioxide=0.005956;"
                              "ethane=0.018186;propane=0.004596;isobutane=0.000977;"
                              "n_butane=0.001007;isopentane=0.000473;n_pentane=0.000324;"
                              "n_hexane=0.000664"}});
        fx.start();
        QVERIFY(fx.dialogs.messages.isEmpty());
        auto *view = fx.window->findChild<FindingsView *>();
        QVERIFY(view);
        QVERIFY(fx.window->panel().todaysFlow());
        QVERIFY(!fx.window->panel().todaysFlow()->hasError());
        // The whole readout, also where the dial shows its first line alone.
        QVERIFY2(view->compareToolTip().contains(" MMcF/D, +") &&
                     view->compareToolTip().contains(" MMBtu/d") &&
                     !view->compareToolTip().contains("<li>"),
                 qPrintable(view->compareToolTip()));
        QVERIFY(view->compareMark()->isHidden());

        fx.gauge()->setScaleIndex(1);
        fx.gauge()->setScaleEnd(AGauge::ScaleEnd::Max, 3000);
        fx.setNeedle(1, 2000); // psig: above DETAIL's 1750 psia
        fx.window->UpdateFlowNeedle();
        const TodaysFlow &t = *fx.window->panel().todaysFlow();
        QVERIFY(t.hasError());
        QVERIFY(std::isnan(t.flow));
        QVERIFY(!flowDial(fx)->compareNeedle());
        QVERIFY2(view->compareToolTip().contains("1750"), qPrintable(view->compareToolTip()));
        QVERIFY(!view->compareMark()->isHidden());
        // The mark stays beside today's readout as the window changes size.
        for (const QSize size : {QSize(1600, 1200), QSize(485, 365), QSize(700, 560)}) {
            fx.window->resize(size);
            QCoreApplication::processEvents();
            const QRectF readout = fx.gauge()->compareReadoutRect(3);
            const QRect mark = view->compareMark()->geometry();
            QVERIFY(!readout.isEmpty());
            QVERIFY2(mark.left() >= readout.right() && mark.left() <= readout.right() + 4 &&
                         std::abs(mark.center().y() - readout.center().y()) <= 1.5,
                     qPrintable(QString("%1 %2 %3 %4 %5")
                                    .arg(size.width())
                                    .arg(mark.left())
                                    .arg(readout.right())
                                    .arg(mark.center().y())
                                    .arg(readout.center().y())));
        }

        fx.setNeedle(1, 100);
        fx.window->UpdateFlowNeedle();
        QVERIFY(!view->compareToolTip().contains("<li>"));
        QVERIFY(view->compareMark()->isHidden());
        compareItem(fx)->trigger();
        QVERIFY(view->compareToolTip().isEmpty());
    }

    // The section "Compare": read at start, bad values reported once in one message and
    // replaced by their defaults on Close; what was set comes back.
    void storedLenientlyAndWrittenOnClose()
    {
        writeCompare({{"Enabled", "1"},
                      {"Standard", "iso5167-2003"},
                      {"Taps", "corner"},
                      {"Base", "imperial"},
                      {"AtmosphericPressure", "101.325"}});
        fx.start();
        QCOMPARE(fx.dialogs.messages.size(), 1);
        const QString text = fx.dialogs.messages[0].text;
        QVERIFY2(text.contains("Compare/Base \"imperial\"") &&
                     text.contains("Compare/AtmosphericPressure \"101.325\""),
                 qPrintable(text));
        const CompareSettings &s = fx.window->panel().compareSettings();
        QVERIFY(s.enabled);
        QCOMPARE(s.standard, methods::OrificeStandard::Iso5167_2003);
        QCOMPARE(s.taps, methods::Taps::Corner);
        QCOMPARE(s.base, CompareSettings::Base::Contract);
        QVERIFY(!s.atmosphericPressurePsia);
        close(fx);
        auto stored = section("Compare");
        QCOMPARE(stored["Base"], "contract");
        QCOMPARE(stored["AtmosphericPressure"], "");
        QCOMPARE(stored["Taps"], "corner");
        QCOMPARE(stored["Gas"], "gross2:0.615,0,0"); // the window's G, for other tools

        fx.window.reset();
        fx.dialogs = FakeDialogs();
        fx.start();
        QVERIFY(fx.dialogs.messages.isEmpty());
        QCOMPARE(fx.window->panel().compareSettings().standard,
                 methods::OrificeStandard::Iso5167_2003);
        QVERIFY(compareItem(fx)->isChecked());
    }

    // Another tool may write the gas as the plain text the section documents, without the
    // quotes an INI writer would add: the ';' between components is no comment there.
    void unquotedGasFromAnotherTool()
    {
        {
            QFile file(WindowFixture::storeFile());
            QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[Compare]\nEnabled=1\nGas=methane=0.965222;nitrogen=0.002595;"
                       "carbon_dioxide=0.005956;ethane=0.018186;propane=0.004596;"
                       "isobutane=0.000977;n_butane=0.001007;isopentane=0.000473;"
                       "n_pentane=0.000324;n_hexane=0.000664\n");
        }
        fx.start();
        QVERIFY(fx.dialogs.messages.isEmpty());
        const CompareSettings &s = fx.window->panel().compareSettings();
        QCOMPARE(s.gasKind, CompareSettings::GasKind::Composition);
        QCOMPARE(s.composition[size_t(methods::Component::NHexane)], 0.000664);
        QVERIFY(fx.window->panel().todaysFlow() && !fx.window->panel().todaysFlow()->hasError());
    }

    // "Gas and meter..." from either menu opens the dialog on the window's settings; OK hands
    // its settings to the comparison at once, Cancel changes nothing.
    void gasAndMeterDialogSetsTheComparison()
    {
        fx.start();
        compareItem(fx)->trigger();
        const auto metricAnd = [&](QDialogButtonBox::StandardButton button) {
            fx.dialogs.onModal = [button](QDialog *dialog) {
                dialog->findChild<QRadioButton *>("optBaseMetric")->setChecked(true);
                dialog->findChild<QDialogButtonBox *>("buttons")->button(button)->click();
            };
        };
        metricAnd(QDialogButtonBox::Cancel);
        fx.window->findChild<QAction *>("mnuGasAndMeter")->trigger();
        QCOMPARE(fx.dialogs.modals.size(), 1);
        QCOMPARE(fx.window->panel().compareSettings().base, CompareSettings::Base::Contract);

        metricAnd(QDialogButtonBox::Ok);
        fx.window->findChild<QAction *>("mnuGasAndMeterColumn")->trigger();
        QCOMPARE(fx.dialogs.modals.size(), 2);
        QCOMPARE(fx.window->panel().compareSettings().base, CompareSettings::Base::Metric);
        QVERIFY(fx.window->panel().compareSettings().enabled);
        QCOMPARE(fx.window->panel().todaysFlow()->reading.base.temperature_K, 288.15);
    }

    // The sheet: the factor method's part as it was, then today's method with the walk, whose
    // shares add up to its total.
    void sheetHasTodaysSectionsWhenOn()
    {
        fx.start();
        const CalculationSheet off = fx.window->sheetCommands().sheet();
        QCOMPARE(off.results().size(), 4);
        compareItem(fx)->trigger();
        const CalculationSheet on = fx.window->sheetCommands().sheet();
        QCOMPARE(on.results().size(), 7);
        QVERIFY(on.plainText().startsWith(off.plainText().section("\n\n", 0, -2)));
        QCOMPARE(on.results()[4].title, "Today's method");
        QCOMPARE(on.results()[6].title, "The difference explained");
        QStringList names;
        for (const auto &row : on.results()[4].rows)
            names << row.name;
        for (const char *name : {"Standard and edition", "Atmospheric pressure",
                                 "Cd, discharge coefficient", "Reynolds number of the pipe",
                                 "Mass flow", "Energy", "Difference from the factor method"})
            QVERIFY2(names.contains(name), name);
        const auto &walk = on.results()[6].rows;
        QCOMPARE(walk.size(), 6);
        double sum = 0;
        for (int i = 0; i < 5; ++i)
            sum += walk[i].value.toDouble();
        QVERIFY(std::abs(sum - walk[5].value.toDouble()) <= 0.003);
        QVERIFY(std::abs(walk[5].value.toDouble() -
                         fx.window->panel().todaysFlow()->differencePercent) < 0.0005);
    }
};

QTEST_MAIN(CompareTest)
#include "test_compare.moc"
