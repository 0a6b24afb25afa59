#include "CalculationSheet.h"

#include "Calculation.h"
#include "DialUnits.h"
#include "GaugePainter.h"
#include "GaugePanel.h"
#include "NumberText.h"
#include "TodaysMethod.h"

#include <QLabel>
#include <QLineEdit>
#include <QTextDocument>

namespace {

using Row = CalculationSheet::Row;
using Look = CalculationSheet::Look;

// The gauges' quantities; the window names them only by their units.
const struct
{
    FlowInput input;
    const char *name;
} kGaugeInputs[] = {
    {FlowInput::Temp, "Flowing Temperature"},
    {FlowInput::Pressure, "Static Pressure"},
    {FlowInput::Difference, "Differential Pressure"},
};
// The text inputs in the order the window shows them.
const FlowInput kTextInputs[] = {FlowInput::Plate, FlowInput::Meter, FlowInput::SpecGravity,
                                 FlowInput::Tb,    FlowInput::Pb,    FlowInput::Lat,
                                 FlowInput::Elev};
// The factors as the window's two result frames show them.
const FlowFactor kOrificeFactors[] = {FlowFactor::CPrime, FlowFactor::Fb};
const FlowFactor kFactors[] = {FlowFactor::All, FlowFactor::Fg, FlowFactor::Fr, FlowFactor::Y,
                               FlowFactor::Z,   FlowFactor::Fl, FlowFactor::Fa, FlowFactor::FTf,
                               FlowFactor::FTb, FlowFactor::FPb};
// The method's flow relation, as the engine computes it: flow (Mcf/d) = C' x kFlowFactor x
// sqrt(hw x (P + kFlowAtmosphere)), with hw = differential (psi) x kInchesWaterPerPsi; the factors
// take the absolute pressure as Pf = P + kFactorAtmosphere. They are the method's definition,
// not roundings to be mended; the sheet's tests hold them to the engine's results.
constexpr double kFlowFactor = 0.024132;
constexpr double kInchesWaterPerPsi = 27.71364;
constexpr double kFlowAtmosphere = 14.65;
constexpr double kFactorAtmosphere = 14.4;

QString when(const QDateTime &t)
{
    if (!t.isValid())
        return QStringLiteral("not calculated yet");
    // Unambiguous wherever the sheet is filed: ISO order with the offset from UTC.
    const int offset = t.offsetFromUtc() / 60;
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
           QStringLiteral(" (UTC%1%2:%3)")
               .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
               .arg(std::abs(offset) / 60, 2, 10, QLatin1Char('0'))
               .arg(std::abs(offset) % 60, 2, 10, QLatin1Char('0'));
}

Look lookOf(const QList<CalculationNote> &notes)
{
    if (notes.isEmpty())
        return Look::Plain;
    for (const CalculationNote &n : notes)
        if (n.severity == Severity::Error)
            return Look::Error;
    return Look::Warning;
}

QString codes(const QList<CalculationNote> &notes)
{
    QStringList list;
    for (const CalculationNote &n : notes)
        list << n.code;
    return list.join(QStringLiteral(", "));
}

// How the method gets the flow from C', stated with the constants it uses.
QString flowRelation(const Calculation &c)
{
    const QString times = QStringLiteral(" \u00d7 ");
    QString text =
        QStringLiteral("flow = C'%1%2%1\u221a(hw%1(P + %3)) Mcf/d, hw = differential in psi%1%4 "
                       "(inches of water), P in psig; the factors take Pf = P + %5.")
            .arg(times, engineNumber(kFlowFactor), engineNumber(kFlowAtmosphere),
                 engineNumber(kInchesWaterPerPsi), engineNumber(kFactorAtmosphere));
    // A differential dial in a unit of its own: the factor the recalculation divided by.
    if (const DialUnits::Unit *unit = DialUnits::find(DialUnits::Diff, c.gauges[2].caption);
        unit && unit->toEngine.div != 1)
        text += QStringLiteral(" The differential dial's %1 are taken as %1 / %2 psi.")
                    .arg(QString(unit->caption), engineNumber(unit->toEngine.div));
    return text + QStringLiteral(" These are the method's own definition.");
}

// A number of today's method to 15 digits, or a dash where an error left none.
QString todaysNumber(double value)
{
    return std::isfinite(value) ? NumberText::plain(value) : QStringLiteral("\u2014");
}

QString latin(std::string_view text)
{
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

QString percentText(double value)
{
    return (value >= 0 ? QStringLiteral("+") : QString()) + NumberText::fixed(value, 3);
}

// Today's method: what it was given beyond the window's inputs, and what it found.
QList<CalculationSheet::Section> todaysSections(const TodaysFlow &t)
{
    const CompareSettings &s = t.settings;
    const methods::OrificeResult &r = t.result;
    const auto row = [](const QString &name, const QString &value, const QString &unit = {},
                        const QString &note = {}) {
        return Row{name, value, unit, note};
    };
    const auto number = [&](const char *name, double value, const char *unit,
                            const QString &note = {}) {
        return row(QString::fromLatin1(name), todaysNumber(value), QString::fromLatin1(unit), note);
    };
    const char *standards[] = {"AGA-3", "ISO 5167-2"};
    const char *editions[] = {"1992", "2003"};
    const char *taps[] = {"flange", "corner", "D and D/2"};
    const auto standard = static_cast<std::size_t>(s.standard);

    CalculationSheet::Section method{
        QStringLiteral("Today's method"), QStringLiteral("Quantity"), {}};
    auto &rows = method.rows;
    rows << row(QStringLiteral("Standard and edition"),
                QStringLiteral("%1 %2").arg(QString::fromLatin1(standards[standard]),
                                            QString::fromLatin1(editions[standard])))
         << row(QStringLiteral("Taps"), QString::fromLatin1(taps[static_cast<int>(s.taps)]))
         << row(QStringLiteral("Static tap"), s.staticTap == methods::StaticTap::Upstream
                                                  ? QStringLiteral("upstream")
                                                  : QStringLiteral("downstream"));
    if (!r.gas_method.empty())
        rows << row(QStringLiteral("Compressibility"), latin(r.gas_method), {},
                    latin(r.gas_edition));
    switch (s.gasKind) {
    case CompareSettings::GasKind::Composition: {
        double sum = 0;
        for (std::size_t i = 0; i < methods::kComponentCount; ++i) {
            sum += s.composition[i];
            if (s.composition[i] != 0)
                rows << row(latin(methods::kComponentNames[i]),
                            todaysNumber(s.composition[i] * 100), QStringLiteral("mol %"));
        }
        rows << row(QStringLiteral("Sum of the composition"), todaysNumber(sum * 100),
                    QStringLiteral("mol %"));
        break;
    }
    case CompareSettings::GasKind::Gross1:
    case CompareSettings::GasKind::Gross2: {
        const bool method1 = s.gasKind == CompareSettings::GasKind::Gross1;
        rows << number("Relative density (the window's G)", s.grossGravity, "",
                       QStringLiteral("real gas at 60 degF, 14.73 psia"));
        if (method1)
            rows << number("Heating value given", s.grossHeatingValue, "Btu/ft3",
                           QStringLiteral("real gross at 60 degF, 14.73 psia"));
        else
            rows << number("Nitrogen", s.grossNitrogen * 100, "mol %");
        rows << number("Carbon dioxide", s.grossCarbonDioxide * 100, "mol %");
        break;
    }
    }
    rows << number("Atmospheric pressure", t.atmosphericPressurePsia, "psia",
                   t.atmosphericFromElevation
                       ? QStringLiteral("from the elevation by the 1976 standard atmosphere")
                       : QStringLiteral("as set"))
         << row(QStringLiteral("Bore material"), s.boreMaterial, {},
                QStringLiteral("%1 per degF from 68 degF")
                    .arg(todaysNumber(t.reading.bore_expansion_per_degF)))
         << row(QStringLiteral("Pipe material"), s.pipeMaterial, {},
                QStringLiteral("%1 per degF from 68 degF")
                    .arg(todaysNumber(t.reading.pipe_expansion_per_degF)))
         << number("Differential", t.differentialInH2O60, "in H2O at 60 degF")
         << row(QStringLiteral("Base temperature"),
                // Through kelvin and back: ten digits drop the last bit's noise.
                QLocale().toString(methods::ToDegF(t.reading.base.temperature_K), 'g', 10),
                QStringLiteral("degF"),
                s.base == CompareSettings::Base::Metric ? QStringLiteral("metric base")
                                                        : QStringLiteral("contract base"))
         << number("Base pressure", t.reading.base.pressure_Pa / methods::kPaPerPsi, "psia")
         << number("Cd, discharge coefficient", r.cd, "")
         << number("Ev, velocity of approach factor", r.ev, "")
         << number("Y, expansion factor", r.y, "")
         << number("Beta at flowing temperature", r.beta, "")
         << number("Reynolds number of the pipe", r.reynolds, "")
         << number("Zf, compressibility flowing", r.z_flowing, "")
         << number("Zb, compressibility at base", r.z_base, "")
         << number("Density flowing", r.density_flowing, "lbm/ft3")
         << number("Density at base", r.density_base, "lbm/ft3")
         << number("Mass flow", r.mass_flow, "lbm/h")
         << number("Volume flow at base", r.volume_flow, "Mcf/d")
         << row(QStringLiteral("Flow as the second needle shows it"), todaysNumber(t.flow),
                t.flowUnit)
         << number("Heating value", r.heating_value, "Btu/ft3",
                   QStringLiteral("real gross at base"))
         << row(QStringLiteral("Energy"), todaysNumber(t.energy), t.energyUnit)
         << row(QStringLiteral("Difference from the factor method"),
                std::isfinite(t.differencePercent) ? percentText(t.differencePercent)
                                                   : QStringLiteral("\u2014"),
                QStringLiteral("%"));

    CalculationSheet::Section findings{
        QStringLiteral("Today's method: findings"), QStringLiteral("Finding"), {}, false};
    for (const methods::Finding &f : t.findings) {
        const bool error = f.severity == methods::Severity::Error;
        findings.rows.append({error ? QStringLiteral("Error") : QStringLiteral("Warning"),
                              localizedSentence(f.message),
                              {},
                              latin(f.code),
                              error ? Look::Error : Look::Warning});
    }
    if (findings.rows.isEmpty())
        findings.rows.append({QStringLiteral("Findings"), QStringLiteral("none"), {}, {}});

    CalculationSheet::Section walk{QStringLiteral("The difference explained"),
                                   QStringLiteral("Term, factor method against today's"),
                                   {}};
    for (const DifferenceStep &step : t.steps)
        walk.rows << row(step.name, percentText(step.share), QStringLiteral("%"),
                         std::isfinite(step.factor) ? QStringLiteral("%1 against %2")
                                                          .arg(NumberText::plain(step.factor),
                                                               NumberText::plain(step.today))
                                                    : QString());
    if (!t.steps.isEmpty())
        walk.rows << row(QStringLiteral("Total"), percentText(t.differencePercent),
                         QStringLiteral("%"),
                         QStringLiteral("each share is its term's log-ratio, all scaled alike so "
                                        "that they add up to the total"));
    else
        walk.rows << row(QStringLiteral("Total"), QStringLiteral("\u2014"), {},
                         QStringLiteral("no flow of both methods to compare"));
    return {method, findings, walk};
}

} // namespace

QString CalculationSheet::programName()
{
    return QStringLiteral("Brisko " BRISKO_VERSION);
}

QString CalculationSheet::longName(const QWidget *box)
{
    if (box && box->parentWidget())
        for (const QLabel *label : box->parentWidget()->findChildren<QLabel *>())
            if (label->buddy() == box)
                return label->toolTip();
    return {};
}

CalculationSheet::CalculationSheet(const Calculation &c, const PanelFields &fields,
                                   const TodaysFlow *today, const Station &station)
    : title_(QStringLiteral("Orifice flow calculation"))
{
    if (!station.name.isEmpty()) {
        header_.append({QStringLiteral("Station"), station.name, {}, {}});
        if (!station.meterId.isEmpty())
            header_.append({QStringLiteral("Meter ID"), station.meterId, {}, {}});
        header_.append({QStringLiteral("Calculated by"), station.user, {}, {}});
    }
    header_ += QList<Row>{
        {QStringLiteral("Date and time"), when(c.when), {}, {}},
        {QStringLiteral("Program"), programName(), {}, {}},
        {QStringLiteral("Method"), QStringLiteral("orifice factor method"), {}, {}},
        {QStringLiteral("Flow relation"), flowRelation(c), {}, {}},
    };

    // Both forms of an input carry the notes about it, so a doubtful value stands out in each.
    const auto input = [&](FlowInput id, const QString &shownName, const QString &shownValue,
                           const QString &shownUnit) {
        const FlowInputField &field = flowInputField(id);
        const QList<CalculationNote> notes = calculationNotes(c, id);
        const Look look = lookOf(notes);
        const QString note = codes(notes);
        inputs_.append(Input{{shownName, shownValue, shownUnit, note, look},
                             {QStringLiteral("%1 (%2)").arg(QString::fromLatin1(field.name),
                                                            QString::fromLatin1(field.label)),
                              engineNumber(c.inputs.*field.value), QString::fromLatin1(field.unit),
                              note, look}});
    };
    for (int slot = 0; slot < 3; ++slot) {
        const GaugeReading &g = c.gauges[slot];
        input(kGaugeInputs[slot].input, QString::fromLatin1(kGaugeInputs[slot].name),
              GaugePainter::readoutText(g.value, g.decimals), g.caption);
    }
    for (FlowInput id : kTextInputs) {
        const TextReading *t = c.text(id);
        QString name = longName(fields.inputField(id));
        if (name.isEmpty())
            name = QString::fromLatin1(flowInputField(id).label);
        input(id, name, t ? t->text : QString(), QString::fromLatin1(flowInputField(id).unit));
    }

    const FlowFactorSet stale = FactorsNotComputed(c.failedSteps);
    const auto factorRow = [&](FlowFactor f) {
        const FlowFactorField &field = kFlowFactorFields[static_cast<std::size_t>(f)];
        QString name = longName(fields.factorBox(f));
        if (name.isEmpty())
            name = QString::fromLatin1(field.name);
        const bool notComputed = stale.test(static_cast<std::size_t>(f));
        return Row{name,
                   NumberText::factor(c.factors.*field.value),
                   {},
                   notComputed ? QString::fromLatin1(notComputedText(f)) : QString(),
                   notComputed ? Look::NotComputed : Look::Plain};
    };
    Section orifice{QStringLiteral("Orifice"), QStringLiteral("Factor"), {}};
    for (FlowFactor f : kOrificeFactors)
        orifice.rows.append(factorRow(f));
    Section factors{QStringLiteral("Factors"), QStringLiteral("Factor"), {}};
    for (FlowFactor f : kFactors)
        factors.rows.append(factorRow(f));

    // The quantities of the flow relation, each with how it comes about, so that a reader who
    // checks the flow by hand gets the same number.
    const GaugeReading &flow = c.gauges[3];
    const double pressure = c.inputs.Pressure;
    const QString times = QStringLiteral(" \u00d7 ");
    const auto quantity = [](const char *name, double value, const char *unit, const QString &how) {
        return Row{QString::fromLatin1(name), engineNumber(value), QString::fromLatin1(unit), how};
    };
    Section flowSection{QStringLiteral("Flow"), QStringLiteral("Quantity"), {}};
    flowSection.rows = {
        {QStringLiteral("Flow as shown"),
         GaugePainter::readoutText(flow.value, flow.decimals),
         flow.caption,
         {}},
        quantity("Flow in the engine's unit", c.flowMcfd, "Mcf/d",
                 QStringLiteral("by the flow relation")),
        quantity("hw, the differential in inches of water",
                 c.inputs.Difference * kInchesWaterPerPsi, "in water",
                 QStringLiteral("differential%1%2").arg(times, engineNumber(kInchesWaterPerPsi))),
        quantity("Absolute static pressure of the flow", pressure + kFlowAtmosphere, "psia",
                 QStringLiteral("P + %1").arg(engineNumber(kFlowAtmosphere))),
        quantity("Pf, the absolute static pressure of Fr and Y", pressure + kFactorAtmosphere,
                 "psia", QStringLiteral("P + %1").arg(engineNumber(kFactorAtmosphere))),
    };

    Section findings{QStringLiteral("Range checks"), QStringLiteral("Finding"), {}, false};
    for (const CalculationNote &n : calculationNotes(c)) {
        const bool error = n.severity == Severity::Error;
        findings.rows.append({error ? QStringLiteral("Error") : QStringLiteral("Warning"),
                              n.message,
                              {},
                              n.code,
                              error ? Look::Error : Look::Warning});
    }
    if (findings.rows.isEmpty())
        findings.rows.append({QStringLiteral("Findings"), QStringLiteral("none"), {}, {}});

    results_ = {orifice, factors, flowSection, findings};
    if (today)
        results_ << todaysSections(*today);
}

QString CalculationSheet::plainText() const
{
    QStringList lines{title_};
    const auto add = [&](const Row &r) {
        QStringList cells{r.name, r.value, r.unit, r.note};
        while (cells.size() > 1 && cells.last().isEmpty())
            cells.removeLast();
        lines << cells.join(QLatin1Char('\t'));
    };
    for (const Row &r : header_)
        add(r);
    lines << QString() << QStringLiteral("Inputs as shown");
    for (const Input &in : inputs_)
        add(in.shown);
    lines << QString() << QStringLiteral("Inputs in the engine's units");
    for (const Input &in : inputs_)
        add(in.engine);
    for (const Section &s : results_) {
        lines << QString() << s.title;
        for (const Row &r : s.rows)
            add(r);
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

std::unique_ptr<QTextDocument> CalculationSheet::document() const
{
    const auto esc = [](const QString &text) { return text.toHtmlEscaped(); };
    const auto rowClass = [](Look look) {
        switch (look) {
        case Look::Warning:
            return QStringLiteral(" class='warning'");
        case Look::Error:
            return QStringLiteral(" class='error'");
        case Look::NotComputed:
            return QStringLiteral(" class='stale'");
        case Look::Plain:
            break;
        }
        return QString();
    };
    const auto cell = [&](const QString &text, const QString &cls = {}) {
        return (cls.isEmpty() ? QStringLiteral("<td>")
                              : QStringLiteral("<td class='%1'>").arg(cls)) +
               esc(text) + QStringLiteral("</td>");
    };

    QString html =
        QStringLiteral("<html><head><title>%1</title><style>").arg(esc(title_)) +
        QStringLiteral(
            "p.title { font-size: 15pt; font-weight: bold; margin-bottom: 4pt; }"
            "p.section { font-size: 10.5pt; font-weight: bold; color: #00006e; margin-top: 10pt;"
            " margin-bottom: 4pt; }"
            "table.data { border-collapse: collapse; border-color: #b4b8c0; border-style: solid; }"
            "th { background-color: #e8ebf2; text-align: left; font-weight: bold; }"
            "td.num { text-align: right; white-space: nowrap; }"
            "td.unit { color: #303030; }"
            "td.note { color: #505050; font-style: italic; }"
            "tr.warning { background-color: #fff0c2; }"
            "tr.error { background-color: #ffd9d9; }"
            "tr.stale { color: #808080; font-style: italic; }"
            "</style></head><body>");
    html += QStringLiteral("<p class='title'>%1</p>").arg(esc(title_));
    html += QStringLiteral("<table cellspacing='0' cellpadding='1' style='margin-bottom: 6px'>");
    for (const Row &r : header_)
        html += QStringLiteral("<tr><td width='110'><b>%1</b></td><td>%2</td></tr>")
                    .arg(esc(r.name), esc(r.value));
    html += QStringLiteral("</table>");

    const QString table =
        QStringLiteral("<table class='data' width='100%' border='1' cellspacing='0' cellpadding='2'"
                       " style='margin-bottom: 6px'>");
    const auto section = [&](const QString &title) {
        return QStringLiteral("<p class='section'>%1</p>").arg(esc(title)) + table;
    };
    html += section(QStringLiteral("Inputs")) +
            QStringLiteral("<thead><tr><th width='32%'>Input</th><th colspan='2' width='17%'>"
                           "As shown</th><th colspan='3'>In the engine's units</th></tr></thead>");
    for (const Input &in : inputs_)
        html += QStringLiteral("<tr%1>").arg(rowClass(in.shown.look)) + cell(in.shown.name) +
                cell(in.shown.value, QStringLiteral("num")) +
                cell(in.shown.unit, QStringLiteral("unit")) + cell(in.engine.name) +
                cell(in.engine.value, QStringLiteral("num")) +
                cell(in.engine.unit, QStringLiteral("unit")) + QStringLiteral("</tr>");
    html += QStringLiteral("</table>");

    // The same columns in every table of results, so their values line up down the page.
    for (const Section &s : results_) {
        html += section(s.title);
        // A header row, repeated where a table runs onto the next page.
        html += s.numbers ? QStringLiteral("<thead><tr><th>%1</th><th>Value</th><th>Unit</th>"
                                           "<th>Note</th></tr></thead>")
                                .arg(esc(s.nameHeading))
                          : QStringLiteral("<thead><tr><th>%1</th><th colspan='2'>Message</th>"
                                           "<th>Code</th></tr></thead>")
                                .arg(esc(s.nameHeading));
        for (const Row &r : s.rows) {
            html += QStringLiteral("<tr%1>").arg(rowClass(r.look));
            if (s.numbers)
                html += QStringLiteral("<td width='54%'>%1</td><td class='num' width='18%'>%2</td>"
                                       "<td class='unit' width='9%'>%3</td>")
                            .arg(esc(r.name), esc(r.value), esc(r.unit));
            else
                html += QStringLiteral("<td width='10%'>%1</td><td colspan='2'>%2</td>")
                            .arg(esc(r.name), esc(r.value));
            html += cell(r.note, QStringLiteral("note")) + QStringLiteral("</tr>");
        }
        html += QStringLiteral("</table>");
    }
    html += QStringLiteral("</body></html>");

    auto doc = std::make_unique<QTextDocument>();
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(9);
    doc->setDefaultFont(font);
    doc->setHtml(html); // its <title> is the document's title
    return doc;
}
