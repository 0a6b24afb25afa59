/*
 * Qt Test cases drive GasMeterDialog the way a user would, then check the CompareSettings it
 * returns, the messages it raises through FakeDialogs and the widgets it updates. Each case builds
 * a fresh dialog from stored() and window(), edits it through the helpers in the anonymous
 * namespace, and usually ends with accept(). The helpers find widgets by object name and stop the
 * run if one is missing. Data-driven cases pass the edit as an Edit callable, so one body covers
 * many fields. The free functions readPastedGas, componentFromAnalysisName, testGases, compareKeys
 * and compareFromKeys are checked directly as well as through the dialog, and init and cleanup pin
 * the default locale so number text from one case cannot leak into the next.
 */
#include "FakeDialogs.h"

#include "FindingsView.h"
#include "GasMeterDialog.h"
#include "NumberText.h"
#include "TodaysMethod.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTableWidget>
#include <QTest>
#include <QWheelEvent>

#include <cmath>
#include <functional>

using methods::Component;
using Kind = CompareSettings::GasKind;

namespace {

// Turns a component into the index used by composition arrays, test-gas percents and composition
// table rows alike, so one ordering serves all three.
constexpr std::size_t idx(Component c)
{
    return static_cast<std::size_t>(c);
}

// The window as the dialog sees it: G 0.6 at 5000 ft, a 1.5 in bore in a 4.026 in tube, 50 inWC
// at 500 psig, and the factor method's calculation of it.
GasMeterWindowInputs window(double elevationFt = 5000)
{
    // Only the factor method's calculation is filled; the rest of GasMeterWindowInputs keeps its
    // defaults, as in aWindowWithNoCalculationYet.
    GasMeterWindowInputs w;
    Calculation &c = w.factor;
    FlowInputs &in = c.inputs;
    in.SpecGravity = 0.6;
    in.Elev = elevationFt;
    in.Lat = 42;
    in.Tb = 60;
    in.Pb = 14.73;
    in.Plate = 1.5;
    in.Meter = 4.026;
    in.Temp = 60;
    in.Pressure = 500;
    // The differential is given as 50 / 27.67991, the same divisor theWindowsMeterIsShown's
    // arithmetic uses; the gauge below keeps the 50 inWC the window shows.
    in.Difference = 50 / 27.67991;
    FlowEngine engine;
    // Factors come from a real FlowEngine, so the flow and the difference walk start from the same
    // inputs the dialog sees.
    c.factors = engine.ComputeFactors(in);
    // The flow uses the computed CPrime, so it stays consistent if any input above changes.
    c.flowMcfd = FlowEngine::FlowRate(in.Pressure, in.Difference, c.factors.CPrime);
    // Gauge 2 carries the differential as the window shows it, 50 in inWC; gauge 3 only gets its
    // caption.
    c.gauges[2] = {QStringLiteral("inWC"), 50, 1};
    c.gauges[3].caption = QStringLiteral("MMcF/D");
    return w;
}

// Stored settings whose numbers do not survive a trip through percent text by arithmetic alone.
CompareSettings stored()
{
    // Enabled, ISO 5167 with corner taps and a downstream static tap, so the AGA-3, taps and
    // static-tap cases each change something away from this baseline.
    CompareSettings s;
    s.enabled = true;
    s.standard = methods::OrificeStandard::Iso5167_2003;
    s.taps = methods::Taps::Corner;
    s.staticTap = methods::StaticTap::Downstream;
    s.gasKind = Kind::Composition;
    // Fractions in component order; methane through ethane agree with the first test gas (96.5222,
    // 0.2595, 0.5956 and 1.8186 %), and the entries after methane sum to 0.034778, the 3.4778 %
    // the sum cases rely on.
    s.composition = {0.965222, 0.002595, 0.005956, 0.018186, 0.004596,
                     0.000977, 0.001007, 0.000473, 0.000324, 0.000664};
    // Gross values are set although the kind is Composition, so cases that switch to GROSS 1 or 2
    // find non-default numbers already in those fields.
    s.grossGravity = 0.6;
    s.grossHeatingValue = 1036.7;
    s.grossNitrogen = 0.013465;
    s.grossCarbonDioxide = 0.00985;
    // A stored pressure counts as typed; atmosphericPressureFollowsTheElevation resets it to get
    // the elevation-derived value instead.
    s.atmosphericPressurePsia = 13.0001;
    s.boreMaterial = QStringLiteral("monel");
    s.pipeMaterial = QStringLiteral("stainless");
    s.base = CompareSettings::Base::Metric;
    return s;
}

// Looks a widget up by type and object name; qFatal ends the run at once, so a renamed widget
// fails loudly instead of as a null dereference.
template <class T> T *get(QWidget &dialog, const char *name)
{
    T *w = dialog.findChild<T *>(QString::fromLatin1(name));
    if (!w)
        qFatal("no %s", name);
    return w;
}

// Types text over a line edit's content as a user would (textEdited fires).
void type(QWidget &dialog, const char *name, const QString &text)
{
    // Select-all plus Backspace clears the field through the keyboard, so even an empty text, as
    // in "heating value missing", reaches the dialog as an edit.
    auto *edit = get<QLineEdit>(dialog, name);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

void setCell(QWidget &dialog, Component c, const QString &text)
{
    // Writes the cell text straight onto the table item in column 0 of the row idx gives, with no
    // keyboard input.
    get<QTableWidget>(dialog, "tblComposition")->item(int(idx(c)), 0)->setText(text);
}

QString cell(QWidget &dialog, Component c)
{
    return get<QTableWidget>(dialog, "tblComposition")->item(int(idx(c)), 0)->text();
}

void pick(QWidget &dialog, const char *name, const QString &text)
{
    auto *box = get<QComboBox>(dialog, name);
    // MatchStartsWith lets a case give only the start of an entry, such as "AGA-3" or "Carbon";
    // findText returns the first match.
    const int i = box->findText(text, Qt::MatchStartsWith);
    if (i < 0)
        qFatal("%s has no %s", name, qPrintable(text));
    box->setCurrentIndex(i);
}

void check(QWidget &dialog, const char *name)
{
    // Checking a radio button here is what selects a gas kind, static tap or base in the cases
    // below.
    get<QRadioButton>(dialog, name)->setChecked(true);
}

QColor sumTint(QWidget &dialog)
{
    // The sum label's tint is its Window palette colour, compared against the default palette,
    // FindingsView::WarningTint or FindingsView::ErrorTint.
    return get<QLabel>(dialog, "lblSum")->palette().color(QPalette::Window);
}

using Edit = std::function<void(QWidget &)>;

} // namespace

// Each private slot is one test; a slot with a _data twin runs once for each row added there.
class TestGasMeterDialog : public QObject
{
    Q_OBJECT

private slots:
    // Every case starts in US English so text like "96.5222" parses with a decimal point; cleanup
    // restores it after the German cases.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void cleanup() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // What the fields are set to comes back from OK as settings; a visit that changes nothing
    // gives back the very settings it was opened with.
    void settingsComeBackAsEdited_data()
    {
        // Each row pairs an edit with the settings OK should return after it, starting from
        // stored().
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<CompareSettings>("expected");

        QTest::newRow("left alone") << Edit([](QWidget &) {}) << stored();

        // s is reset to stored() before each row, so each expectation differs from the baseline
        // only in what its edit touches.
        CompareSettings s = stored();
        s.standard = methods::OrificeStandard::Aga3_1992;
        s.taps = methods::Taps::Flange;
        // Picking AGA-3 alone must also move the taps to Flange, the only taps it offers.
        QTest::newRow("AGA-3 takes flange taps")
            << Edit([](QWidget &d) { pick(d, "cboStandard", "AGA-3"); }) << s;

        s = stored();
        s.taps = methods::Taps::DAndDOver2;
        s.staticTap = methods::StaticTap::Upstream;
        s.boreMaterial = QStringLiteral("carbon_steel");
        s.pipeMaterial = QStringLiteral("monel");
        s.base = CompareSettings::Base::Contract;
        QTest::newRow("taps, static tap, materials, base") << Edit([](QWidget &d) {
            pick(d, "cboTaps", "D and D/2");
            check(d, "optStaticUpstream");
            pick(d, "cboBoreMaterial", "Carbon");
            pick(d, "cboPipeMaterial", "Monel");
            check(d, "optBaseContract");
        }) << s;

        s = stored();
        // Heating value 1021.5 and CO2 1.2 % must come back as 1021.5 and the fraction 0.012.
        s.gasKind = Kind::Gross1;
        s.grossHeatingValue = 1021.5;
        s.grossCarbonDioxide = 0.012;
        QTest::newRow("GROSS 1") << Edit([](QWidget &d) {
            check(d, "optGross1");
            type(d, "txtHeatingValue", "1021.5");
            type(d, "txtCarbonDioxide", "1.2");
        }) << s;

        s = stored();
        s.gasKind = Kind::Gross2;
        s.grossNitrogen = 0.05;
        s.grossCarbonDioxide = 0.02;
        // A field GROSS 2 does not use may hold anything.
        QTest::newRow("GROSS 2") << Edit([](QWidget &d) {
            check(d, "optGross2");
            type(d, "txtNitrogen", "5");
            type(d, "txtCarbonDioxide", "2");
            // "lots" is not a number, yet OK must pass and keep the stored 1036.7, because GROSS 2
            // does not use the heating value.
            type(d, "txtHeatingValue", "lots");
        }) << s;

        s = stored();
        // Typing 90 and 8.3408 % must give 0.9 and 0.083408 within the 1e-15 the body allows.
        s.composition[idx(Component::Methane)] = 0.9;
        s.composition[idx(Component::Ethane)] = 0.083408;
        QTest::newRow("typed mole percents") << Edit([](QWidget &d) {
            setCell(d, Component::Methane, "90");
            setCell(d, Component::Ethane, "8.3408");
        }) << s;

        s = stored();
        s.atmosphericPressurePsia = 12.5;
        QTest::newRow("typed atmospheric pressure")
            << Edit([](QWidget &d) { type(d, "txtAtmosphericPressure", "12.5"); }) << s;

        s = stored();
        // The button drops the typed pressure; an empty optional stands for taking it from the
        // elevation.
        s.atmosphericPressurePsia.reset();
        QTest::newRow("atmospheric pressure from elevation")
            << Edit([](QWidget &d) { get<QPushButton>(d, "cmdAtmosphericFromElevation")->click(); })
            << s;
    }
    void settingsComeBackAsEdited()
    {
        QFETCH(Edit, edit);
        QFETCH(CompareSettings, expected);
        FakeDialogs dialogs;
        // A fresh dialog for each row, opened on stored() and a window at 5000 ft.
        GasMeterDialog dialog(dialogs, stored(), window());
        edit(dialog);
        dialog.accept();
        // An unexpected refusal would appear as a message, and its text becomes the failure note.
        QVERIFY2(dialogs.messages.isEmpty(), qPrintable(dialogs.messages.value(0).text));
        QCOMPARE(dialog.result(), QDialog::Accepted);
        const CompareSettings got = dialog.settings();
        // Percent text turned back into fractions can differ in the last bits, so compositions are
        // checked entry by entry within 1e-15 first.
        for (std::size_t i = 0; i < methods::kComponentCount; ++i)
            QVERIFY2(std::abs(got.composition[i] - expected.composition[i]) < 1e-15,
                     qPrintable(QString::number(i)));
        // The composition is then copied from expected so that every other field can be compared
        // exactly with the settings' operator==.
        CompareSettings same = got;
        same.composition = expected.composition;
        // Everything else exactly.
        QVERIFY(same.grossHeatingValue == expected.grossHeatingValue);
        QCOMPARE(same, expected);
        // A dialog left untouched must return the composition bit for bit too.
        if (QTest::currentDataTag() == QLatin1String("left alone"))
            QVERIFY(got == expected);

        // What the dialog gives, the settings file reads back as written (it keeps the gas of
        // the kind in use alone).
        const QList<std::pair<QString, QString>> keys = compareKeys(got);
        QStringList problems;
        // compareFromKeys reads through a lookup callable; this one searches the written pairs,
        // returns nullopt for a key that is absent, and any trouble lands in problems.
        const CompareSettings reread = compareFromKeys(
            [&keys](const QString &key) -> std::optional<QString> {
                for (const auto &[k, v] : keys)
                    if (k == key)
                        return v;
                return std::nullopt;
            },
            &problems);
        QCOMPARE(problems, QStringList());
        // Writing the reread settings must reproduce the same list of pairs, order included, since
        // the QList comparison is ordered.
        QCOMPARE(compareKeys(reread), keys);
        // Only a Composition gas is compared entry by entry, because the file keeps the gas of the
        // kind in use alone.
        if (got.gasKind == CompareSettings::GasKind::Composition)
            QVERIFY(reread.composition == got.composition);
    }

    void aga3OffersFlangeTapsAloneAndKeepsTheIsoChoice()
    {
        FakeDialogs dialogs;
        GasMeterDialog dialog(dialogs, stored(), window());
        auto *taps = get<QComboBox>(dialog, "cboTaps");
        // The taps box starts enabled under ISO; AGA-3 forces Flange and disables it, and
        // returning to ISO restores Corner, the choice held before.
        QVERIFY(taps->isEnabled());
        pick(dialog, "cboStandard", "AGA-3");
        QCOMPARE(taps->currentText(), QStringLiteral("Flange"));
        QVERIFY(!taps->isEnabled());
        pick(dialog, "cboStandard", "ISO");
        QCOMPARE(taps->currentText(), QStringLiteral("Corner"));
    }

    // A GROSS gas takes its relative density from the window's G, whatever was stored.
    void grossUsesTheWindowsGravity()
    {
        FakeDialogs dialogs;
        CompareSettings s = stored();
        s.gasKind = Kind::Gross2;
        // Stored G 0.7 differs from the window's 0.6 so the case can tell which one the dialog
        // takes.
        s.grossGravity = 0.7;
        GasMeterDialog dialog(dialogs, s, window());
        QCOMPARE(get<QLineEdit>(dialog, "txtGrossGravity")->text(), QStringLiteral("0.6"));
        // The field shows the window's G and cannot be edited.
        QVERIFY(!get<QLineEdit>(dialog, "txtGrossGravity")->isEnabled());
        dialog.accept();
        QCOMPARE(dialog.settings().grossGravity, 0.6);
    }

    void gasKindEnablesItsFields_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("table");
        QTest::addColumn<bool>("heatingValue");
        QTest::addColumn<bool>("nitrogen");
        QTest::addColumn<bool>("carbonDioxide");
        // Expected enabled state of the table and the three gross fields: composition uses the
        // table, GROSS 1 heating value and CO2, GROSS 2 nitrogen and CO2.
        QTest::newRow("composition") << "optComposition" << true << false << false << false;
        QTest::newRow("GROSS 1") << "optGross1" << false << true << false << true;
        QTest::newRow("GROSS 2") << "optGross2" << false << false << true << true;
    }
    void gasKindEnablesItsFields()
    {
        QFETCH(QString, button);
        FakeDialogs dialogs;
        CompareSettings s = stored();
        // The dialog opens on a kind other than the one being checked, so the check really changes
        // the selection: GROSS 2 for optGross1, GROSS 1 otherwise.
        s.gasKind = button == QLatin1String("optGross1") ? Kind::Gross2 : Kind::Gross1;
        GasMeterDialog dialog(dialogs, s, window());
        check(dialog, qPrintable(button));
        QTEST(get<QTableWidget>(dialog, "tblComposition")->isEnabled(), "table");
        QTEST(get<QLineEdit>(dialog, "txtHeatingValue")->isEnabled(), "heatingValue");
        QTEST(get<QLineEdit>(dialog, "txtNitrogen")->isEnabled(), "nitrogen");
        QTEST(get<QLineEdit>(dialog, "txtCarbonDioxide")->isEnabled(), "carbonDioxide");
    }

    // OK refuses what cannot be used and says which field it is; the dialog stays open.
    void okRefusesNamingTheField_data()
    {
        // Each row gives the text the message must contain and the object name of the widget the
        // dialog points at.
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QString>("says");
        QTest::addColumn<QString>("field");
        QTest::newRow("atmospheric not a number")
            << Edit([](QWidget &d) { type(d, "txtAtmosphericPressure", "abc"); })
            << "Atmospheric pressure: \"abc\""
            << "txtAtmosphericPressure";
        // 101.325 is sea-level pressure in kPa, outside the 3 to 20 psia the field accepts.
        QTest::newRow("atmospheric in kPa")
            << Edit([](QWidget &d) { type(d, "txtAtmosphericPressure", "101.325"); })
            << "Atmospheric pressure: \"101.325\" is not a pressure from 3 to 20 psia"
            << "txtAtmosphericPressure";
        QTest::newRow("mole percent not a number")
            << Edit([](QWidget &d) { setCell(d, Component::Ethane, "1,8x"); })
            << "Mole percent of Ethane: \"1,8x\""
            << "tblComposition";
        QTest::newRow("negative mole percent")
            << Edit([](QWidget &d) { setCell(d, Component::Propane, "-1"); })
            << "Mole percent of Propane"
            << "tblComposition";
        // Methane 50 % plus the other 3.4778 % gives 53.4778 %, which the message reports as
        // fractions summing to 0.53.
        QTest::newRow("sum far from 100")
            << Edit([](QWidget &d) { setCell(d, Component::Methane, "50"); })
            << "Gas composition: The mole fractions sum to 0.53"
            << "tblComposition";
        QTest::newRow("heating value missing") << Edit([](QWidget &d) {
            check(d, "optGross1");
            type(d, "txtHeatingValue", "");
        }) << "Heating value: \"\" is not a number greater than 0"
                                               << "txtHeatingValue";
        QTest::newRow("nitrogen over 100") << Edit([](QWidget &d) {
            check(d, "optGross2");
            type(d, "txtNitrogen", "120");
        }) << "N2: \"120\" is not a number from 0 to 100"
                                           << "txtNitrogen";
        // 60 + 40 = 100 % leaves no room for hydrocarbons, and the refusal points at the nitrogen
        // field.
        QTest::newRow("no room for hydrocarbons") << Edit([](QWidget &d) {
            check(d, "optGross2");
            type(d, "txtNitrogen", "60");
            type(d, "txtCarbonDioxide", "40");
        }) << "N2 and CO2: together 100 mol %"
                                                  << "txtNitrogen";
    }
    void okRefusesNamingTheField()
    {
        QFETCH(Edit, edit);
        QFETCH(QString, says);
        FakeDialogs dialogs;
        GasMeterDialog dialog(dialogs, stored(), window());
        edit(dialog);
        QWidget *where = nullptr;
        // edited returns a variant holding the error text as QString when the fields cannot be
        // used, and sets where to the widget at fault.
        QVERIFY(std::holds_alternative<QString>(dialog.edited(&where)));
        QVERIFY(where);
        QTEST(where->objectName(), "field");
        // After a refused OK, result() is still Rejected and settings() still equals what the
        // dialog was opened with.
        dialog.accept();
        QCOMPARE(dialog.result(), QDialog::Rejected);
        QCOMPARE(dialog.settings(), stored());
        // Exactly one message: the refusal.
        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY2(dialogs.messages[0].text.contains(says), qPrintable(dialogs.messages[0].text));
        // The difference table says the same instead of showing numbers.
        QVERIFY(get<QLabel>(dialog, "lblDifferenceNote")->text().contains(says));
    }

    // Marked as the methods will take the gas: within their tolerance as given, a little off
    // normalised (warning), further off refused (error).
    void theSumIsMarkedAsTheMethodsTakeIt_data()
    {
        QTest::addColumn<QString>("methane");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QColor>("tint");
        // No tint means the default palette's Window colour.
        const QColor none = QPalette().color(QPalette::Window);
        // The other components of the stored gas sum to 3.4778 %.
        QTest::newRow("exact") << "96.5222"
                               << "Sum: 100.0000 %" << none;
        // 96.52225 makes the sum 100.00005 %, a fraction 5e-7 from 1, within 1e-6 and so untinted
        // although shown as 100.0001.
        QTest::newRow("within 1e-6 of 1") << "96.52225"
                                          << "Sum: 100.0001 %" << none;
        // 96.5224 puts the fraction 2e-6 from 1, outside that tolerance, so it gets the warning
        // tint.
        QTest::newRow("just beyond") << "96.5224"
                                     << "Sum: 100.0002 %" << FindingsView::WarningTint;
        // 99.5 % is 0.5 % short and still only warned, while 93.4778 % below is refused; the
        // boundary lies between the two.
        QTest::newRow("normalisable") << "96.0222"
                                      << "Sum: 99.5000 %" << FindingsView::WarningTint;
        QTest::newRow("refused") << "90"
                                 << "Sum: 93.4778 %" << FindingsView::ErrorTint;
        // Text that is not a number shows a dash instead of a sum, with the error tint.
        QTest::newRow("not a number") << "x"
                                      << "Sum: —" << FindingsView::ErrorTint;
    }
    void theSumIsMarkedAsTheMethodsTakeIt()
    {
        QFETCH(QString, methane);
        FakeDialogs dialogs;
        GasMeterDialog dialog(dialogs, stored(), window());
        setCell(dialog, Component::Methane, methane);
        QTEST(get<QLabel>(dialog, "lblSum")->text(), "shown");
        QTEST(sumTint(dialog), "tint");
    }

    void normaliseScalesToOneHundred()
    {
        FakeDialogs dialogs;
        GasMeterDialog dialog(dialogs, stored(), window());
        setCell(dialog, Component::Methane, "91.5222"); // sum 95
        // Normalise divides each fraction by the sum, 0.95 here, so methane becomes 0.915222 /
        // 0.95 and ethane 0.018186 / 0.95.
        get<QPushButton>(dialog, "cmdNormalise")->click();
        QCOMPARE(get<QLabel>(dialog, "lblSum")->text(), QStringLiteral("Sum: 100.0000 %"));
        QCOMPARE(sumTint(dialog), QPalette().color(QPalette::Window));
        dialog.accept();
        const methods::Composition &x = dialog.settings().composition;
        QVERIFY(std::abs(x[idx(Component::Methane)] - 0.915222 / 0.95) < 1e-15);
        QVERIFY(std::abs(x[idx(Component::Ethane)] - 0.018186 / 0.95) < 1e-15);
        double sum = 0;
        for (double v : x)
            sum += v;
        // The whole composition sums to 1 within 1e-14, looser than the per-entry 1e-15 because
        // the rounding of several entries adds up.
        QVERIFY(std::abs(sum - 1) < 1e-14);
    }

    void normaliseRefusesWhatItCannotScale_data()
    {
        QTest::addColumn<QString>("methane");
        QTest::addColumn<QString>("says");
        QTest::newRow("not a number") << "abc"
                                      << "Mole percent of Methane: \"abc\"";
        QTest::newRow("all zero") << "0"
                                  << "every mole percent is 0";
    }
    void normaliseRefusesWhatItCannotScale()
    {
        QFETCH(QString, methane);
        QFETCH(QString, says);
        FakeDialogs dialogs;
        CompareSettings s = stored();
        // For the all-zero row the stored gas is emptied too, so setting methane to 0 leaves every
        // entry 0 and there is nothing to scale.
        if (methane == QLatin1String("0"))
            s.composition = {};
        GasMeterDialog dialog(dialogs, s, window());
        setCell(dialog, Component::Methane, methane);
        get<QPushButton>(dialog, "cmdNormalise")->click();
        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY2(dialogs.messages[0].text.contains(says), qPrintable(dialogs.messages[0].text));
        // A refused normalise leaves the typed cell as it was.
        QCOMPARE(cell(dialog, Component::Methane), methane);
    }

    // The published AGA-8 test gases (AGA Report No. 8, mole percent).
    void theTestGasesAreThePublishedOnes()
    {
        const QList<TestGas> &gases = testGases();
        // Five gases, each checked below to sum to 100 % within 1e-9.
        QCOMPARE(gases.size(), 5);
        QStringList names;
        for (const TestGas &g : gases) {
            names << g.name;
            double sum = 0;
            for (double p : g.percent)
                sum += p;
            QVERIFY2(std::abs(sum - 100) < 1e-9, qPrintable(g.name));
        }
        QCOMPARE(names, QStringList({"GulfCoast", "Amarillo", "Ekofisk", "HighN2", "HighCO2N2"}));
        // Spot checks of single published percents in three of the gases.
        QCOMPARE(gases[0].percent[idx(Component::Methane)], 96.5222);
        QCOMPARE(gases[2].percent[idx(Component::Ethane)], 8.4919);
        QCOMPARE(gases[4].percent[idx(Component::CarbonDioxide)], 7.585);
    }

    void aTestGasFillsTheTable()
    {
        FakeDialogs dialogs;
        CompareSettings s = stored();
        // Opening as GROSS 1 shows that picking a test gas switches the kind to Composition.
        s.gasKind = Kind::Gross1;
        GasMeterDialog dialog(dialogs, s, window());
        auto *box = get<QComboBox>(dialog, "cboTestGas");
        const int amarillo = box->findText(QStringLiteral("Amarillo"));
        // Index 0 is not a test gas, so Amarillo must lie above it; after an edit the box returns
        // to 0.
        QVERIFY(amarillo > 0);
        box->setCurrentIndex(amarillo);
        // setCurrentIndex does not emit activated, which Qt emits only on a user's choice, so the
        // case emits it to act as the user.
        emit box->activated(amarillo);
        QVERIFY(get<QRadioButton>(dialog, "optComposition")->isChecked());
        QCOMPARE(cell(dialog, Component::Methane), QStringLiteral("90.6724"));
        QCOMPARE(cell(dialog, Component::NHexane), QStringLiteral("0.0393"));
        QCOMPARE(cell(dialog, Component::Water), QStringLiteral("0"));
        QCOMPARE(get<QLabel>(dialog, "lblSum")->text(), QStringLiteral("Sum: 100.0000 %"));
        QCOMPARE(box->currentText(), QStringLiteral("Amarillo"));
        // Once edited it is no longer the test gas.
        setCell(dialog, Component::Water, "0.0");
        QCOMPARE(box->currentIndex(), 0);
        dialog.accept();
        QCOMPARE(dialog.settings().gasKind, Kind::Composition);
        // Nitrogen 3.1284 % comes back as the fraction 3.1284 / 100.
        QCOMPARE(dialog.settings().composition[idx(Component::Nitrogen)], 3.1284 / 100);
    }

    // Pasted analyses as labs and spreadsheets write them; which lines were not understood.
    void pastingFillsTheTable_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QList<double>>("percent"); // methane, N2, CO2, ethane, i-C4, n-C6, H2S
        QTest::addColumn<QStringList>("notUnderstood");

        // Expected percents in the order of the column comment; GulfCoast holds no H2S.
        const QList<double> gulf{96.5222, 0.2595, 0.5956, 1.8186, 0.0977, 0.0664, 0};
        QString column;
        // All percents of the first test gas, one per line, the way a spreadsheet column is
        // copied.
        for (double p : testGases()[0].percent)
            column += QString::number(p) + QLatin1Char('\n');
        QTest::newRow("column of 21") << column << "en" << gulf << QStringList();
        QTest::newRow("row of 21, tabs")
            << QString(column).replace(QLatin1Char('\n'), QLatin1Char('\t')) << "en" << gulf
            << QStringList();
        QString fractions;
        for (double p : testGases()[0].percent)
            fractions += QString::number(p / 100, 'g', 17) + QStringLiteral("\r\n");
        QTest::newRow("column of fractions") << fractions << "en" << gulf << QStringList();

        // Only the header and the heating-value line are reported; the Total line is passed over
        // without being listed, and Hexanes counts as n-hexane.
        QTest::newRow("analysis with tabs")
            << "Component\tMol %\tGPM\n"
               "Methane\t90.6724\t\n"
               "Nitrogen\t3.1284\n"
               "CO2\t0.4676\n"
               "C2\t4.5279\t1.21\n"
               "C3\t0.828\n"
               "i-C4\t0.1037\n"
               "nC4\t0.1563\n"
               "iC5\t0.0321\n"
               "n-Pentane\t0.0443\n"
               "Hexanes\t0.0393\n"
               "H2S\t0\n"
               "Water\t0\n"
               "Total\t100.0000\n"
               "BTU/scf\t1036.1\n"
            << "en" << QList<double>{90.6724, 3.1284, 0.4676, 4.5279, 0.1037, 0.0393, 0}
            << QStringList{"\"Component\tMol %\tGPM\" (no number)",
                           "\"BTU/scf\t1036.1\" (not a component name)"};
        // Names with bracketed formulas and padding; the second Methane line is reported and the
        // first value kept.
        QTest::newRow("analysis with blanks and brackets")
            << "Methane (C1)      96.5222\n"
               "Nitrogen (N2)     0.2595\n"
               "Carbon Dioxide    0.5956\n"
               "Ethane            1.8186\n"
               "Iso-Butane        0.0977\n"
               "n-Hexane          0.0664\n"
               "Hydrogen Sulphide 0.0002\n"
               "Methane           0.1\n"
            << "en" << QList<double>{96.5222, 0.2595, 0.5956, 1.8186, 0.0977, 0.0664, 0.0002}
            << QStringList{"\"Methane           0.1\" (Methane given twice)"};
        // Components not given are 0, and a text summing to 1 is still read as percent rather than
        // as fractions.
        QTest::newRow("a few components in percent")
            << "N2\t0.5\nCO2\t0.5\n"
            << "en" << QList<double>{0, 0.5, 0.5, 0, 0, 0, 0} << QStringList();
        // Decimal commas read under the German locale the body sets; "Methan" is not a recognised
        // name.
        QTest::newRow("decimal commas")
            << "Methan\t1\nC1\t96,5222\nN2\t0,2595\nCO2\t0,5956\nC2\t1,8186\niC4\t0,0977\n"
               "C6\t0,0664\n"
            << "de" << QList<double>{96.5222, 0.2595, 0.5956, 1.8186, 0.0977, 0.0664, 0}
            << QStringList{"\"Methan\t1\" (not a component name)"};
    }
    void pastingFillsTheTable()
    {
        QFETCH(QString, text);
        QFETCH(QString, locale);
        QFETCH(QList<double>, percent);
        QFETCH(QStringList, notUnderstood);
        // The German locale lasts until cleanup resets it.
        if (locale == QLatin1String("de"))
            QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const PastedGas pasted = readPastedGas(text);
        // pasted.percent is empty when nothing could be read, and note then says why.
        QVERIFY2(pasted.percent, qPrintable(pasted.note));
        QCOMPARE(pasted.notUnderstood.join(" | "), notUnderstood.join(" | "));
        const Component shown[] = {
            Component::Methane,   Component::Nitrogen, Component::CarbonDioxide,  Component::Ethane,
            Component::Isobutane, Component::NHexane,  Component::HydrogenSulfide};
        // Seven components are checked, each within 1e-12.
        for (std::size_t i = 0; i < std::size(shown); ++i)
            QVERIFY2(std::abs((*pasted.percent)[idx(shown[i])] - percent[qsizetype(i)]) < 1e-12,
                     qPrintable(QString::number(i)));

        // Through the dialog: the table is filled and the note lists what was skipped.
        FakeDialogs dialogs;
        CompareSettings s = stored();
        // Opened as GROSS 2 so the paste is seen switching the kind to Composition; Argon, absent
        // from every text, must then show 0.
        s.gasKind = Kind::Gross2;
        GasMeterDialog dialog(dialogs, s, window());
        dialog.pasteGas(text);
        QVERIFY(get<QRadioButton>(dialog, "optComposition")->isChecked());
        QCOMPARE(NumberText::parse(cell(dialog, Component::Ethane)).value_or(-1), percent[3]);
        QCOMPARE(cell(dialog, Component::Argon), QStringLiteral("0"));
        const QString note = get<QLabel>(dialog, "lblPasteNote")->text();
        for (const QString &line : notUnderstood)
            QVERIFY2(note.contains(line), qPrintable(note));
    }

    void pastingWhatIsNoGasLeavesTheTable_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("says");
        // Twenty numbers are refused, while the column of 21 above is accepted.
        QTest::newRow("20 numbers")
            << QString(QStringLiteral("1\n").repeated(20)) << "20 numbers were pasted";
        // Whitespace alone counts as no text.
        QTest::newRow("empty clipboard") << " \n"
                                         << "holds no text";
        QTest::newRow("prose") << "Dear customer,\nyour gas is fine."
                               << "Nothing in the pasted";
        // Twenty-one space-separated numbers, the first one negative.
        QTest::newRow("negative in a column")
            << "-1 " + QStringLiteral("5 ").repeated(20) << "negative";
    }
    void pastingWhatIsNoGasLeavesTheTable()
    {
        QFETCH(QString, text);
        QFETCH(QString, says);
        FakeDialogs dialogs;
        GasMeterDialog dialog(dialogs, stored(), window());
        dialog.pasteGas(text);
        // After any refused paste the table still holds the stored methane and OK returns stored()
        // unchanged.
        QCOMPARE(cell(dialog, Component::Methane), QStringLiteral("96.5222"));
        QVERIFY(get<QLabel>(dialog, "lblPasteNote")->text().contains(says));
        dialog.accept();
        QCOMPARE(dialog.settings(), stored());
    }

    void ctrlVPastesTheClipboard()
    {
        FakeDialogs dialogs;
        GasMeterDialog dialog(dialogs, stored(), window());
        // The window must be shown, exposed and active for the key clicks to arrive with focus.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.activateWindow();
        auto *table = get<QTableWidget>(dialog, "tblComposition");
        table->setFocus();
        // Ctrl+V on the table reads the clipboard as a pasted gas and replaces the whole
        // composition, so ethane drops to 0.
        QApplication::clipboard()->setText(QStringLiteral("C1\t80\nN2\t20\n"));
        QTest::keyClick(table, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(cell(dialog, Component::Methane), QStringLiteral("80"));
        QCOMPARE(cell(dialog, Component::Ethane), QStringLiteral("0"));
        // In a text field Ctrl+V pastes into the field alone.
        auto *hv = get<QLineEdit>(dialog, "txtHeatingValue");
        // GROSS 1 enables the heating value field, which has to be enabled to take focus and
        // keyboard input.
        check(dialog, "optGross1");
        hv->clear();
        hv->setFocus();
        QApplication::clipboard()->setText(QStringLiteral("1000"));
        QTest::keyClick(hv, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(hv->text(), QStringLiteral("1000"));
        // The table still shows 80, so the shortcut pasted into the field and not into the table.
        QCOMPARE(cell(dialog, Component::Methane), QStringLiteral("80"));
    }

    void analysisNamesAreUnderstood_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("component"); // -1: none
        // Neo-Pentane, C6+ and C4 map to -1: the reader gives them no single component.
        const struct
        {
            const char *name;
            int component;
        } rows[] = {
            {"Methane", int(Component::Methane)},
            {"C1", int(Component::Methane)},
            {"N2", int(Component::Nitrogen)},
            {"carbon_dioxide", int(Component::CarbonDioxide)},
            {"i-C4", int(Component::Isobutane)},
            {"iso-Butane", int(Component::Isobutane)},
            {"n-Butane", int(Component::NButane)},
            {"nC5", int(Component::NPentane)},
            {"Neo-Pentane", -1},
            {"C6+", -1},
            {"H2S", int(Component::HydrogenSulfide)},
            {"Water", int(Component::Water)},
            {"H2O", int(Component::Water)},
            {"CO", int(Component::CarbonMonoxide)},
            {"He", int(Component::Helium)},
            {"Oxygen (O2)", int(Component::Oxygen)},
            {"C4", -1},
        };
        for (const auto &r : rows)
            QTest::newRow(r.name) << QString::fromLatin1(r.name) << r.component;
    }
    void analysisNamesAreUnderstood()
    {
        QFETCH(QString, name);
        QFETCH(int, component);
        const std::optional<Component> c = componentFromAnalysisName(name);
        // A name with no component must give an empty optional, compared here as -1.
        QCOMPARE(c ? int(*c) : -1, component);
    }

    // The standard atmosphere (US 1976): 101.325 kPa at sea level, 84.31 kPa at 1524 m,
    // 69.68 kPa at 3048 m.
    void atmosphericPressureFollowsTheElevation_data()
    {
        QTest::addColumn<double>("feet");
        QTest::addColumn<double>("psia");
        QTest::newRow("sea level") << 0.0 << 14.696;
        // 5000 ft and 10000 ft are 1524 m and 3048 m; dividing by 6.894757 kPa per psi turns the
        // kPa into psia.
        QTest::newRow("5000 ft") << 5000.0 << 84.31 / 6.894757;
        QTest::newRow("10000 ft") << 10000.0 << 69.68 / 6.894757;
    }
    void atmosphericPressureFollowsTheElevation()
    {
        QFETCH(double, feet);
        QFETCH(double, psia);
        FakeDialogs dialogs;
        CompareSettings s = stored();
        // With no stored pressure the dialog derives it from the window's elevation.
        s.atmosphericPressurePsia.reset();
        GasMeterDialog dialog(dialogs, s, window(feet));
        auto *field = get<QLineEdit>(dialog, "txtAtmosphericPressure");
        // The derived value lies within 0.002 psia of the standard atmosphere.
        QVERIFY(std::abs(NumberText::parse(field->text()).value_or(0) - psia) < 0.002);
        QVERIFY(get<QLabel>(dialog, "lblAtmosphericSource")->text().startsWith("from elevation"));
        // A derived value is drawn in a text colour other than the default, and the button that
        // derives it is disabled while the value is already derived.
        const QColor grey = field->palette().color(QPalette::Text);
        QVERIFY(grey != QPalette().color(QPalette::Text));
        QVERIFY(!get<QPushButton>(dialog, "cmdAtmosphericFromElevation")->isEnabled());

        // Typing makes the value typed again: default colour and source label "typed".
        type(dialog, "txtAtmosphericPressure", "12");
        QCOMPARE(field->palette().color(QPalette::Text), QPalette().color(QPalette::Text));
        QCOMPARE(get<QLabel>(dialog, "lblAtmosphericSource")->text(), QStringLiteral("typed"));
        // Clicking derives the value again and greys it once more.
        get<QPushButton>(dialog, "cmdAtmosphericFromElevation")->click();
        QVERIFY(std::abs(NumberText::parse(field->text()).value_or(0) - psia) < 0.002);
        QCOMPARE(field->palette().color(QPalette::Text), grey);
        dialog.accept();
        // An elevation-derived pressure is stored as an empty optional, not as the number shown.
        QVERIFY(!dialog.settings().atmosphericPressurePsia);
    }

    // The window's meter, as the dialog shows it beside the settings.
    void theWindowsMeterIsShown()
    {
        FakeDialogs dialogs;
        GasMeterDialog dialog(dialogs, stored(), window());
        // Bore and meter appear exactly as the window's inputs give them.
        QCOMPARE(get<QLineEdit>(dialog, "txtBore")->text(), QStringLiteral("1.5"));
        QCOMPARE(get<QLineEdit>(dialog, "txtMeter")->text(), QStringLiteral("4.026"));
        // 50 inWC (water at 39.2 degF) is 50 x 27.707 / 27.67991 inches of water at 60 degF.
        QVERIFY2(get<QLabel>(dialog, "lblDifferential")->text().contains("= 50.0489 inH"),
                 qPrintable(get<QLabel>(dialog, "lblDifferential")->text()));
        // These three are what the dialog shows for this window and stored(); the case pins them
        // as text.
        QCOMPARE(get<QLineEdit>(dialog, "txtIsentropicExponent")->text(), QStringLiteral("1.3"));
        QCOMPARE(get<QLineEdit>(dialog, "txtViscosity")->text(), QStringLiteral("0.010268"));
        QCOMPARE(get<QLineEdit>(dialog, "txtReferenceTemperature")->text(), QStringLiteral("68"));
    }

    // The walk from the factor method's flow to today's follows every edit, and its shares as
    // shown add up to the total.
    void theDifferenceFollowsTheEdits()
    {
        FakeDialogs dialogs;
        GasMeterDialog dialog(dialogs, stored(), window());
        auto *table = get<QTableWidget>(dialog, "tblDifference");
        // The edits build on one dialog; the first changes nothing and gives the starting walk.
        const Edit edits[] = {
            [](QWidget &) {},
            [](QWidget &d) { pick(d, "cboStandard", "AGA-3"); },
            [](QWidget &d) { check(d, "optBaseContract"); },
            [](QWidget &d) { type(d, "txtAtmosphericPressure", "12.5"); },
            [](QWidget &d) { setCell(d, Component::Ethane, "2.3186"); },
            [](QWidget &d) {
                check(d, "optGross2");
                type(d, "txtNitrogen", "1");
            },
        };
        QStringList totals;
        for (const Edit &edit : edits) {
            edit(dialog);
            // Every step here must yield settings, or std::get throws bad_variant_access.
            const auto settings = std::get<CompareSettings>(dialog.edited());
            // The expected walk is computed independently from the same factor calculation at the
            // window's 5000 ft.
            const TodaysFlow today = computeTodaysFlow(window().factor, settings, 5000);
            QVERIFY(!today.steps.isEmpty());
            // One row for each step plus a final total row.
            QCOMPARE(table->rowCount(), today.steps.size() + 1);
            double sum = 0;
            for (int row = 0; row < today.steps.size(); ++row) {
                QCOMPARE(table->item(row, 0)->text(), today.steps[row].name);
                // Column 3 holds each step's share; value() throws if the text does not parse.
                const double share = NumberText::parse(table->item(row, 3)->text()).value();
                QVERIFY(std::abs(share - today.steps[row].share) <= 0.0005);
                sum += share;
            }
            const double total =
                NumberText::parse(table->item(table->rowCount() - 1, 3)->text()).value();
            QVERIFY(std::abs(total - today.differencePercent) <= 0.0005);
            // Each shown number may be off by up to 0.0005, so the gap allowed between the shares'
            // sum and the total grows with the row count: 5 steps give 0.003.
            QVERIFY2(std::abs(sum - total) <= 0.0005 * (today.steps.size() + 1),
                     qPrintable(QString::number(sum - total)));
            totals << table->item(table->rowCount() - 1, 3)->text();
        }
        // Every edit moved the flow.
        QCOMPARE(QSet<QString>(totals.begin(), totals.end()).size(), totals.size());
    }

    // A gas today's method refuses leaves no walk, and says why.
    void aRefusedGasLeavesNoWalk()
    {
        FakeDialogs dialogs;
        GasMeterDialog dialog(dialogs, stored(), window());
        // 40 % methane and 60 % nitrogen sum to 100, so the dialog's own checks pass while today's
        // method refuses the gas.
        dialog.pasteGas(QStringLiteral("C1\t40\nN2\t60\n"));
        QCOMPARE(get<QTableWidget>(dialog, "tblDifference")->rowCount(), 0);
        const QString note = get<QLabel>(dialog, "lblDifferenceNote")->text();
        // The note begins with the fixed sentence and then the method's error.
        QVERIFY2(note.startsWith("No flow of both methods to compare.\nError: "), qPrintable(note));
        // OK still takes it: the settings are sound, the gas is outside the method's range.
        dialog.accept();
        QCOMPARE(dialog.result(), QDialog::Accepted);
    }

    // Before the window's first calculation there is nothing to compare, and the dialog still
    // edits the settings.
    void aWindowWithNoCalculationYet()
    {
        FakeDialogs dialogs;
        // A default GasMeterWindowInputs stands for a window with no calculation yet.
        GasMeterDialog dialog(dialogs, stored(), GasMeterWindowInputs{});
        QCOMPARE(get<QTableWidget>(dialog, "tblDifference")->rowCount(), 0);
        QVERIFY(get<QLabel>(dialog, "lblDifferenceNote")->text().startsWith("No flow"));
        pick(dialog, "cboPipeMaterial", "Carbon");
        dialog.accept();
        // "Carbon" is stored under the key carbon_steel.
        QCOMPARE(dialog.settings().pipeMaterial, QStringLiteral("carbon_steel"));
    }

    // Numbers in the user's locale, both ways.
    void numbersAreInTheUsersLocale()
    {
        // init restores US English after this case.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        FakeDialogs dialogs;
        GasMeterDialog dialog(dialogs, stored(), window());
        // Stored numbers are shown with decimal commas under German, the sum label included.
        QCOMPARE(cell(dialog, Component::Methane), QStringLiteral("96,5222"));
        QCOMPARE(get<QLineEdit>(dialog, "txtAtmosphericPressure")->text(),
                 QStringLiteral("13,0001"));
        QCOMPARE(get<QLabel>(dialog, "lblSum")->text(), QStringLiteral("Sum: 100,0000 %"));
        setCell(dialog, Component::Methane, "96,0222");
        setCell(dialog, Component::Ethane, "2,3186");
        // "12,75" must be read back as 12.75, as the settings check below shows.
        type(dialog, "txtAtmosphericPressure", "12,75");
        dialog.accept();
        QVERIFY2(dialogs.messages.isEmpty(), qPrintable(dialogs.messages.value(0).text));
        QCOMPARE(dialog.settings().atmosphericPressurePsia, 12.75);
        // Ethane typed as 2,3186 % comes back as 0.023186 within 1e-15.
        QVERIFY(std::abs(dialog.settings().composition[idx(Component::Ethane)] - 0.023186) < 1e-15);
    }

    // Scrolling the dialog over a list box does not change the choice.
    void theWheelLeavesAnUnfocusedListBox()
    {
        FakeDialogs dialogs;
        GasMeterDialog dialog(dialogs, stored(), window());
        auto *box = get<QComboBox>(dialog, "cboStandard");
        const int before = box->currentIndex();
        // One notch in each direction, sent straight to the box while it has no focus.
        for (int delta : {-120, 120}) {
            // Position inside the box, no pixel delta, an angle delta of one notch, no buttons or
            // modifiers, no scroll phase, not inverted.
            QWheelEvent wheel(QPointF(5, 5), box->mapToGlobal(QPointF(5, 5)), QPoint(),
                              QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                              false);
            QApplication::sendEvent(box, &wheel);
        }
        QCOMPARE(box->currentIndex(), before);
    }

    // A material another tool wrote stays as it is instead of turning into the first listed.
    void anUnlistedMaterialIsKept()
    {
        FakeDialogs dialogs;
        CompareSettings s = stored();
        // A material that is not among the listed ones.
        s.pipeMaterial = QStringLiteral("hastelloy");
        GasMeterDialog dialog(dialogs, s, window());
        QCOMPARE(get<QComboBox>(dialog, "cboPipeMaterial")->currentText(),
                 QStringLiteral("hastelloy"));
        dialog.accept();
        QCOMPARE(dialog.settings().pipeMaterial, QStringLiteral("hastelloy"));
    }

    // Through the window's door: OK gives the edits, Cancel nothing, and the dialog is modal.
    void editGivesTheSettingsOnOkAndNothingOnCancel()
    {
        FakeDialogs dialogs;
        // onModal acts as the user while the dialog runs modally: edits, then Cancel.
        dialogs.onModal = [](QDialog *d) {
            pick(*d, "cboBoreMaterial", "Carbon");
            check(*d, "optGross2");
            d->reject();
        };
        // Cancel gives nullopt whatever was edited; the parent here is null.
        QCOMPARE(GasMeterDialog::edit(nullptr, dialogs, stored(), window()), std::nullopt);
        // The dialog was run modally exactly once.
        QCOMPARE(dialogs.modals.size(), 1);

        dialogs.onModal = [](QDialog *d) {
            pick(*d, "cboBoreMaterial", "Carbon");
            d->accept();
        };
        CompareSettings expected = stored();
        expected.boreMaterial = QStringLiteral("carbon_steel");
        // OK gives the stored settings with only the edit made.
        QCOMPARE(GasMeterDialog::edit(nullptr, dialogs, stored(), window()), expected);

        // A refused OK followed by Cancel gives nothing either.
        dialogs.onModal = [](QDialog *d) {
            // An unparsable pressure makes OK refuse with a message and leave the dialog open,
            // then Cancel closes it.
            type(*d, "txtAtmosphericPressure", "x");
            d->accept();
            d->reject();
        };
        QCOMPARE(GasMeterDialog::edit(nullptr, dialogs, stored(), window()), std::nullopt);
        // The same dialogs served all three runs, so its one message is this refusal's.
        QCOMPARE(dialogs.messages.size(), 1);
    }
};

// QTEST_MAIN supplies main with an application object, which the clipboard and window cases need.
QTEST_MAIN(TestGasMeterDialog)
#include "test_gas_meter_dialog.moc"
