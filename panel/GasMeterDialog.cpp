#include "GasMeterDialog.h"

#include "Dialogs.h"
#include "FindingsView.h"
#include "NumberText.h"
#include "TodaysMethod.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTextStream>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using methods::Component;
using methods::kComponentCount;

namespace {

using Percents = std::array<double, kComponentCount>;

// The names the table shows, in AGA-8 order.
const std::array<const char *, kComponentCount> kComponentLabels{
    "Methane",          "Nitrogen",   "Carbon dioxide", "Ethane",   "Propane",         "Isobutane",
    "n-Butane",         "Isopentane", "n-Pentane",      "n-Hexane", "n-Heptane",       "n-Octane",
    "n-Nonane",         "n-Decane",   "Hydrogen",       "Oxygen",   "Carbon monoxide", "Water",
    "Hydrogen sulfide", "Helium",     "Argon"};

// AGA-3 states plate and pipe diameters at 68 degF; the orifice equation expands them from there.
constexpr double kReferenceTemperatureDegF = 68;
// A typed atmospheric pressure outside this is a slip (kPa or bar typed for psia, a gauge
// reading), not a place on earth; the settings store reads the same range.
constexpr double kLowestAtmosphericPsia = 3;
constexpr double kHighestAtmosphericPsia = 20;
// What the dialog adds around its content: margins and a scroll bar.
constexpr QSize kDialogFrame(40, 60);

const char *kMaterials[] = {"stainless", "monel", "carbon_steel"};
const char *kMaterialLabels[] = {"Stainless steel (304/316)", "Monel", "Carbon steel"};

// A number a field was given keeps its exact value while the field's text is left alone, so that
// stored settings survive a visit to the dialog unchanged: the value and the text it was shown
// as, as item roles in the composition table and as properties of a line edit.
constexpr int kStoredRole = Qt::UserRole;
constexpr int kShownRole = Qt::UserRole + 1;
const char *kStoredProperty = "storedValue";
const char *kShownProperty = "shownText";

// A share of the difference as the calculation sheet writes it: signed, three decimals.
QString shareText(double percent)
{
    return (percent >= 0 ? QStringLiteral("+") : QString()) + NumberText::fixed(percent, 3);
}

// A term of the walk: enough digits to see the two methods apart.
QString termText(double value)
{
    return std::isfinite(value) ? QLocale().toString(value, 'g', 6) : QString();
}

QString plain(double value)
{
    return NumberText::plain(value);
}

QLabel *unitLabel(const QString &text, QWidget *buddy)
{
    auto *label = new QLabel(text);
    label->setBuddy(buddy);
    label->setToolTip(buddy->toolTip());
    return label;
}

QLineEdit *shownOnly(const QString &name, const QString &text, const QString &tip)
{
    auto *edit = new QLineEdit(text);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setEnabled(false);
    edit->setToolTip(tip);
    return edit;
}

// Lower case without blanks, dashes, underscores, dots and colons: "n-C4 " -> "nc4".
QString squeezed(QString name)
{
    static const QRegularExpression kNoise(QStringLiteral("[\\s\\-_.:,]"));
    return name.toLower().remove(kNoise);
}

const QHash<QString, Component> &analysisNames()
{
    static const QHash<QString, Component> names = [] {
        QHash<QString, Component> h;
        const auto add = [&h](Component c, std::initializer_list<const char *> spellings) {
            for (const char *s : spellings)
                h.insert(QString::fromLatin1(s), c);
            h.insert(squeezed(QString::fromLatin1(
                         methods::kComponentNames[static_cast<std::size_t>(c)].data())),
                     c);
        };
        add(Component::Methane, {"methane", "c1", "ch4"});
        add(Component::Nitrogen, {"nitrogen", "n2"});
        add(Component::CarbonDioxide, {"carbondioxide", "co2"});
        add(Component::Ethane, {"ethane", "c2", "c2h6"});
        add(Component::Propane, {"propane", "c3", "c3h8"});
        add(Component::Isobutane, {"isobutane", "ibutane", "ic4", "2methylpropane"});
        add(Component::NButane, {"nbutane", "normalbutane", "butane", "nc4"});
        add(Component::Isopentane, {"isopentane", "ipentane", "ic5", "2methylbutane"});
        add(Component::NPentane, {"npentane", "normalpentane", "pentane", "nc5"});
        // AGA-8 takes the hexane isomers together as n-hexane; "C6+" holds heavier ones too.
        add(Component::NHexane, {"nhexane", "normalhexane", "hexane", "hexanes", "nc6", "c6"});
        add(Component::NHeptane, {"nheptane", "heptane", "nc7", "c7"});
        add(Component::NOctane, {"noctane", "octane", "nc8", "c8"});
        add(Component::NNonane, {"nnonane", "nonane", "nc9", "c9"});
        add(Component::NDecane, {"ndecane", "decane", "nc10", "c10"});
        add(Component::Hydrogen, {"hydrogen", "h2"});
        add(Component::Oxygen, {"oxygen", "o2"});
        add(Component::CarbonMonoxide, {"carbonmonoxide", "co"});
        add(Component::Water, {"water", "h2o", "watervapor", "watervapour"});
        add(Component::HydrogenSulfide,
            {"hydrogensulfide", "hydrogensulphide", "h2s", "hydrogensulfideh2s"});
        add(Component::Helium, {"helium", "he"});
        add(Component::Argon, {"argon", "ar"});
        return h;
    }();
    return names;
}

bool isTotalLine(const QString &name)
{
    const QString s = squeezed(name);
    return s == QLatin1String("total") || s == QLatin1String("totals") || s == QLatin1String("sum");
}

// The text's blank-separated words when every one is a number.
std::optional<QList<double>> allNumbers(const QString &text, const QLocale &locale)
{
    static const QRegularExpression kSeparators(QStringLiteral("[\\s;]+"));
    QList<double> numbers;
    for (const QString &word : text.split(kSeparators, Qt::SkipEmptyParts)) {
        const std::optional<double> value = NumberText::parse(word, locale);
        if (!value)
            return std::nullopt;
        numbers.append(*value);
    }
    return numbers;
}

struct NameAndValue
{
    QString name;
    std::optional<double> value;
};

// A line of an analysis: cells split by tabs, else words split by blanks; the name is what
// comes before the first number after the first cell.
NameAndValue splitLine(const QString &line, const QLocale &locale)
{
    static const QRegularExpression kBlanks(QStringLiteral("\\s+"));
    const bool tabs = line.contains(QLatin1Char('\t'));
    const QStringList cells =
        tabs ? line.split(QLatin1Char('\t')) : line.split(kBlanks, Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < cells.size(); ++i)
        if (const std::optional<double> value = NumberText::parse(cells[i], locale))
            return {cells.mid(0, i).join(QLatin1Char(' ')).trimmed(), value};
    return {line.trimmed(), std::nullopt};
}

} // namespace

const QList<TestGas> &testGases()
{
    // One source for the numbers: the published table, compiled in as it is.
    static const QList<TestGas> gases = [] {
        QList<TestGas> list;
        QFile file(QStringLiteral(":/gases/aga8_test_gases.csv"));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return list;
        QTextStream in(&file);
        const QStringList header = in.readLine().split(QLatin1Char(','));
        while (!in.atEnd()) {
            const QStringList cells = in.readLine().split(QLatin1Char(','));
            if (cells.size() != header.size())
                continue;
            TestGas gas{cells[0], {}};
            for (qsizetype i = 1; i < cells.size(); ++i) {
                const std::optional<Component> c =
                    methods::ComponentByName(header[i].trimmed().toStdString());
                if (c)
                    gas.percent[static_cast<std::size_t>(*c)] = cells[i].toDouble();
            }
            list.append(gas);
        }
        return list;
    }();
    return gases;
}

std::optional<Component> componentFromAnalysisName(const QString &name)
{
    const QHash<QString, Component> &names = analysisNames();
    QStringList tries{squeezed(name)};
    // "Methane (C1)": the name before the brackets, then the one inside them.
    static const QRegularExpression kBrackets(QStringLiteral("^(.*)\\((.*)\\)\\s*$"));
    if (const QRegularExpressionMatch m = kBrackets.match(name); m.hasMatch())
        tries << squeezed(m.captured(1)) << squeezed(m.captured(2));
    for (const QString &t : tries)
        if (const auto it = names.constFind(t); it != names.constEnd())
            return *it;
    return std::nullopt;
}

PastedGas readPastedGas(const QString &text, const QLocale &locale)
{
    PastedGas out;
    if (text.trimmed().isEmpty()) {
        out.note = QStringLiteral("Nothing to paste: the clipboard holds no text.");
        return out;
    }
    Percents values{};
    if (const std::optional<QList<double>> numbers = allNumbers(text, locale)) {
        if (numbers->size() != static_cast<qsizetype>(kComponentCount)) {
            out.note = QStringLiteral("%1 numbers were pasted; a column of numbers must give all "
                                      "21 components in AGA-8 order.")
                           .arg(numbers->size());
            return out;
        }
        for (std::size_t i = 0; i < kComponentCount; ++i)
            values[i] = numbers->at(static_cast<qsizetype>(i));
    } else {
        std::array<bool, kComponentCount> seen{};
        int understood = 0;
        for (const QString &raw : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
            if (raw.trimmed().isEmpty())
                continue;
            const NameAndValue line = splitLine(raw, locale);
            if (isTotalLine(line.name))
                continue;
            const std::optional<Component> c = componentFromAnalysisName(line.name);
            QString why;
            if (!line.value)
                why = QStringLiteral("no number");
            else if (!c)
                why = QStringLiteral("not a component name");
            else if (seen[static_cast<std::size_t>(*c)])
                why = QStringLiteral("%1 given twice")
                          .arg(QLatin1String(kComponentLabels[static_cast<std::size_t>(*c)]));
            else if (*line.value < 0)
                why = QStringLiteral("negative");
            if (!why.isEmpty()) {
                out.notUnderstood << QStringLiteral("\"%1\" (%2)").arg(raw.trimmed(), why);
                continue;
            }
            const auto i = static_cast<std::size_t>(*c);
            seen[i] = true;
            values[i] = *line.value;
            ++understood;
        }
        if (understood == 0) {
            out.note = QStringLiteral("Nothing in the pasted text was a gas analysis.");
            return out;
        }
    }
    for (const double v : values)
        if (v < 0) {
            out.note = QStringLiteral("A mole percent is negative; nothing was filled in.");
            return out;
        }
    double sum = 0;
    for (const double v : values)
        sum += v;
    // An analysis in mole fractions sums to 1, one in percent to 100. A few components pasted
    // alone (no methane) stay percent: they are part of a gas, not all of it.
    const bool fractions = std::abs(sum - 1) <= 0.01 && values[0] > 0;
    if (fractions)
        for (double &v : values)
            v *= 100;
    out.percent = values;
    out.note = fractions ? QStringLiteral("Read as mole fractions.")
                         : QStringLiteral("Read as mole percent.");
    if (!out.notUnderstood.isEmpty())
        out.note += QStringLiteral(" Not understood: ") +
                    out.notUnderstood.join(QStringLiteral("; ")) + QLatin1Char('.');
    return out;
}

GasMeterDialog::GasMeterDialog(Dialogs &dialogs, const CompareSettings &current,
                               const GasMeterWindowInputs &window, QWidget *owner)
    : QDialog(owner), dialogs_(dialogs), current_(current), window_(window), accepted_(current)
{
    setObjectName(QStringLiteral("frmGasMeter"));
    setWindowTitle(QStringLiteral("Gas and meter"));

    // Three columns: the composition; what else describes the gas and the measurement; the
    // meter and the difference. A screen too narrow for them (a large scale) gets one column,
    // so that it scrolls one way only. Everything scrolls inside the dialog, so that a small
    // screen still reaches OK.
    const std::array<QList<QWidget *>, 3> groups{
        QList<QWidget *>{makeGasGroup()},
        QList<QWidget *>{makeGrossGroup(), makeStandardGroup(), makeConditionsGroup()},
        QList<QWidget *>{makeMeterGroup(), makeDifferenceGroup()}};
    const QScreen *screen = owner ? owner->screen() : this->screen();
    const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 20, 1 << 20);
    const auto layOut = [&groups](bool oneColumn) {
        auto *columns = new QHBoxLayout;
        QVBoxLayout *column = nullptr;
        for (std::size_t i = 0; i < groups.size(); ++i) {
            if (!column || !oneColumn) {
                column = new QVBoxLayout;
                columns->addLayout(column, i == 0 ? 0 : 1);
            }
            for (QWidget *group : groups[i])
                column->addWidget(group);
            if (!oneColumn && i < 2)
                column->addStretch();
        }
        return columns;
    };
    auto *content = new QWidget;
    content->setLayout(layOut(false));
    if (content->sizeHint().width() + kDialogFrame.width() > room.width() * 95 / 100) {
        delete content->layout();
        content->setLayout(layOut(true));
    }
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("scrGasMeter"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->setObjectName(QStringLiteral("buttons"));
    connect(buttons, &QDialogButtonBox::accepted, this, &GasMeterDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &GasMeterDialog::reject);

    auto *main = new QVBoxLayout(this);
    main->addWidget(scroll, 1);
    main->addWidget(buttons);

    // Ctrl+V anywhere but in a text field (which pastes into itself) fills the composition.
    auto *paste = new QAction(this);
    paste->setObjectName(QStringLiteral("actPasteGas"));
    paste->setShortcut(QKeySequence::Paste);
    paste->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(paste, &QAction::triggered, this,
            [this] { pasteGas(QApplication::clipboard()->text()); });
    addAction(paste);

    // A wheel turned over a list box while scrolling the dialog scrolls on instead of changing the
    // choice; a box with the focus takes the wheel as usual.
    scroll_ = scroll;
    for (QComboBox *box : findChildren<QComboBox *>()) {
        box->setFocusPolicy(Qt::StrongFocus);
        box->installEventFilter(this);
    }

    showSettings(current);
    ready_ = true;
    refreshDifference();

    // As large as the content wants, but never beyond the screen.
    const QSize want = content->sizeHint() + kDialogFrame + QSize(0, buttons->sizeHint().height());
    resize(want.boundedTo(QSize(room.width() * 95 / 100, room.height() * 90 / 100)));
}

std::optional<CompareSettings> GasMeterDialog::edit(QWidget *owner, Dialogs &dialogs,
                                                    const CompareSettings &current,
                                                    const GasMeterWindowInputs &window)
{
    GasMeterDialog dialog(dialogs, current, window, owner);
    dialogs.showModal(&dialog);
    if (dialog.result() != QDialog::Accepted)
        return std::nullopt;
    return dialog.settings();
}

QWidget *GasMeterDialog::makeStandardGroup()
{
    auto *group = new QGroupBox(QStringLiteral("Standard and taps"));
    auto *form = new QFormLayout(group);

    standard_ = new QComboBox;
    standard_->setObjectName(QStringLiteral("cboStandard"));
    standard_->addItem(QStringLiteral("AGA-3 1992"),
                       static_cast<int>(methods::OrificeStandard::Aga3_1992));
    standard_->addItem(QStringLiteral("ISO 5167-2:2003"),
                       static_cast<int>(methods::OrificeStandard::Iso5167_2003));
    standard_->setToolTip(QStringLiteral("The orifice equation today's method uses: AGA-3 1992 "
                                         "(flange taps only) or ISO 5167-2:2003"));
    form->addRow(unitLabel(QStringLiteral("&Standard"), standard_), standard_);

    taps_ = new QComboBox;
    taps_->setObjectName(QStringLiteral("cboTaps"));
    taps_->addItem(QStringLiteral("Flange"), static_cast<int>(methods::Taps::Flange));
    taps_->addItem(QStringLiteral("Corner"), static_cast<int>(methods::Taps::Corner));
    taps_->addItem(QStringLiteral("D and D/2"), static_cast<int>(methods::Taps::DAndDOver2));
    taps_->setToolTip(QStringLiteral("Where the differential is taken across the plate; AGA-3 "
                                     "1992 has flange taps only"));
    form->addRow(unitLabel(QStringLiteral("&Taps"), taps_), taps_);

    upstream_ = new QRadioButton(QStringLiteral("&Upstream"));
    upstream_->setObjectName(QStringLiteral("optStaticUpstream"));
    downstream_ = new QRadioButton(QStringLiteral("&Downstream"));
    downstream_->setObjectName(QStringLiteral("optStaticDownstream"));
    const QString tapTip = QStringLiteral(
        "Where the window's static pressure is taken; downstream adds the differential to it");
    upstream_->setToolTip(tapTip);
    downstream_->setToolTip(tapTip);
    auto *tapGroup = new QButtonGroup(group);
    tapGroup->addButton(upstream_);
    tapGroup->addButton(downstream_);
    auto *tapRow = new QHBoxLayout;
    tapRow->addWidget(upstream_);
    tapRow->addWidget(downstream_);
    tapRow->addStretch();
    auto *tapLabel = new QLabel(QStringLiteral("Static tap"));
    tapLabel->setToolTip(tapTip);
    form->addRow(tapLabel, tapRow);

    connect(standard_, &QComboBox::currentIndexChanged, this, &GasMeterDialog::standardChanged);
    connect(taps_, &QComboBox::currentIndexChanged, this, [this] {
        if (taps_->isEnabled())
            isoTaps_ = static_cast<methods::Taps>(taps_->currentData().toInt());
        refreshDifference();
    });
    connect(tapGroup, &QButtonGroup::buttonToggled, this, &GasMeterDialog::refreshDifference);
    return group;
}

QWidget *GasMeterDialog::makeGasGroup()
{
    auto *group = new QGroupBox(QStringLiteral("Gas"));
    auto *box = new QVBoxLayout(group);

    gasKind_ = new QButtonGroup(group);
    auto *kinds = new QHBoxLayout;
    const struct
    {
        const char *name, *text, *tip;
        CompareSettings::GasKind kind;
    } kindButtons[] = {
        {"optComposition", "&Composition",
         "A full analysis: AGA-8 DETAIL compressibility, heating value by GPA 2172",
         CompareSettings::GasKind::Composition},
        {"optGross1", "GROSS &1", "AGA-8 GROSS method 1: the window's G, the heating value and CO2",
         CompareSettings::GasKind::Gross1},
        {"optGross2", "GROSS &2", "AGA-8 GROSS method 2: the window's G, N2 and CO2",
         CompareSettings::GasKind::Gross2},
    };
    for (const auto &k : kindButtons) {
        auto *button = new QRadioButton(QString::fromLatin1(k.text));
        button->setObjectName(QString::fromLatin1(k.name));
        button->setToolTip(QString::fromLatin1(k.tip));
        gasKind_->addButton(button, static_cast<int>(k.kind));
        kinds->addWidget(button);
    }
    kinds->addStretch();
    box->addLayout(kinds);

    auto *tools = new QHBoxLayout;
    testGas_ = new QComboBox;
    testGas_->setObjectName(QStringLiteral("cboTestGas"));
    testGas_->setToolTip(QStringLiteral("Fills the table with one of the five AGA-8 test gases"));
    testGas_->addItem(QStringLiteral("Example gas…"));
    for (const TestGas &gas : testGases())
        testGas_->addItem(gas.name);
    auto *paste = new QPushButton(QStringLiteral("&Paste"));
    paste->setObjectName(QStringLiteral("cmdPasteGas"));
    paste->setToolTip(QStringLiteral(
        "Fills the table from the clipboard: a column of 21 mole percents in AGA-8 order, or "
        "lines of a name and a value copied from a gas analysis (Ctrl+V)"));
    auto *normalise = new QPushButton(QStringLiteral("&Normalise"));
    normalise->setObjectName(QStringLiteral("cmdNormalise"));
    normalise->setToolTip(QStringLiteral("Scales every mole percent so that they sum to 100"));
    tools->addWidget(testGas_, 1);
    tools->addWidget(paste);
    tools->addWidget(normalise);
    box->addLayout(tools);

    composition_ = new QTableWidget(static_cast<int>(kComponentCount), 1);
    composition_->setObjectName(QStringLiteral("tblComposition"));
    composition_->setHorizontalHeaderLabels({QStringLiteral("mol %")});
    QStringList names;
    for (const char *label : kComponentLabels)
        names << QString::fromLatin1(label);
    composition_->setVerticalHeaderLabels(names);
    composition_->horizontalHeader()->setStretchLastSection(true);
    composition_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    composition_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    composition_->setToolTip(QStringLiteral("Mole percent of each component, in AGA-8 order"));
    for (int row = 0; row < composition_->rowCount(); ++row) {
        auto *item = new QTableWidgetItem;
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        item->setToolTip(QStringLiteral("%1, mole percent").arg(names[row]));
        composition_->setItem(row, 0, item);
    }
    int height =
        composition_->horizontalHeader()->sizeHint().height() + 2 * composition_->frameWidth();
    for (int row = 0; row < composition_->rowCount(); ++row)
        height += composition_->rowHeight(row);
    composition_->setFixedHeight(height);
    box->addWidget(composition_);

    sum_ = new QLabel;
    sum_->setObjectName(QStringLiteral("lblSum"));
    sum_->setAutoFillBackground(true);
    box->addWidget(sum_);
    pasteNote_ = new QLabel;
    pasteNote_->setObjectName(QStringLiteral("lblPasteNote"));
    pasteNote_->setWordWrap(true);
    pasteNote_->setVisible(false);
    box->addWidget(pasteNote_);

    connect(gasKind_, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            gasKindChanged();
    });
    connect(testGas_, &QComboBox::activated, this, [this](int index) {
        if (index > 0)
            fillWithTestGas(index - 1);
    });
    connect(paste, &QPushButton::clicked, this,
            [this] { pasteGas(QApplication::clipboard()->text()); });
    connect(normalise, &QPushButton::clicked, this, &GasMeterDialog::normalise);
    // Fills block the table's signals: a change seen here is the user's own.
    connect(composition_, &QTableWidget::itemChanged, this, [this] {
        testGas_->setCurrentIndex(0);
        refreshSum();
        refreshDifference();
    });
    return group;
}

QWidget *GasMeterDialog::makeGrossGroup()
{
    auto *group = new QGroupBox(QStringLiteral("AGA-8 GROSS"));
    auto *gross = new QFormLayout(group);
    grossGravity_ = shownOnly(
        QStringLiteral("txtGrossGravity"), plain(window_.factor.inputs.SpecGravity),
        QStringLiteral("The window's gas specific gravity G, taken as GROSS's real relative "
                       "density at 60 °F and 14.73 psia"));
    gross->addRow(unitLabel(QStringLiteral("Relative density (window's G)"), grossGravity_),
                  grossGravity_);
    heatingValue_ = new QLineEdit;
    heatingValue_->setObjectName(QStringLiteral("txtHeatingValue"));
    heatingValue_->setToolTip(QStringLiteral(
        "Real gross heating value at 60 °F and 14.73 psia, Btu/ft³ (GROSS method 1)"));
    gross->addRow(unitLabel(QStringLiteral("&Heating value, Btu/ft³"), heatingValue_),
                  heatingValue_);
    nitrogen_ = new QLineEdit;
    nitrogen_->setObjectName(QStringLiteral("txtNitrogen"));
    nitrogen_->setToolTip(QStringLiteral("Nitrogen, mole percent (GROSS method 2)"));
    gross->addRow(unitLabel(QStringLiteral("N2 (nitrogen), mol %"), nitrogen_), nitrogen_);
    carbonDioxide_ = new QLineEdit;
    carbonDioxide_->setObjectName(QStringLiteral("txtCarbonDioxide"));
    carbonDioxide_->setToolTip(QStringLiteral("Carbon dioxide, mole percent (GROSS methods 1 "
                                              "and 2)"));
    gross->addRow(unitLabel(QStringLiteral("C&O2 (carbon dioxide), mol %"), carbonDioxide_),
                  carbonDioxide_);
    for (QLineEdit *edit : {heatingValue_, nitrogen_, carbonDioxide_})
        connect(edit, &QLineEdit::textChanged, this, &GasMeterDialog::refreshDifference);
    return group;
}

QWidget *GasMeterDialog::makeMeterGroup()
{
    auto *group = new QGroupBox(QStringLiteral("Meter"));
    auto *form = new QFormLayout(group);
    const FlowInputs &in = window_.factor.inputs;
    const QString measured =
        QStringLiteral(", as measured at %1 °F").arg(plain(kReferenceTemperatureDegF));

    auto *bore = shownOnly(QStringLiteral("txtBore"), plain(in.Plate),
                           QStringLiteral("The window's orifice bore P") + measured);
    form->addRow(unitLabel(QStringLiteral("Orifice bore, in"), bore), bore);
    auto *meter = shownOnly(QStringLiteral("txtMeter"), plain(in.Meter),
                            QStringLiteral("The window's meter inside diameter M") + measured);
    form->addRow(unitLabel(QStringLiteral("Meter inside diameter, in"), meter), meter);

    // As today's method converts it, whatever the settings.
    const GaugeReading &dial = window_.factor.gauges[2];
    const double inH2O60 = computeTodaysFlow(window_.factor, current_, in.Elev).differentialInH2O60;
    auto *differential =
        new QLabel(QStringLiteral("%1 %2 on the differential dial = %3 inH₂O at 60 °F")
                       .arg(plain(dial.value), dial.caption, NumberText::fixed(inH2O60, 4)));
    differential->setObjectName(QStringLiteral("lblDifferential"));
    differential->setToolTip(
        QStringLiteral(
            "The orifice equation takes the differential in inches of water at 60 °F (1 psi = "
            "%1 inH₂O)")
            .arg(plain(methods::kInH2O60PerPsi)));
    differential->setWordWrap(true);
    auto *differentialLabel = new QLabel(QStringLiteral("Differential"));
    differentialLabel->setToolTip(differential->toolTip());
    form->addRow(differentialLabel, differential);

    const auto materialBox = [](const QString &name, const QString &tip) {
        auto *box = new QComboBox;
        box->setObjectName(name);
        for (std::size_t i = 0; i < std::size(kMaterials); ++i) {
            const double a = *methods::ExpansionOfMaterial(kMaterials[i]);
            box->addItem(QStringLiteral("%1, %2 × 10⁻⁶/°F")
                             .arg(QLatin1String(kMaterialLabels[i]), plain(a * 1e6)),
                         QString::fromLatin1(kMaterials[i]));
        }
        box->setToolTip(tip);
        return box;
    };
    boreMaterial_ = materialBox(QStringLiteral("cboBoreMaterial"),
                                QStringLiteral("The plate's material, for its thermal expansion "
                                               "from 68 °F to the flowing temperature"));
    form->addRow(unitLabel(QStringLiteral("&Bore material"), boreMaterial_), boreMaterial_);
    pipeMaterial_ = materialBox(QStringLiteral("cboPipeMaterial"),
                                QStringLiteral("The meter tube's material, for its thermal "
                                               "expansion from 68 °F to the flowing temperature"));
    form->addRow(unitLabel(QStringLiteral("P&ipe material"), pipeMaterial_), pipeMaterial_);

    // Fixed at AGA-3's values: shown so that the user knows what the equation takes.
    const methods::OrificeReading defaults;
    auto *reference =
        shownOnly(QStringLiteral("txtReferenceTemperature"), plain(kReferenceTemperatureDegF),
                  QStringLiteral("Bore and meter are stated at this temperature"));
    form->addRow(unitLabel(QStringLiteral("Reference temperature, °F"), reference), reference);
    auto *kappa =
        shownOnly(QStringLiteral("txtIsentropicExponent"), plain(defaults.isentropic_exponent),
                  QStringLiteral("Isentropic exponent of the gas, for the expansion "
                                 "factor (AGA-3's fixed value)"));
    form->addRow(unitLabel(QStringLiteral("Isentropic exponent"), kappa), kappa);
    auto *viscosity = shownOnly(QStringLiteral("txtViscosity"),
                                plain(defaults.viscosity_Pa_s / methods::PaSFromCentipoise(1)),
                                QStringLiteral("Viscosity of the gas, for the Reynolds number "
                                               "(AGA-3's fixed value)"));
    form->addRow(unitLabel(QStringLiteral("Viscosity, cP"), viscosity), viscosity);

    for (QComboBox *box : {boreMaterial_, pipeMaterial_})
        connect(box, &QComboBox::currentIndexChanged, this, &GasMeterDialog::refreshDifference);
    return group;
}

QWidget *GasMeterDialog::makeConditionsGroup()
{
    auto *group = new QGroupBox(QStringLiteral("Conditions"));
    auto *form = new QFormLayout(group);
    const FlowInputs &in = window_.factor.inputs;

    atmospheric_ = new QLineEdit;
    atmospheric_->setObjectName(QStringLiteral("txtAtmosphericPressure"));
    atmospheric_->setToolTip(
        QStringLiteral("Added to the window's gauge pressure; by default the standard "
                       "atmosphere at the window's elevation. Type a measured value (%1 to %2 "
                       "psia) to use it instead")
            .arg(plain(kLowestAtmosphericPsia), plain(kHighestAtmosphericPsia)));
    atmosphericSource_ = new QLabel;
    atmosphericSource_->setObjectName(QStringLiteral("lblAtmosphericSource"));
    atmosphericReset_ = new QPushButton(QStringLiteral("From &elevation"));
    atmosphericReset_->setObjectName(QStringLiteral("cmdAtmosphericFromElevation"));
    atmosphericReset_->setToolTip(
        QStringLiteral("Back to the standard atmosphere at %1 ft").arg(plain(in.Elev)));
    auto *row = new QHBoxLayout;
    row->addWidget(atmospheric_, 1);
    row->addWidget(atmosphericReset_);
    form->addRow(unitLabel(QStringLiteral("&Atmospheric pressure, psia"), atmospheric_), row);
    form->addRow(QString(), atmosphericSource_);

    contractBase_ = new QRadioButton(
        QStringLiteral("The window's: %1 °F, %2 psia").arg(plain(in.Tb), plain(in.Pb)));
    contractBase_->setObjectName(QStringLiteral("optBaseContract"));
    contractBase_->setToolTip(QStringLiteral("Volumes and energy at the window's contract base "
                                             "temperature Tb and pressure Pb"));
    metricBase_ = new QRadioButton(QStringLiteral("Metric: %1 °C, %2 kPa")
                                       .arg(plain(methods::kMetricBase.temperature_K - 273.15),
                                            plain(methods::kMetricBase.pressure_Pa / 1000)));
    metricBase_->setObjectName(QStringLiteral("optBaseMetric"));
    metricBase_->setToolTip(QStringLiteral("Volumes and energy at 15 °C and 101.325 kPa; energy "
                                           "in GJ/d"));
    auto *bases = new QButtonGroup(group);
    bases->addButton(contractBase_);
    bases->addButton(metricBase_);
    auto *baseBox = new QVBoxLayout;
    baseBox->addWidget(contractBase_);
    baseBox->addWidget(metricBase_);
    auto *baseLabel = new QLabel(QStringLiteral("Base conditions"));
    baseLabel->setToolTip(contractBase_->toolTip());
    form->addRow(baseLabel, baseBox);

    connect(atmospheric_, &QLineEdit::textEdited, this, [this] {
        atmosphericFromElevation_ = false;
        atmospheric_->setPalette(QPalette());
        atmosphericSource_->setText(QStringLiteral("typed"));
        atmosphericReset_->setEnabled(true);
        refreshDifference();
    });
    connect(atmosphericReset_, &QPushButton::clicked, this, [this] {
        showAtmosphericFromElevation();
        refreshDifference();
    });
    connect(bases, &QButtonGroup::buttonToggled, this, &GasMeterDialog::refreshDifference);
    return group;
}

QWidget *GasMeterDialog::makeDifferenceGroup()
{
    auto *group = new QGroupBox(QStringLiteral("The difference explained"));
    auto *box = new QVBoxLayout(group);
    difference_ = new QTableWidget(0, 4);
    difference_->setObjectName(QStringLiteral("tblDifference"));
    difference_->setHorizontalHeaderLabels({QStringLiteral("Term"), QStringLiteral("Factor"),
                                            QStringLiteral("Today's"), QStringLiteral("Share, %")});
    difference_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < 4; ++column)
        difference_->horizontalHeader()->setSectionResizeMode(column,
                                                              QHeaderView::ResizeToContents);
    difference_->verticalHeader()->setVisible(false);
    // Room for the walk's terms and its total without a scroll bar of its own.
    constexpr int kWalkRows = 7;
    difference_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    difference_->setMinimumHeight(difference_->horizontalHeader()->sizeHint().height() +
                                  kWalkRows * difference_->verticalHeader()->defaultSectionSize() +
                                  2 * difference_->frameWidth());
    difference_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    difference_->setToolTip(QStringLiteral(
        "From the factor method's flow to today's flow, one term replaced at a time; the shares "
        "add up to the whole difference"));
    differenceNote_ = new QLabel;
    differenceNote_->setObjectName(QStringLiteral("lblDifferenceNote"));
    differenceNote_->setWordWrap(true);
    box->addWidget(difference_, 1);
    box->addWidget(differenceNote_);
    return group;
}

void GasMeterDialog::showSettings(const CompareSettings &s)
{
    standard_->setCurrentIndex(standard_->findData(static_cast<int>(s.standard)));
    isoTaps_ = s.taps;
    taps_->setCurrentIndex(taps_->findData(static_cast<int>(s.taps)));
    standardChanged();
    (s.staticTap == methods::StaticTap::Upstream ? upstream_ : downstream_)->setChecked(true);

    for (int row = 0; row < composition_->rowCount(); ++row) {
        const double x = s.composition[static_cast<std::size_t>(row)];
        QTableWidgetItem *item = composition_->item(row, 0);
        const QString text = plain(x * 100);
        item->setData(kStoredRole, x);
        item->setData(kShownRole, text);
        item->setText(text);
    }
    setLeftAlone(heatingValue_, s.grossHeatingValue,
                 std::isfinite(s.grossHeatingValue) ? plain(s.grossHeatingValue) : QString());
    setLeftAlone(nitrogen_, s.grossNitrogen, plain(s.grossNitrogen * 100));
    setLeftAlone(carbonDioxide_, s.grossCarbonDioxide, plain(s.grossCarbonDioxide * 100));

    if (s.atmosphericPressurePsia) {
        atmosphericFromElevation_ = false;
        setLeftAlone(atmospheric_, *s.atmosphericPressurePsia, plain(*s.atmosphericPressurePsia));
        atmosphericSource_->setText(QStringLiteral("typed"));
        atmosphericReset_->setEnabled(true);
    } else {
        showAtmosphericFromElevation();
    }

    for (auto [box, name] :
         {std::pair{boreMaterial_, s.boreMaterial}, std::pair{pipeMaterial_, s.pipeMaterial}}) {
        int index = box->findData(name);
        if (index < 0) {
            // A material this dialog does not list (written by another tool) stays as it is.
            box->addItem(name, name);
            index = box->count() - 1;
        }
        box->setCurrentIndex(index);
    }
    (s.base == CompareSettings::Base::Contract ? contractBase_ : metricBase_)->setChecked(true);

    gasKind_->button(static_cast<int>(s.gasKind))->setChecked(true);
    gasKindChanged();
    refreshSum();
    refreshDifference();
}

void GasMeterDialog::setLeftAlone(QLineEdit *edit, double stored, const QString &text)
{
    edit->setText(text);
    edit->setProperty(kStoredProperty, stored);
    edit->setProperty(kShownProperty, text);
}

std::optional<double> GasMeterDialog::storedIn(const QLineEdit *edit, double scale) const
{
    if (edit->text() == edit->property(kShownProperty).toString())
        return edit->property(kStoredProperty).toDouble();
    const std::optional<double> value = NumberText::parse(edit->text());
    return value ? std::optional(*value * scale) : std::nullopt;
}

std::optional<double> GasMeterDialog::percentIn(int row, QString *problem) const
{
    const QTableWidgetItem *item = composition_->item(row, 0);
    const QString text = item->text();
    if (text.trimmed().isEmpty())
        return 0.0;
    const std::optional<double> value = NumberText::parse(text);
    if (!value || *value < 0 || *value > 100) {
        if (problem)
            *problem =
                QStringLiteral("Mole percent of %1: \"%2\" is not a number from 0 to 100.")
                    .arg(QLatin1String(kComponentLabels[static_cast<std::size_t>(row)]), text);
        return std::nullopt;
    }
    return value;
}

void GasMeterDialog::setPercent(int row, double percent)
{
    QTableWidgetItem *item = composition_->item(row, 0);
    const QString text = plain(percent);
    item->setData(kStoredRole, percent / 100);
    item->setData(kShownRole, text);
    item->setText(text);
}

double GasMeterDialog::atmosphericFromElevation() const
{
    return atmosphericPressureFromElevation(window_.factor.inputs.Elev);
}

void GasMeterDialog::showAtmosphericFromElevation()
{
    atmosphericFromElevation_ = true;
    const double p = atmosphericFromElevation();
    setLeftAlone(atmospheric_, p, std::isfinite(p) ? NumberText::fixed(p, 3) : QStringLiteral("—"));
    // Greyed while it follows the elevation; typing over it makes it the user's own.
    QPalette grey = atmospheric_->palette();
    grey.setColor(QPalette::Text, grey.color(QPalette::Disabled, QPalette::Text));
    atmospheric_->setPalette(grey);
    atmosphericSource_->setText(
        QStringLiteral("from elevation (%1 ft)").arg(plain(window_.factor.inputs.Elev)));
    atmosphericReset_->setEnabled(false);
}

void GasMeterDialog::standardChanged()
{
    const bool aga3 =
        standard_->currentData().toInt() == static_cast<int>(methods::OrificeStandard::Aga3_1992);
    const methods::Taps keep = isoTaps_;
    taps_->setEnabled(!aga3);
    taps_->setCurrentIndex(taps_->findData(static_cast<int>(aga3 ? methods::Taps::Flange : keep)));
    isoTaps_ = keep;
    refreshDifference();
}

void GasMeterDialog::gasKindChanged()
{
    const auto kind = static_cast<CompareSettings::GasKind>(gasKind_->checkedId());
    const bool composition = kind == CompareSettings::GasKind::Composition;
    composition_->setEnabled(composition);
    sum_->setEnabled(composition);
    heatingValue_->setEnabled(kind == CompareSettings::GasKind::Gross1);
    nitrogen_->setEnabled(kind == CompareSettings::GasKind::Gross2);
    carbonDioxide_->setEnabled(!composition);
    refreshSum();
    refreshDifference();
}

void GasMeterDialog::refreshSum()
{
    double sum = 0;
    QString problem;
    for (int row = 0; row < composition_->rowCount() && problem.isEmpty(); ++row)
        if (const std::optional<double> p = percentIn(row, &problem))
            sum += *p;
    QPalette palette;
    if (!composition_->isEnabled()) {
        // Not in use: no mark that would call for attention.
        sum_->setText(QStringLiteral("Sum: %1 %").arg(NumberText::fixed(sum, 4)));
        sum_->setToolTip(QString());
    } else if (!problem.isEmpty()) {
        sum_->setText(QStringLiteral("Sum: —"));
        sum_->setToolTip(problem);
        palette.setColor(QPalette::Window, FindingsView::ErrorTint);
    } else {
        sum_->setText(QStringLiteral("Sum: %1 %").arg(NumberText::fixed(sum, 4)));
        // Marked as methods::CheckComposition will take it: within its tolerance of 100 the
        // gas is used as given, a little further off it is normalised, beyond that refused.
        methods::Composition x{};
        for (int row = 0; row < composition_->rowCount(); ++row)
            x[static_cast<std::size_t>(row)] = *percentIn(row, nullptr) / 100;
        const methods::CheckedComposition checked = methods::CheckComposition(x);
        QString tip = QStringLiteral("The mole percents sum to 100");
        for (const methods::Finding &f : checked.findings) {
            tip = localizedSentence(f.message);
            palette.setColor(QPalette::Window, f.severity == methods::Severity::Error
                                                   ? FindingsView::ErrorTint
                                                   : FindingsView::WarningTint);
        }
        sum_->setToolTip(tip);
    }
    sum_->setPalette(palette);
}

void GasMeterDialog::fillWithTestGas(int index)
{
    const TestGas &gas = testGases().at(index);
    {
        const QSignalBlocker quiet(composition_);
        for (std::size_t i = 0; i < kComponentCount; ++i)
            setPercent(static_cast<int>(i), gas.percent[i]);
    }
    gasKind_->button(static_cast<int>(CompareSettings::GasKind::Composition))->setChecked(true);
    pasteNote_->setVisible(false);
    refreshSum();
    refreshDifference();
}

void GasMeterDialog::pasteGas(const QString &text)
{
    const PastedGas pasted = readPastedGas(text);
    pasteNote_->setText(pasted.note);
    pasteNote_->setVisible(true);
    if (!pasted.percent)
        return;
    {
        const QSignalBlocker quiet(composition_);
        for (std::size_t i = 0; i < kComponentCount; ++i)
            setPercent(static_cast<int>(i), (*pasted.percent)[i]);
    }
    testGas_->setCurrentIndex(0);
    gasKind_->button(static_cast<int>(CompareSettings::GasKind::Composition))->setChecked(true);
    refreshSum();
    refreshDifference();
}

void GasMeterDialog::normalise()
{
    Percents p{};
    double sum = 0;
    for (int row = 0; row < composition_->rowCount(); ++row) {
        QString problem;
        const std::optional<double> value = percentIn(row, &problem);
        if (!value) {
            dialogs_.warningMessage(this, problem, windowTitle());
            return;
        }
        p[static_cast<std::size_t>(row)] = *value;
        sum += *value;
    }
    if (!(sum > 0)) {
        dialogs_.warningMessage(this,
                                QStringLiteral("Gas composition: every mole percent is 0; "
                                               "there is nothing to normalise."),
                                windowTitle());
        return;
    }
    {
        const QSignalBlocker quiet(composition_);
        for (int row = 0; row < composition_->rowCount(); ++row)
            setPercent(row, p[static_cast<std::size_t>(row)] * 100 / sum);
    }
    refreshSum();
    refreshDifference();
}

std::variant<CompareSettings, QString> GasMeterDialog::edited(QWidget **field) const
{
    const auto at = [field](QWidget *where) {
        if (field)
            *field = where;
    };
    CompareSettings s = current_;
    s.standard = static_cast<methods::OrificeStandard>(standard_->currentData().toInt());
    s.taps = static_cast<methods::Taps>(taps_->currentData().toInt());
    s.staticTap =
        upstream_->isChecked() ? methods::StaticTap::Upstream : methods::StaticTap::Downstream;
    s.gasKind = static_cast<CompareSettings::GasKind>(gasKind_->checkedId());
    s.boreMaterial = boreMaterial_->currentData().toString();
    s.pipeMaterial = pipeMaterial_->currentData().toString();
    s.base = contractBase_->isChecked() ? CompareSettings::Base::Contract
                                        : CompareSettings::Base::Metric;

    if (atmosphericFromElevation_) {
        s.atmosphericPressurePsia.reset();
    } else {
        const std::optional<double> p = storedIn(atmospheric_, 1);
        if (!p || *p < kLowestAtmosphericPsia || *p > kHighestAtmosphericPsia) {
            at(atmospheric_);
            return QStringLiteral("Atmospheric pressure: \"%1\" is not a pressure from %2 to %3 "
                                  "psia.")
                .arg(atmospheric_->text(), plain(kLowestAtmosphericPsia),
                     plain(kHighestAtmosphericPsia));
        }
        s.atmosphericPressurePsia = *p;
    }

    // The table keeps every row's exact fraction while its text is left alone.
    methods::Composition x = current_.composition;
    for (int row = 0; row < composition_->rowCount(); ++row) {
        const QTableWidgetItem *item = composition_->item(row, 0);
        QString problem;
        const std::optional<double> p = percentIn(row, &problem);
        if (!p) {
            if (s.gasKind == CompareSettings::GasKind::Composition) {
                at(composition_);
                return problem;
            }
            continue;
        }
        const bool leftAlone = item->text() == item->data(kShownRole).toString();
        x[static_cast<std::size_t>(row)] =
            leftAlone ? item->data(kStoredRole).toDouble() : *p / 100;
    }
    s.composition = x;
    if (s.gasKind == CompareSettings::GasKind::Composition) {
        const methods::CheckedComposition checked = methods::CheckComposition(x);
        for (const methods::Finding &f : checked.findings)
            if (f.severity == methods::Severity::Error) {
                at(composition_);
                return QStringLiteral("Gas composition: ") + localizedSentence(f.message);
            }
    }

    // A GROSS field not in use keeps its value when its text cannot be read. Percent fields
    // hold mole fractions.
    const auto gross = [&](QLineEdit *edit, bool used, const QString &field, bool percent,
                           double &value) -> std::optional<QString> {
        const std::optional<double> v = storedIn(edit, percent ? 0.01 : 1);
        const bool ok = v && (percent ? *v >= 0 && *v <= 1 : *v > 0);
        if (ok)
            value = *v;
        else if (used) {
            at(edit);
            return QStringLiteral("%1: \"%2\" is not a number %3.")
                .arg(field, edit->text(),
                     percent ? QStringLiteral("from 0 to 100") : QStringLiteral("greater than 0"));
        }
        return std::nullopt;
    };
    const bool m1 = s.gasKind == CompareSettings::GasKind::Gross1;
    const bool m2 = s.gasKind == CompareSettings::GasKind::Gross2;
    if (auto bad =
            gross(heatingValue_, m1, QStringLiteral("Heating value"), false, s.grossHeatingValue))
        return *bad;
    if (auto bad = gross(nitrogen_, m2, QStringLiteral("N2"), true, s.grossNitrogen))
        return *bad;
    if (auto bad =
            gross(carbonDioxide_, m1 || m2, QStringLiteral("CO2"), true, s.grossCarbonDioxide))
        return *bad;
    if (m2 && s.grossNitrogen + s.grossCarbonDioxide >= 1) {
        at(nitrogen_);
        return QStringLiteral("N2 and CO2: together %1 mol %; they must leave room for the "
                              "hydrocarbons.")
            .arg(plain((s.grossNitrogen + s.grossCarbonDioxide) * 100));
    }
    if (m1 || m2) {
        const double g = window_.factor.inputs.SpecGravity;
        if (!(g > 0))
            return QStringLiteral("Relative density: the window's G (%1) is not greater than 0.")
                .arg(plain(g));
        s.grossGravity = g;
    }
    return s;
}

bool GasMeterDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel && watched->isWidgetType() &&
        !static_cast<QWidget *>(watched)->hasFocus()) {
        QCoreApplication::sendEvent(scroll_->verticalScrollBar(), event);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void GasMeterDialog::accept()
{
    QWidget *field = nullptr;
    const std::variant<CompareSettings, QString> read = edited(&field);
    if (const QString *problem = std::get_if<QString>(&read)) {
        dialogs_.warningMessage(this, *problem, windowTitle());
        if (field)
            field->setFocus();
        return;
    }
    accepted_ = std::get<CompareSettings>(read);
    QDialog::accept();
}

void GasMeterDialog::refreshDifference()
{
    if (!ready_)
        return;
    difference_->setRowCount(0);
    const std::variant<CompareSettings, QString> read = edited();
    if (const QString *problem = std::get_if<QString>(&read)) {
        differenceNote_->setText(*problem);
        return;
    }
    const TodaysFlow today = computeTodaysFlow(window_.factor, std::get<CompareSettings>(read),
                                               window_.factor.inputs.Elev);
    const auto addRow = [this](const QString &name, double factor, double todays, double share) {
        const int row = difference_->rowCount();
        difference_->insertRow(row);
        const QString texts[] = {name, termText(factor), termText(todays), shareText(share)};
        for (int column = 0; column < 4; ++column) {
            auto *item = new QTableWidgetItem(texts[column]);
            if (column > 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            difference_->setItem(row, column, item);
        }
    };
    for (const DifferenceStep &step : today.steps)
        addRow(step.name, step.factor, step.today, step.share);
    QStringList note;
    if (!today.steps.isEmpty()) {
        addRow(QStringLiteral("Total"), TodaysFlow::kNaN, TodaysFlow::kNaN,
               today.differencePercent);
        note << QStringLiteral("Today's flow %1 %2, %3 % from the factor method's.")
                    .arg(QLocale().toString(today.flow, 'g', 6), today.flowUnit,
                         shareText(today.differencePercent));
    } else {
        note << QStringLiteral("No flow of both methods to compare.");
    }
    note << today.findingLines();
    differenceNote_->setText(note.join(QLatin1Char('\n')));
}
