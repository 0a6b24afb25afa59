/*
 * Turns station names into file names and back, and keeps each station as an INI file in one
 * folder: section "Station" holds the name and meter ID, "Settings" every input but the window
 * bounds, and the comparison section holds the compare keys. StationCommands connects the sheet's
 * save and open requests to dialogs. Saving asks for a name, escapes it with fileNameFor, confirms
 * any replacement, collects the window's texts through saveInputs and writes the file atomically.
 * Opening lists the folder, reads the picked file into a Station plus its Problems, and applies it
 * through applyInputs. Every unusable value is then reported in a single warning.
 */
#include "Station.h"

#include "AtomicWrite.h"
#include "Dialogs.h"
#include "DialUnits.h"
#include "frmBrisko.h"
#include "IniFile.h"
#include "SheetCommands.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>

namespace {
const QString kStationSection = QStringLiteral("Station");
const QString kSettingsSection = QStringLiteral("Settings");
// The same section name the settings file uses, so compareKeys and compareFromKeys work the same
// way on both files.
const QString kCompare = QString::fromLatin1(kCompareSection);
const QString kNameKey = QStringLiteral("Name");
const QString kMeterIdKey = QStringLiteral("MeterID");
const QString kSuffix = QStringLiteral(".ini");
const QString kEllipsis = QStringLiteral("\u2026");
const QString kSaveTitle = QStringLiteral("Save station");
const QString kOpenTitle = QStringLiteral("Open station");

// A file name's bytes on the common file systems, less room for the temporary file an atomic
// write puts beside it (its name is the file's with a few characters more).
constexpr qsizetype kMaxFileNameBytes = 200;

// What a station keeps: every setting but the window's bounds.
bool isStationInput(Setting setting)
{
    // Only the four bounds are excluded; any other setting, including one added to the enum later,
    // falls to default and is kept with the station.
    switch (setting) {
    case Setting::MainLeft:
    case Setting::MainTop:
    case Setting::MainWidth:
    case Setting::MainHeight:
        return false;
    default:
        return true;
    }
}

// The dial whose caption a setting holds, if it holds one.
std::optional<DialUnits::Dial> captionDial(Setting setting)
{
    // Maps a caption setting to its gauge slot, e.g. Setting::USCaption gives slot 1. Min, max and
    // needle settings get nothing.
    for (const GaugeSettings &gauge : kGaugeSettings)
        if (gauge.caption == setting)
            return DialUnits::Dial(gauge.slot);
    return std::nullopt;
}

// Only the part before the first dot counts: "com3.txt" gives "COM3", which matches. "COM10" is
// five characters and "COM0" has a digit below 1, so neither matches.
bool isWindowsDeviceName(const QString &name)
{
    // CON, PRN, AUX, NUL, COM1-9, LPT1-9, with any extension, in any letter case.
    const QString base = name.section(QLatin1Char('.'), 0, 0).trimmed().toUpper();
    static const QStringList fixed{"CON", "PRN", "AUX", "NUL"};
    if (fixed.contains(base))
        return true;
    return base.size() == 4 &&
           (base.startsWith(QLatin1String("COM")) || base.startsWith(QLatin1String("LPT"))) &&
           base[3] >= QLatin1Char('1') && base[3] <= QLatin1Char('9');
}

} // namespace

StationFolder::StationFolder(const QString &path) : path_(path) {}

QString StationFolder::userPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/stations");
}

std::optional<QString> StationFolder::fileNameFor(const QString &name, QString *why)
{
    // Everything below checks and escapes the trimmed name, so surrounding blanks never reach the
    // file name.
    const QString n = name.trimmed();
    if (n.isEmpty()) {
        *why = QStringLiteral("a station needs a name");
        return std::nullopt;
    }
    // Rejected rather than escaped: such a name could not be typed again or shown in one list
    // line.
    for (const QChar c : n)
        if (c.category() == QChar::Other_Control) {
            *why = QStringLiteral("a name cannot hold line breaks, tabs or other control "
                                  "characters");
            return std::nullopt;
        }

    // Every character that a file system reserves, the escape character itself, and the dots
    // that could make a name mean a folder or a hidden file.
    static const QString reserved = QStringLiteral("<>:\"/\\|?*%");
    // Escapes a character as '%' plus its code in upper-case hex, which nameOfFile undoes by
    // percent-decoding; '%' is itself reserved so a literal percent survives the round trip.
    // Example: "a..b" has two doubled dots and gives "a%2E%2Eb"; "A/B" gives "A%2FB".
    QString file;
    for (qsizetype i = 0; i < n.size(); ++i) {
        const QChar c = n[i];
        const bool dot = c == QLatin1Char('.');
        // The end checks come first, so n[i - 1] and n[i + 1] are never read outside the string.
        const bool looseDot = dot && (i == 0 || i == n.size() - 1 || n[i - 1] == QLatin1Char('.') ||
                                      n[i + 1] == QLatin1Char('.'));
        // Escaping only the first character is enough to break the device name: "CON" becomes
        // "%43ON".
        const bool device = i == 0 && isWindowsDeviceName(n);
        if (reserved.contains(c) || looseDot || device)
            file += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            file += c;
    }
    file += kSuffix;
    // Measured in UTF-8 bytes after the suffix is added, since that is what the file system
    // stores; non-Latin names reach the limit with fewer characters.
    if (file.toUtf8().size() > kMaxFileNameBytes) {
        *why = QStringLiteral("the name is too long for a file name");
        return std::nullopt;
    }
    return file;
}

QString StationFolder::nameOfFile(const QString &fileName)
{
    QString base = fileName;
    // The suffix is matched in any letter case, because list() may find "X.INI" on a file system
    // that ignores case.
    if (base.endsWith(kSuffix, Qt::CaseInsensitive))
        base.chop(kSuffix.size());
    // Percent-decodes any %xx sequence, so names from fileNameFor come back as typed, e.g.
    // "%43ON.ini" gives "CON".
    return QUrl::fromPercentEncoding(base.toUtf8());
}

QString StationFolder::filePath(const QString &fileName) const
{
    return QDir(path_).filePath(fileName);
}

QList<StationFolder::Entry> StationFolder::list() const
{
    QList<Entry> entries;
    const QDir dir(path_);
    for (const QFileInfo &info :
         dir.entryInfoList({QStringLiteral("*") + kSuffix}, QDir::Files | QDir::Readable)) {
        // Starts from the decoded file name and an empty meter ID. A file that cannot be read or
        // parsed is still listed this way.
        Entry e{nameOfFile(info.fileName()), {}, info.absoluteFilePath(), info.lastModified()};
        QString ignored;
        if (const auto data = SettingsStore::readTextFile(info.absoluteFilePath(), &ignored)) {
            const IniFile file = IniFile::parse(*data);
            // A blank stored name does not replace the file name.
            if (const auto name = file.value(kStationSection, kNameKey);
                name && !name->trimmed().isEmpty())
                e.name = name->trimmed();
            e.meterId = file.value(kStationSection, kMeterIdKey).value_or(QString()).trimmed();
        }
        entries.append(e);
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true); // "Meter 9" before "Meter 10"
    // A stable sort keeps the folder's order for names the collator ranks equal.
    std::stable_sort(entries.begin(), entries.end(), [&](const Entry &a, const Entry &b) {
        return collator.compare(a.name, b.name) < 0;
    });
    return entries;
}

QString StationFolder::write(const Station &station, const QString &filePath) const
{
    const QString folder = QFileInfo(filePath).absolutePath();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        return QStringLiteral("the folder %1 cannot be created")
            .arg(QDir::toNativeSeparators(folder));
    IniFile file;
    file.setValue(kStationSection, kNameKey, station.name);
    file.setValue(kStationSection, kMeterIdKey, station.meterId);
    // Walks kSettingKeys rather than station.inputs, so the file always holds every station key in
    // table order; a missing input is written as its default text.
    for (const SettingKey &k : kSettingKeys)
        if (isStationInput(k.setting)) {
            const auto it = station.inputs.find(k.setting);
            file.setValue(kSettingsSection, QString::fromLatin1(k.key),
                          it != station.inputs.end() ? it->second
                                                     : QString::fromLatin1(k.defaultText));
        }
    for (const auto &[key, text] : compareKeys(station.compare))
        file.setValue(kCompare, key, text);
    return writeAtomically(filePath, file.toBytes());
}

std::optional<Station> StationFolder::read(const QString &filePath, Problems *problems,
                                           QString *error) const
{
    const auto data = SettingsStore::readTextFile(filePath, error);
    if (!data)
        return std::nullopt;
    const IniFile file = IniFile::parse(*data);
    Station station;
    station.name = file.value(kStationSection, kNameKey).value_or(QString()).trimmed();
    if (station.name.isEmpty())
        station.name = nameOfFile(QFileInfo(filePath).fileName());
    station.meterId = file.value(kStationSection, kMeterIdKey).value_or(QString()).trimmed();
    for (const SettingKey &k : kSettingKeys) {
        if (!isStationInput(k.setting))
            continue;
        const QString key = QString::fromLatin1(k.key);
        // A key absent from the file silently takes the default; only a present but unusable
        // caption is reported below.
        QString text =
            file.value(kSettingsSection, key).value_or(QString::fromLatin1(k.defaultText));
        // A caption that names no unit would have the dial's numbers read in its first unit.
        if (const auto dial = captionDial(k.setting); dial && !DialUnits::find(*dial, text)) {
            // Keeps the text as the file held it, so the report can quote it.
            problems->settings[k.setting] = text;
            text = QString::fromLatin1(k.defaultText);
        }
        station.inputs[k.setting] = text;
    }
    // plainValue gives an unquoted value with its ';' intact. Compare values that cannot be read
    // add one line each to problems->compare.
    station.compare = compareFromKeys(
        [&](const QString &key) { return file.plainValue(kCompare, key); }, &problems->compare);
    return station;
}

StationCommands::StationCommands(frmBrisko &window, SheetCommands &sheet, Dialogs &dialogs,
                                 const QString &folder)
    : QObject(&window), window_(window), sheet_(sheet), dialogs_(dialogs), folder_(folder)
{
    // The window is the QObject parent, so these connections last as long as the window.
    connect(&sheet_, &SheetCommands::saveStationRequested, this, &StationCommands::saveStation);
    connect(&sheet_, &SheetCommands::openStationRequested, this, &StationCommands::openStation);
}

void StationCommands::saveStation()
{
    const auto answers = dialogs_.inputForm(
        &window_, kSaveTitle,
        {QStringLiteral("Station name:"), QStringLiteral("Meter ID (optional):")},
        {sheet_.stationName(), sheet_.stationMeterId()});
    // A cancelled form gives nothing. Anything other than two answers is also ignored.
    if (!answers || answers->size() != 2)
        return;
    const QString name = answers->at(0).trimmed();
    const QString meterId = answers->at(1).trimmed();

    QString why;
    const auto fileName = StationFolder::fileNameFor(name, &why);
    if (!fileName) {
        dialogs_.warningMessage(
            &window_, QStringLiteral("The station name \"%1\" cannot be used: %2.").arg(name, why),
            kSaveTitle);
        return;
    }
    const QString path = folder_.filePath(*fileName);
    // Decides both the replace question and the closing sentence of the failure message.
    const bool replacing = QFileInfo::exists(path);
    if (replacing) {
        // The name stored in the file: on a file system that ignores letter case it may differ.
        QString stored = name, ignored;
        StationFolder::Problems problems;
        // If the old file cannot be read, the typed name is shown instead, and the read error is
        // dropped.
        if (const auto old = folder_.read(path, &problems, &ignored))
            stored = old->name;
        if (!dialogs_.question(
                &window_,
                QStringLiteral("A station \"%1\" is already saved (%2). Replace it with the "
                               "window's inputs?")
                    .arg(stored,
                         QLocale().toString(QFileInfo(path).lastModified(), QLocale::ShortFormat)),
                kSaveTitle))
            return;
    }

    // The inputs start empty and are filled through saveInputs with the same texts the Close
    // button stores. The compare part comes from storedCompareSettings, which may add the gross G
    // of the last calculation.
    Station station{name, meterId, {}, window_.storedCompareSettings()};
    window_.saveInputs(
        [&](Setting setting, const QString &text) { station.inputs[setting] = text; });
    if (const QString reason = folder_.write(station, path); !reason.isEmpty()) {
        dialogs_.criticalMessage(
            &window_,
            QStringLiteral("The station \"%1\" could not be saved as %2: %3.%4")
                .arg(name, QDir::toNativeSeparators(path), reason,
                     replacing ? QStringLiteral(" The station saved before is kept as it was.")
                               : QString()),
            kSaveTitle);
        return;
    }
    // Runs only after a successful write, so the sheet never names a station that was not saved.
    sheet_.setStation(name, meterId);
}

void StationCommands::openStation()
{
    const QList<StationFolder::Entry> entries = folder_.list();
    if (entries.isEmpty()) {
        dialogs_.warningMessage(
            &window_,
            QStringLiteral("No station is saved in %1 yet. \"Save station%2\" keeps the window's "
                           "inputs under a name.")
                .arg(QDir::toNativeSeparators(folder_.path()), kEllipsis),
            kOpenTitle);
        return;
    }
    QStringList items;
    for (const StationFolder::Entry &e : entries)
        items << (e.meterId.isEmpty() ? e.name
                                      : QStringLiteral("%1  (meter %2)").arg(e.name, e.meterId)) +
                     QStringLiteral("  \u2014 saved %1")
                         .arg(QLocale().toString(e.saved, QLocale::ShortFormat));
    const int index = dialogs_.pickItem(&window_, kOpenTitle, QStringLiteral("Station:"), items);
    // A negative index means the pick was cancelled.
    if (index < 0 || index >= entries.size())
        return;

    const QString path = entries[index].filePath;
    StationFolder::Problems problems;
    QString error;
    const auto station = folder_.read(path, &problems, &error);
    if (!station) {
        dialogs_.criticalMessage(&window_,
                                 QStringLiteral("The station file %1 could not be read: %2.")
                                     .arg(QDir::toNativeSeparators(path), error),
                                 kOpenTitle);
        return;
    }
    // Any setting missing from the station takes its default text. A rejected value overwrites any
    // caption problem already noted for that setting. The compare settings are applied while
    // recalculation is held, so the single recalculation covers them too.
    window_.applyInputs(
        [&](Setting setting) {
            const auto it = station->inputs.find(setting);
            return it != station->inputs.end()
                       ? it->second
                       : QString::fromLatin1(settingKey(setting).defaultText);
        },
        [&](Setting setting, const QString &text) { problems.settings[setting] = text; },
        [&] { window_.panel().setCompareSettings(station->compare); });
    sheet_.setStation(station->name, station->meterId);
    // One message for all, in the order of the file's sections and keys.
    QStringList lines;
    // problems.settings is a std::map keyed by Setting, so it runs in enum order, which is the
    // order of kSettingKeys and of the file.
    for (const auto &[setting, text] : problems.settings) {
        const SettingKey &k = settingKey(setting);
        lines << QStringLiteral("%1/%2 \"%3\": %4 is used.")
                     .arg(kSettingsSection, QString::fromLatin1(k.key), text,
                          QString::fromLatin1(k.defaultText));
    }
    // The compare lines follow the settings, matching the order of the sections in the file.
    lines += problems.compare;
    if (!lines.isEmpty())
        dialogs_.warningMessage(
            &window_,
            QStringLiteral("The station \"%1\" holds values that cannot be used; each takes its "
                           "default instead:\n%2")
                .arg(station->name, lines.join(QLatin1Char('\n'))),
            kOpenTitle);
}
