#pragma once

#include "Calculation.h"
#include "CompareSettings.h"

#include <QDialog>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <variant>

class Dialogs;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QTableWidget;

// What the gas and meter dialog takes from the window: its last calculation, whose G, Tb, Pb,
// elevation, bore, meter and differential are the ones today's method is compared on.
struct GasMeterWindowInputs
{
    Calculation factor;
};

// One of the AGA-8 test gases, in mole percent in AGA-8 order.
struct TestGas
{
    QString name;
    std::array<double, methods::kComponentCount> percent{};
};

// The five AGA-8 test gases the program carries as examples.
const QList<TestGas> &testGases();

// A gas analysis as pasted: a column (or row) of 21 numbers in AGA-8 order, or lines of a name
// and a value ("Methane<TAB>96.5222", "i-C4  0.0977"). Values that sum to about 1, methane among
// them, are taken as mole fractions, otherwise as mole percent.
struct PastedGas
{
    std::optional<std::array<double, methods::kComponentCount>> percent; // nothing: not a gas
    QStringList notUnderstood; // lines that were skipped, each with why
    QString note;              // what was read, or why nothing was
};
PastedGas readPastedGas(const QString &text, const QLocale &locale = QLocale());

// The component a name from a gas analysis means ("Methane", "C1", "CH4", "i-C4", "nC5",
// "Carbon dioxide", "H2S", "Water", ...), or nothing.
std::optional<methods::Component> componentFromAnalysisName(const QString &name);

// The settings of today's method that the window's own inputs do not hold: standard and taps,
// the gas, atmospheric pressure, materials and base conditions, with what the window gives
// shown beside them. OK checks every field and refuses, naming the field, what cannot be used.
class GasMeterDialog : public QDialog
{
    Q_OBJECT

public:
    GasMeterDialog(Dialogs &dialogs, const CompareSettings &current,
                   const GasMeterWindowInputs &window, QWidget *owner = nullptr);

    // Opens the dialog modal to owner; the edited settings on OK, nothing on Cancel.
    static std::optional<CompareSettings> edit(QWidget *owner, Dialogs &dialogs,
                                               const CompareSettings &current,
                                               const GasMeterWindowInputs &window);

    // The settings as the fields hold them, or a message naming the first field that cannot be
    // used (and, given field, that field).
    std::variant<CompareSettings, QString> edited(QWidget **field = nullptr) const;
    // The settings accepted by OK (the current ones until then).
    const CompareSettings &settings() const { return accepted_; }

    // The atmospheric pressure the window's elevation gives, psia.
    double atmosphericFromElevation() const;

    // Fills the composition with testGases()[index].
    void fillWithTestGas(int index);
    // Fills the composition from pasted text and says what was read.
    void pasteGas(const QString &text);
    void normalise();

    void accept() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *makeStandardGroup();
    QWidget *makeGasGroup();
    QWidget *makeGrossGroup();
    QWidget *makeMeterGroup();
    QWidget *makeConditionsGroup();
    QWidget *makeDifferenceGroup();

    void showSettings(const CompareSettings &s);
    void setPercent(int row, double percent);
    // Shows text in edit for the stored value, which storedIn gives back exactly while the text
    // is left alone; else the text read as a number, times scale.
    void setLeftAlone(QLineEdit *edit, double stored, const QString &text);
    std::optional<double> storedIn(const QLineEdit *edit, double scale) const;
    std::optional<double> percentIn(int row, QString *problem) const;
    void showAtmosphericFromElevation();
    void standardChanged();
    void gasKindChanged();
    void refreshSum();
    void refreshDifference();

    Dialogs &dialogs_;
    const CompareSettings current_;
    const GasMeterWindowInputs window_;
    CompareSettings accepted_;
    bool ready_ = false; // the fields hold the settings: the difference can be shown
    bool atmosphericFromElevation_ = true;
    methods::Taps isoTaps_ = methods::Taps::Flange; // kept while AGA-3 shows flange taps

    QComboBox *standard_ = nullptr;
    QComboBox *taps_ = nullptr;
    QRadioButton *upstream_ = nullptr;
    QRadioButton *downstream_ = nullptr;
    QButtonGroup *gasKind_ = nullptr;
    QTableWidget *composition_ = nullptr;
    QLabel *sum_ = nullptr;
    QComboBox *testGas_ = nullptr;
    QLabel *pasteNote_ = nullptr;
    QLineEdit *grossGravity_ = nullptr;
    QLineEdit *heatingValue_ = nullptr;
    QLineEdit *nitrogen_ = nullptr;
    QLineEdit *carbonDioxide_ = nullptr;
    QLineEdit *atmospheric_ = nullptr;
    QLabel *atmosphericSource_ = nullptr;
    QPushButton *atmosphericReset_ = nullptr;
    QComboBox *boreMaterial_ = nullptr;
    QComboBox *pipeMaterial_ = nullptr;
    QRadioButton *contractBase_ = nullptr;
    QRadioButton *metricBase_ = nullptr;
    QTableWidget *difference_ = nullptr;
    QLabel *differenceNote_ = nullptr;
    QScrollArea *scroll_ = nullptr;
};
