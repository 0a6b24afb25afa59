#pragma once

#include "CompareSettings.h"
#include "SettingsStore.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>

class Dialogs;
class SheetCommands;
class frmBrisko;

// A meter the user measures, by name: every input of the window (the settings' keys but the
// window's bounds, with the same texts, and what today's method needs), and an optional meter ID.
struct Station
{
    QString name;
    QString meterId;
    std::map<Setting, QString> inputs;
    CompareSettings compare;
};

// The stations of the user, one file each in a folder, in the settings file's INI format:
// section "Station" with the name and meter ID, section "Settings" with the inputs, and
// section "Compare" as the settings file has it.
class StationFolder
{
public:
    explicit StationFolder(const QString &path = userPath());

    // The user's data folder's "stations".
    static QString userPath();
    QString path() const { return path_; }

    // The file name that keeps a station of this name: reserved characters, leading, trailing
    // and doubled dots and the system's device names are escaped, so every name stays a file
    // inside the folder. Nothing when no file can be named so (an empty name, control
    // characters, too long); *why then says why.
    static std::optional<QString> fileNameFor(const QString &name, QString *why);
    // The name a file of the folder was made for.
    static QString nameOfFile(const QString &fileName);
    QString filePath(const QString &fileName) const;

    struct Entry
    {
        QString name, meterId, filePath;
        QDateTime saved;
    };
    // Every station in the folder, by name in the user's collation.
    QList<Entry> list() const;

    // Writes the station to filePath in one atomic replacement (the folder is created when
    // needed): a failure leaves the file that was there. Empty on success, else the reason.
    QString write(const Station &station, const QString &filePath) const;
    // Values of a station file that cannot be used, each taking its default instead.
    struct Problems
    {
        std::map<Setting, QString> settings; // with the text the file held
        QStringList compare;                 // a line each, naming key and value
    };
    // The station in filePath, or nothing with *error saying why it cannot be read. Keys that
    // are missing take their defaults silently; a gauge's caption that names no unit of its
    // dial and a value of section "Compare" that cannot be read take theirs into *problems.
    std::optional<Station> read(const QString &filePath, Problems *problems, QString *error) const;

private:
    QString path_;
};

// "Save station..." and "Open station..." of the right-hand column's menu: the window's
// inputs to a station file and back.
class StationCommands : public QObject
{
    Q_OBJECT

public:
    StationCommands(frmBrisko &window, SheetCommands &sheet, Dialogs &dialogs,
                    const QString &folder = StationFolder::userPath());

    // Asks for a name and meter ID and saves the window's inputs; asks before replacing a
    // station, and says why when the name cannot be used or the file cannot be written.
    void saveStation();
    // Lists the stations to pick one, applies its inputs and recalculates once; values that
    // cannot be used take their defaults and are reported in one message.
    void openStation();

private:
    frmBrisko &window_;
    SheetCommands &sheet_;
    Dialogs &dialogs_;
    StationFolder folder_;
};
