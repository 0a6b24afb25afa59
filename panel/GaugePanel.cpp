/*
 * Drives a four-dial gauge (temperature, static pressure, differential, flow) together with the
 * window's text fields. Each mouse press on the gauge, or each gauge change, reads the three input
 * dials and the text boxes, runs the factor engine, writes every factor box and sets the flow
 * needle. Dial and text reads go through runStep, so a step that fails does not stop the steps
 * after it. Each result is recorded in calculation_, and compareCalculation pairs that record with
 * compare_ to place today's needle and readout on the flow dial. Per-dial context menus, built
 * once, switch units, set scale ends and take typed needle values through dialogs_.
 */
#include "GaugePanel.h"

#include "AGauge.h"
#include "Dialogs.h"
#include "DialUnits.h"
#include "GaugePainter.h"
#include "NumberText.h"
#include "Steps.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QLineEdit>
#include <QMenu>

#include <algorithm>
#include <cmath>

using DialUnits::Diff;
using DialUnits::Flow;
using DialUnits::Temp;
using DialUnits::US;

// Points the caption, needle and scale at one dial. Each step runs on its own, so a failure in one
// does not skip the others, and the result is true only when all three succeeded.
bool selectSlot(AGauge &gauge, int slot)
{
    const bool caption = runStep([&] { require(gauge.setCaptionIndex(slot)); });
    const bool needle = runStep([&] { require(gauge.setNeedleIndex(slot)); });
    const bool scale = runStep([&] { require(gauge.setScaleIndex(slot)); });
    return caption && needle && scale;
}

// The panel is a child of owner and is deleted with it. The menus exist before any mouse signal
// can ask for one.
GaugePanel::GaugePanel(QWidget *owner, AGauge *gauge, const PanelFields &fields, Dialogs &dialogs)
    : QObject(owner), owner_(owner), gauge_(gauge), fields_(fields), dialogs_(dialogs)
{
    buildMenus(owner);
    connect(gauge_, &AGauge::GaugeMouse, this, &GaugePanel::AGauge_GaugeMouse);
    connect(gauge_, &AGauge::GaugeChange, this, &GaugePanel::AGauge_GaugeChange);
    // The menu key and Shift+F10 open the focused dial's menu at that dial.
    connect(gauge_, &AGauge::contextMenuRequested, this,
            [this](int slot, QPointF pos) { popup(slot, gauge_->mapToGlobal(pos.toPoint())); });
}

// Gives the widget the user edits for an input; any input not listed here has no widget and gives
// nullptr.
QWidget *PanelFields::inputField(FlowInput input) const
{
    switch (input) {
    case FlowInput::Plate:
        return ComboPlate;
    case FlowInput::Meter:
        return ComboMeter;
    case FlowInput::SpecGravity:
        return txtSpGr;
    case FlowInput::Tb:
        return txtTb;
    case FlowInput::Pb:
        return txtPb;
    case FlowInput::Lat:
        return txtLat;
    case FlowInput::Elev:
        return txtElev;
    default:
        return nullptr;
    }
}

// Every FlowFactor is listed, so the switch needs no default; the nullptr after it is reached only
// for a value outside the enumerators.
QLineEdit *PanelFields::factorBox(FlowFactor factor) const
{
    switch (factor) {
    case FlowFactor::Fr:
        return txtFr;
    case FlowFactor::Y:
        return txty;
    case FlowFactor::Z:
        return txtZ;
    case FlowFactor::Fl:
        return txtFl;
    case FlowFactor::Fa:
        return txtFa;
    case FlowFactor::FTb:
        return txtFTb;
    case FlowFactor::FTf:
        return txtFTf;
    case FlowFactor::FPb:
        return txtFPb;
    case FlowFactor::Fb:
        return txtFb;
    case FlowFactor::Fg:
        return txtFg;
    case FlowFactor::All:
        return txtAll;
    case FlowFactor::CPrime:
        return txtBase;
    }
    return nullptr;
}

PanelReading GaugePanel::readInputs()
{
    AGauge &g = *gauge_;
    const PanelFields &f = fields_;
    // Starts from the last inputs, pressures and factor-box Y and Z. A dial or text that fails
    // before its assignment therefore leaves its previous value in the reading rather than a zero.
    PanelReading r{
        inputs_, staticPressure_, difference_, engine_.LastFactors.Y, engine_.LastFactors.Z, {},
        {}};
    FlowInputs &in = r.inputs;
    // The selected slot's caption, needle and readout decimals, as the calculation saw them.
    const auto gaugeReading = [&] {
        return GaugeReading{g.caption(), g.needleValue(), g.valueDecimals()};
    };

    // Each dial is selected before it is read, because caption(), needleValue() and
    // valueDecimals() report the selected slot.
    runStep([&] {
        require(g.setCaptionIndex(Temp));
        require(g.setNeedleIndex(Temp));
    });
    runStep([&] {
        // The needle is in the unit its caption names; toEngine converts it for the engine, and a
        // non-finite result is refused.
        in.Temp = requireFinite(DialUnits::of(Temp, g.caption()).toEngine(g.needleValue()));
    });
    runStep([&] { require(g.setValueDecimals(DialUnits::of(Temp, g.caption()).decimals)); });
    r.gauges[Temp] = gaugeReading();

    // Static pressure keeps the decimals the dial already has, unlike temperature and
    // differential, whose decimals are set from their unit.
    runStep([&] {
        require(g.setCaptionIndex(US));
        require(g.setNeedleIndex(US));
    });
    runStep([&] {
        r.staticPressure = requireFinite(DialUnits::of(US, g.caption()).toEngine(g.needleValue()));
    });
    in.Pressure = r.staticPressure;
    r.gauges[US] = gaugeReading();

    runStep([&] {
        require(g.setCaptionIndex(Diff));
        require(g.setNeedleIndex(Diff));
    });
    runStep([&] {
        const DialUnits::Unit &unit = DialUnits::of(Diff, g.caption());
        r.difference = requireFinite(unit.toEngine(g.needleValue()));
        require(g.setValueDecimals(unit.decimals));
    });
    in.Difference = r.difference;
    r.gauges[Diff] = gaugeReading();

    // Indexes here are the indexes of r.texts, and the split at 5 below relies on this order.
    const struct
    {
        FlowInput input;
        QString text;
    } texts[] = {
        {FlowInput::Meter, f.ComboMeter->currentText()},
        {FlowInput::Plate, f.ComboPlate->currentText()},
        {FlowInput::SpecGravity, f.txtSpGr->text()},
        {FlowInput::Tb, f.txtTb->text()},
        {FlowInput::Pb, f.txtPb->text()},
        {FlowInput::Lat, f.txtLat->text()},
        {FlowInput::Elev, f.txtElev->text()},
    };
    // Records each text together with whether it parsed; on failure the field in r.inputs keeps
    // its starting value.
    const auto readText = [&](int i) {
        double &target = in.*flowInputField(texts[i].input).value;
        r.texts[i] = {texts[i].input, texts[i].text,
                      runStep([&] { target = requireNumber(texts[i].text); })};
    };
    // In the order of the calculation: the factor boxes' Y and Z between Pb and Lat.
    for (int i = 0; i < 5; ++i)
        readText(i);
    // Y and Z are the values now shown in the factor boxes, whether written by the last
    // calculation or typed over; Recalculate hands them to the engine as its last factors.
    runStep([&] { r.keptY = requireNumber(f.txty->text()); });
    runStep([&] { r.keptZ = requireNumber(f.txtZ->text()); });
    for (int i = 5; i < 7; ++i)
        readText(i);
    return r;
}

// Stores the reading before computing, so the members hold what this calculation used even where a
// step failed. Returns the flow in the flow dial's current unit.
double GaugePanel::Recalculate()
{
    AGauge &g = *gauge_;
    const PanelFields &f = fields_;
    const PanelReading reading = readInputs();
    inputs_ = reading.inputs;
    staticPressure_ = reading.staticPressure;
    difference_ = reading.difference;
    engine_.LastFactors.Y = reading.keptY;
    engine_.LastFactors.Z = reading.keptZ;

    factors_ = engine_.ComputeFactors(inputs_);

    const std::pair<QLineEdit *, double> outputs[] = {
        {f.txtBase, factors_.CPrime}, {f.txtFTb, factors_.FTb}, {f.txtFTf, factors_.FTf},
        {f.txtFPb, factors_.FPb},     {f.txtFb, factors_.Fb},   {f.txtFg, factors_.Fg},
        {f.txtFa, factors_.Fa},       {f.txtFl, factors_.Fl},   {f.txtFr, factors_.Fr},
        {f.txty, factors_.Y},         {f.txtZ, factors_.Z},     {f.txtAll, factors_.All},
    };
    for (const auto &[box, value] : outputs)
        box->setText(NumberText::factor(value));

    // Flow in Mcfd from static pressure, differential and C'; the dial then shows it in its own
    // unit.
    const double flowMcfd = FlowEngine::FlowRate(staticPressure_, difference_, factors_.CPrime);
    // In the flow dial's first unit until its caption is read.
    flow_ = DialUnits::of(Flow, QString()).fromEngine(flowMcfd);
    runStep([&] {
        require(g.setCaptionIndex(Flow));
        require(g.setNeedleIndex(Flow));
    });
    // If the caption cannot be used or the conversion is not finite, flow_ keeps the first-unit
    // value set above.
    runStep([&] {
        const DialUnits::Unit &unit = DialUnits::of(Flow, g.caption());
        require(g.setValueDecimals(unit.decimals));
        flow_ = requireFinite(unit.fromEngine(flowMcfd));
    });

    Calculation &c = calculation_;
    // A valid time marks that a calculation exists; compareCalculation checks it.
    c.when = QDateTime::currentDateTime();
    std::copy(reading.gauges.begin(), reading.gauges.end(), c.gauges.begin());
    c.gauges[Flow] = {g.caption(), flow_, g.valueDecimals()};
    c.texts = reading.texts;
    c.inputs = inputs_;
    c.factors = factors_;
    c.failedSteps = engine_.FailedSteps();
    c.findings = CheckRanges(inputs_, c.failedSteps);
    c.flowMcfd = flowMcfd;
    c.plateLargerThanMeter = engine_.PlateLargerThanMeter();
    // Rejected texts belong to the calculation they came before, so a new calculation starts with
    // none.
    c.rejected.clear();
    // The comparison is redone on every calculation, so today's needle follows the new inputs.
    compareCalculation();
    showComparison();
    emit recalculated();
    return flow_;
}

// Uses menus_[Flow], so buildMenus must have run first.
void GaugePanel::addCompareItems()
{
    QMenu *menu = menus_[Flow];
    menu->addSeparator();
    mnuCompare_ = addItem(menu, "mnuCompareTodays", "Compare with today's method");
    mnuCompare_->setCheckable(true);
    mnuCompare_->setChecked(compare_.enabled);
    connect(mnuCompare_, &QAction::toggled, this, [this](bool on) {
        CompareSettings s = compare_;
        s.enabled = on;
        setCompareSettings(s);
    });
    // The caption is set afterwards because addItem reads captions as Latin-1, which has no
    // ellipsis character.
    QAction *gasAndMeter = addItem(menu, "mnuGasAndMeter", "");
    gasAndMeter->setText(QStringLiteral("Gas and meter\u2026"));
    connect(gasAndMeter, &QAction::triggered, this, &GaugePanel::gasAndMeterRequested);
}

void GaugePanel::setCompareSettings(const CompareSettings &settings)
{
    compare_ = settings;
    if (mnuCompare_ && mnuCompare_->isChecked() != settings.enabled) {
        // Without the blocker, setChecked would fire toggled and call back into this method.
        const QSignalBlocker quiet(mnuCompare_);
        mnuCompare_->setChecked(settings.enabled);
    }
    compareCalculation();
    showComparison();
    emit comparisonChanged();
}

void GaugePanel::compareCalculation()
{
    // Before the first calculation there is nothing to compare with.
    if (compare_.enabled && calculation_.when.isValid())
        todays_ = computeTodaysFlow(calculation_, compare_, calculation_.inputs.Elev);
    else
        todays_.reset();
}

QStringList GaugePanel::compareReadoutLines(const TodaysFlow &t)
{
    // With an error no number is shown, only the mark.
    if (t.hasError())
        return {QStringLiteral("\u2014")}; // no number stands; the mark says why
    const QLocale locale;
    QStringList lines{GaugePainter::readoutText(t.flow, DialUnits::of(Flow, t.flowUnit).decimals)};
    QString second;
    // A plus sign is added for zero and above, so the sign always shows; negative values carry
    // their own minus.
    if (std::isfinite(t.differencePercent))
        second = (t.differencePercent >= 0 ? QStringLiteral("+") : QString()) +
                 locale.toString(t.differencePercent, 'f', 1) + QStringLiteral(" %");
    if (std::isfinite(t.energy)) {
        // Four significant digits or whole units, whichever is finer.
        const int digits = std::max(0, 3 - int(std::floor(std::log10(std::max(t.energy, 1e-9)))));
        if (!second.isEmpty())
            second += QStringLiteral("  ");
        second += NumberText::fixed(t.energy, digits) + QLatin1Char(' ') + t.energyUnit;
    }
    if (!second.isEmpty())
        lines << second;
    return lines;
}

void GaugePanel::showComparison()
{
    AGauge &g = *gauge_;
    // With no comparison, both the compare needle and the readout are cleared.
    if (!todays_) {
        g.setCompareNeedle(Flow, std::nullopt);
        g.setCompareReadout(Flow, {});
        return;
    }
    // With an error only the needle is hidden; the readout still shows the mark.
    g.setCompareNeedle(Flow, todays_->hasError() ? std::nullopt : std::optional(todays_->flow));
    g.setCompareReadout(Flow, compareReadoutLines(*todays_));
}

// The flow needle is selected before Recalculate and set after it. The bore-and-meter message
// comes last, once the dials show the new flow.
void GaugePanel::UpdateFlowNeedle()
{
    runStep([&] { require(gauge_->setNeedleIndex(Flow)); });
    const double flow = Recalculate();
    runStep([&] { require(gauge_->setNeedleValue(flow)); });
    tellPlateLargerThanMeter();
}

void GaugePanel::tellPlateLargerThanMeter()
{
    // Once for each bore and meter pair in error, with the window already showing the results
    // behind it: a box on every calculation would take the keys the user types next. The
    // tinted bore and the mark on the flow stay as long as the pair does.
    const Calculation &c = calculation_;
    std::optional<std::pair<double, double>> pair;
    if (c.plateLargerThanMeter)
        pair.emplace(c.inputs.Plate, c.inputs.Meter);
    // The same pair, or still none, as last time: nothing to say. Going back to no error clears
    // the memory, so the same pair failing again later is reported again.
    if (pair == plateOverMeter_)
        return;
    plateOverMeter_ = pair;
    if (pair)
        dialogs_.criticalMessage(owner_, QStringLiteral("Error, Plate > Meter!"),
                                 QStringLiteral("Error"));
}

// Keeps at most one rejection per input; a new one replaces the earlier one for that input.
void GaugePanel::rejectText(FlowInput input, const QString &text, const QString &reason)
{
    QList<RejectedText> &rejected = calculation_.rejected;
    rejected.removeIf([&](const RejectedText &r) { return r.input == input; });
    rejected.append({input, text, reason});
    emit textRejected();
}

// Picks a dial by quadrant, with a dead band of W/9 on both axes around the centre. With W=900 and
// H=600, halfW is 450, halfH 300 and band 100: (300, 450) gives Temp, (300, 150) gives US, and
// (500, 250) falls in the band and gives -1.
int GaugePanel::menuSlotAt(float W, float H, float X, float Y)
{
    const float halfW = W / 2;
    const float halfH = H / 2;
    const float band = W / 9; // from the width for both axes
    int slot = -1;
    if (X < halfW - band && Y > halfH + band)
        slot = Temp;
    if (X < halfW - band && Y < halfH - band)
        slot = US;
    if (X > halfW + band && Y < halfH - band)
        slot = Diff;
    if (X > halfW + band && Y > halfH + band)
        slot = Flow;
    return slot;
}

void GaugePanel::AGauge_GaugeMouse(int Button, int /*Shift*/, float X, float Y)
{
    // Any button other than 2 recalculates. Button 2 opens the menu of the quadrant under the
    // pointer, and nothing in the bands.
    if (Button != 2) {
        UpdateFlowNeedle();
        return;
    }
    const int slot = menuSlotAt(gauge_->width(), gauge_->height(), X, Y);
    if (slot >= 0)
        popup(slot, QCursor::pos());
}

void GaugePanel::AGauge_GaugeChange()
{
    UpdateFlowNeedle();
}

// slot must be one of the four dials.
void GaugePanel::popup(int slot, const QPoint &globalPos)
{
    dialogs_.popupMenu(menus_.at(slot), globalPos);
}

// The slot's needle and scale are selected before current() runs, so the default offered in the
// box is that dial's value.
QString GaugePanel::askForValue(int slot, const QString &prompt,
                                const std::function<QString()> &current)
{
    runStep([&] {
        require(gauge_->setNeedleIndex(slot));
        require(gauge_->setScaleIndex(slot));
    });
    return dialogs_.inputBox(owner_, prompt, QStringLiteral("Enter"), current());
}

void GaugePanel::enterScaleEnd(int slot, bool max)
{
    AGauge &g = *gauge_;
    const QString text = askForValue(
        slot,
        max ? QStringLiteral("Enter Max Scale Value") : QStringLiteral("Enter Min Scale Value"),
        [&] { return NumberText::plain(max ? g.scaleMax() : g.scaleMin()); });
    // An empty answer changes nothing; otherwise the text itself is handed to the gauge.
    if (text.isEmpty())
        return;
    runStep(
        [&] { require(g.setScaleEnd(max ? AGauge::ScaleEnd::Max : AGauge::ScaleEnd::Min, text)); });
}

void GaugePanel::EnterScaleMin(int slot)
{
    enterScaleEnd(slot, false);
}

void GaugePanel::EnterScaleMax(int slot)
{
    enterScaleEnd(slot, true);
}

void GaugePanel::EnterNeedleValue(int slot)
{
    AGauge &g = *gauge_;
    const QString text = askForValue(slot, QStringLiteral("Enter Needle Value"),
                                     [&] { return NumberText::needle(g.needleValue()); });
    if (!text.isEmpty())
        runStep([&] { require(g.setNeedleValue(text)); });
    // Also after Cancel or a rejected text.
    UpdateFlowNeedle();
}

// Switches a dial to the given unit from the other one of its pair. Scale ends and needle are
// converted through each unit's first-unit conversions, so the dial keeps the same physical
// values.
void GaugePanel::switchUnit(const DialUnits::Unit &to)
{
    AGauge &g = *gauge_;
    const DialUnits::Unit &from = DialUnits::other(to);
    selectSlot(g, to.dial);
    double min = 0;
    double max = 0;
    runStep([&] { min = g.scaleMin(); });
    runStep([&] { max = g.scaleMax(); });
    // Converts only when the dial shows the other unit's caption; choosing the unit already shown
    // changes nothing.
    if (g.caption() != from.caption)
        return;
    using End = AGauge::ScaleEnd;
    const auto write = [&](End end, double value) {
        runStep([&] { require(g.setScaleEnd(end, to.scaleFromFirst(from.scaleToFirst(value)))); });
    };
    // The unit decides which end is written first.
    if (to.minFirst) {
        write(End::Min, min);
        write(End::Max, max);
    } else {
        write(End::Max, max);
        write(End::Min, min);
    }
    runStep([&] { require(g.setNeedleValue(to.fromFirst(from.toFirst(g.needleValue())))); });
    if (to.switchDecimals >= 0)
        runStep([&] { require(g.setValueDecimals(to.switchDecimals)); });
    // The caption changes last, after the values it describes.
    runStep([&] { g.setCaption(to.caption); });
    // Today's needle keeps its physical value, as the factor method's does.
    if (to.dial == Flow && todays_ && todays_->flowUnit == from.caption) {
        todays_->flow = to.fromFirst(from.toFirst(todays_->flow));
        todays_->flowUnit = to.caption;
        showComparison();
        emit comparisonChanged();
    }
}

// The action is a child of menu, which deletes it; the object name identifies the item.
QAction *GaugePanel::addItem(QMenu *menu, const char *name, const char *caption)
{
    auto *action = new QAction(QString::fromLatin1(caption), menu);
    action->setObjectName(QString::fromLatin1(name));
    menu->addAction(action);
    return action;
}

void GaugePanel::buildMenus(QWidget *owner)
{
    // Each row holds the menu and item names of one dial, at that dial's slot index; the loop and
    // the pressure check below rely on this order.
    static const struct
    {
        const char *menu, *caption, *scaleMin, *scaleMax, *needle; // needle: nullptr for flow
    } gauges[] = {
        {"mnuChangeTempUnit", "Change Temperature Unit", "mnuScaleTempMin", "mnuScaleTempMax",
         "mnuTempNeedleValue"},
        {"mnuChangePressureUnit", "Change Pressure Unit", "mnuScaleUSMin", "mnuScaleUSMax",
         "mnuUSNeedleValue"},
        {"mnuChangeDiffUnit", "Change Difference Unit", "mnuScaleDiffMin", "mnuScaleDiffMax",
         "mnuDiffNeedleValue"},
        {"mnuChangeFlowUnit", "Change Flow Unit", "mnuScaleFlowMin", "mnuScaleFlowMax", nullptr},
    };

    mnuChange_ = new QMenu(QStringLiteral("Change"), owner);
    mnuChange_->setObjectName(QStringLiteral("mnuChange"));
    for (int slot = 0; slot < 4; ++slot) {
        QMenu *menu = mnuChange_->addMenu(QString::fromLatin1(gauges[slot].caption));
        menu->setObjectName(QString::fromLatin1(gauges[slot].menu));
        menus_[slot] = menu;
        // Each unit is added to its own dial's menu; the lambda holds a reference to the unit
        // inside DialUnits::all().
        for (const DialUnits::Unit &unit : DialUnits::all())
            if (unit.dial == slot)
                connect(addItem(menu, unit.item, unit.itemText), &QAction::triggered, this,
                        [this, &unit] { switchUnit(unit); });
        connect(addItem(menu, gauges[slot].scaleMin, "Scale Min"), &QAction::triggered, this,
                [this, slot] { EnterScaleMin(slot); });
        connect(addItem(menu, gauges[slot].scaleMax, "Scale Max"), &QAction::triggered, this,
                [this, slot] { EnterScaleMax(slot); });
        // The flow needle is set from Recalculate, so the flow menu has no needle item.
        if (gauges[slot].needle) {
            // The pressure menu's item is written without a space.
            const char *caption = slot == US ? "NeedleValue" : "Needle Value";
            connect(addItem(menu, gauges[slot].needle, caption), &QAction::triggered, this,
                    [this, slot] { EnterNeedleValue(slot); });
        }
    }
}
