// Stations: every input of the window kept under a name in a file of its own, opened again
// through the start-up's restore, with a recalculation once all inputs are in place.
#include "CalculationSheet.h"
#include "GaugePanel.h"
#include "SheetCommands.h"
#include "Station.h"
#include "Unprivileged.h"
#include "UserName.h"
#include "WindowFixture.h"

#include <QAction>
#include <QProcess>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTextDocument>

#include <csignal>
#include <set>

#include <sys/resource.h>
#include <unistd.h>

using Inputs = std::map<Setting, QString>;

namespace {
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class StationsTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dataDir;
    WindowFixture fx;

    QString folder() const { return StationFolder::userPath(); }
    QStringList files() const { return QDir(folder()).entryList(QDir::Files | QDir::Hidden); }
    QString onlyFile() const
    {
        const QStringList f = files();
        return f.size() == 1 ? QDir(folder()).filePath(f[0]) : QString();
    }
    std::optional<QString> storedValue(const QString &path, const QString &section,
                                       const QString &key) const
    {
        return IniFile::parse(contents(path)).value(section, key);
    }

    void trigger(const char *item)
    {
        auto *action = fx.window->findChild<QAction *>(QString::fromLatin1(item));
        QVERIFY(action);
        action->trigger();
    }
    void save(const QString &name, const QString &meterId = {})
    {
        fx.dialogs.formAnswers.append(QStringList{name, meterId});
        trigger("mnuSaveStation");
    }
    void open(int index)
    {
        fx.dialogs.pickAnswers.append(index);
        trigger("mnuOpenStation");
    }
    Inputs inputs()
    {
        Inputs all;
        fx.window->saveInputs([&](Setting s, const QString &text) { all[s] = text; });
        return all;
    }
    QStringList headerNames()
    {
        QStringList names;
        const CalculationSheet sheet = fx.window->sheetCommands().sheet();
        for (const CalculationSheet::Row &r : sheet.header())
            names << r.name;
        return names;
    }
    QString headerValue(const QString &name)
    {
        const CalculationSheet sheet = fx.window->sheetCommands().sheet();
        for (const CalculationSheet::Row &r : sheet.header())
            if (r.name == name)
                return r.value;
        return {};
    }

    // A state unlike the defaults in every input: lists, fields, every dial, a preset.
    void setEveryInput()
    {
        fx.pick("ComboPlate", "0.7500");
        fx.pick("ComboMeter", "3.068");
        fx.child<QRadioButton>("Other")->click();
        fx.child("txtSpGr")->setText("0.65");
        fx.child("txtTb")->setText("65");
        fx.child("txtPb")->setText("14.696");
        fx.child("txtLat")->setText("30");
        fx.child("txtElev")->setText("1500");
        const struct
        {
            int slot;
            const char *caption;
            double min, max, needle;
        } dials[] = {{0, "DegC", -10, 60.5, 21.5},
                     {1, "Kpa", 100, 1500, 723.25},
                     {2, "inWC", 0, 200, 55.5},
                     {3, "1Km3/D", 0, 20, 0}};
        for (const auto &d : dials) {
            fx.setCaption(d.slot, d.caption);
            fx.gauge()->setScaleIndex(d.slot);
            QVERIFY(fx.gauge()->setScaleEnd(AGauge::ScaleEnd::Min, d.min));
            QVERIFY(fx.gauge()->setScaleEnd(AGauge::ScaleEnd::Max, d.max));
            if (d.slot < 3)
                fx.setNeedle(d.slot, d.needle);
        }
        fx.window->panel().setCompareSettings(unlikeTheDefaults());
        fx.window->UpdateFlowNeedle(); // the flow of these inputs
    }

    // The comparison on, and every setting of it other than its default.
    static CompareSettings unlikeTheDefaults()
    {
        CompareSettings compare;
        compare.enabled = true;
        compare.standard = methods::OrificeStandard::Iso5167_2003;
        compare.taps = methods::Taps::DAndDOver2;
        compare.staticTap = methods::StaticTap::Downstream;
        compare.gasKind = CompareSettings::GasKind::Composition;
        compare.composition[0] = 0.9;
        compare.composition[1] = 0.1;
        compare.atmosphericPressurePsia = 13.9;
        compare.boreMaterial = "monel";
        compare.pipeMaterial = "stainless";
        compare.base = CompareSettings::Base::Metric;
        return compare;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dataDir.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataDir.path()));
        if (!folder().startsWith(dataDir.path() + '/'))
            qFatal("the stations are not redirected: %s", qPrintable(folder()));
    }
    void init()
    {
        fx.reset();
        QDir(folder()).removeRecursively();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void everyInputComesBackAsSaved_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("en_US") << "en_US";
        QTest::newRow("de_DE") << "de_DE";
    }
    void everyInputComesBackAsSaved()
    {
        QFETCH(QString, locale);
        QLocale::setDefault(QLocale(locale));
        fx.start();
        setEveryInput();
        const Inputs saved = inputs();
        save("Plant 3/Run A", "M-104");
        QVERIFY(fx.dialogs.messages.isEmpty());
        const QString file = onlyFile();
        QVERIFY2(!file.isEmpty(), qPrintable(files().join(", ")));
        QCOMPARE(storedValue(file, "Station", "Name"), QString("Plant 3/Run A"));
        QCOMPARE(storedValue(file, "Station", "MeterID"), QString("M-104"));
        QCOMPARE(storedValue(file, "Settings", "MainLeft"), std::nullopt); // no window bounds
        QCOMPARE(storedValue(file, "Settings", "USNeedle"), QString("723.25"));

        // A window with the defaults opens it.
        fx.window.reset();
        fx.start();
        QVERIFY(inputs() != saved);
        QVERIFY(!(fx.window->panel().compareSettings() == unlikeTheDefaults()));
        open(0);
        QCOMPARE(fx.dialogs.pickLists.size(), 1);
        QVERIFY(fx.dialogs.pickLists[0][0].contains("Plant 3/Run A"));
        QVERIFY(fx.dialogs.messages.isEmpty());
        QCOMPARE(inputs(), saved);
        // What the window shows, not only what it would save.
        QCOMPARE(fx.child<QComboBox>("ComboPlate")->currentText(), QString("0.7500"));
        QCOMPARE(fx.child<QComboBox>("ComboMeter")->currentText(), QString("3.068"));
        QCOMPARE(fx.text("txtSpGr"), QString("0.65"));
        QCOMPARE(fx.text("txtElev"), QString("1500"));
        QVERIFY(fx.child<QRadioButton>("Other")->isChecked());
        QCOMPARE(fx.caption(1), QString("Kpa"));
        QCOMPARE(fx.scale(0), std::make_pair(-10.0, 60.5));
        QCOMPARE(fx.needle(1), 723.25);
        QCOMPARE(fx.needle(2), 55.5);
        QVERIFY(fx.window->panel().compareSettings() == unlikeTheDefaults());
        QVERIFY(fx.window->panel().todaysFlow().has_value()); // today's flow is on the dial
    }

    // The file name comes from the name the user types; whatever it holds, the file stays in
    // the folder, and the name itself is read back from the file.
    void namesBecomeFilesInsideTheFolder()
    {
        const QStringList names{
            "Plant 3/Run A", "..",      "../../etc/passwd", "a\\b",      "CON",
            "lpt1.backup",   "x.",      ".hidden",          "100% sure", "Zürich Süd",
            "a..b",          "<?*|:\">"};
        std::set<QString> fileNames;
        for (const QString &name : names) {
            QString why;
            const auto file = StationFolder::fileNameFor(name, &why);
            QVERIFY2(file, qPrintable(name));
            QVERIFY2(!file->contains('/') && !file->contains('\\') && !file->contains("..") &&
                         !file->startsWith('.') && file->endsWith(".ini"),
                     qPrintable(*file));
            for (const QChar c : QStringLiteral("<>:\"|?*"))
                QVERIFY2(!file->contains(c), qPrintable(*file));
            QVERIFY2(!file->section('.', 0, 0).compare("CON", Qt::CaseInsensitive) == 0 &&
                         !file->section('.', 0, 0).compare("LPT1", Qt::CaseInsensitive) == 0,
                     qPrintable(*file));
            QCOMPARE(StationFolder::nameOfFile(*file), name);
            fileNames.insert(*file);
        }
        QCOMPARE(fileNames.size(), std::size_t(names.size()));

        for (const QString &bad : {QString(), QString("   "), QString("a\nb"), QString("tab\there"),
                                   QString(300, 'x')}) {
            QString why;
            QVERIFY2(!StationFolder::fileNameFor(bad, &why), qPrintable(bad));
            QVERIFY(!why.isEmpty());
        }

        // Through the menu: a name that climbs out lands inside; one that cannot be a file
        // name is refused, named in the message, and nothing is written.
        fx.start();
        save("../../escaped");
        QCOMPARE(files().size(), 1);
        QCOMPARE(storedValue(onlyFile(), "Station", "Name"), QString("../../escaped"));
        QVERIFY(!QFileInfo::exists(dataDir.filePath("escaped.ini")));
        save("line\nbreak");
        QCOMPARE(files().size(), 1);
        QCOMPARE(fx.dialogs.messages.size(), 1);
        QVERIFY2(fx.dialogs.messages[0].text.contains("\"line\nbreak\""),
                 qPrintable(fx.dialogs.messages[0].text));
    }

    void savingOverAStationAsksFirst()
    {
        fx.start();
        save("North 7");
        const QString file = onlyFile();
        QVERIFY(fx.dialogs.questions.isEmpty());
        fx.child("txtTb")->setText("70");

        fx.dialogs.questionAnswers = {false};
        save("North 7");
        QCOMPARE(fx.dialogs.questions.size(), 1);
        QVERIFY2(fx.dialogs.questions[0].contains("\"North 7\""),
                 qPrintable(fx.dialogs.questions[0]));
        QCOMPARE(storedValue(file, "Settings", "Tb"), QString("60"));

        fx.dialogs.questionAnswers = {true};
        save("North 7");
        QCOMPARE(fx.dialogs.questions.size(), 2);
        QCOMPARE(storedValue(file, "Settings", "Tb"), QString("70"));
        QCOMPARE(files().size(), 1);
        QVERIFY(fx.dialogs.messages.isEmpty());
    }

    void aFailedSaveIsReportedAndTheOldStationKept_data()
    {
        QTest::addColumn<bool>("readOnlyFolder");
        QTest::newRow("read-only folder") << true;
        QTest::newRow("full disk (file size limit)") << false;
    }
    void aFailedSaveIsReportedAndTheOldStationKept()
    {
        QFETCH(bool, readOnlyFolder);
        fx.start();
        save("South 2", "S2");
        const QString file = onlyFile();
        const QByteArray old = contents(file);
        QVERIFY(!old.isEmpty());
        // Much text, so that the new file is larger than the limit.
        fx.child("txtTb")->setText(QString(8000, '7'));
        fx.dialogs.questionAnswers = {true};
        {
            std::optional<Unprivileged> user;
            rlimit saved{};
            if (readOnlyFolder) {
                QVERIFY(QFile::setPermissions(folder(), QFile::ReadOwner | QFile::ExeOwner));
                user.emplace(dataDir.path());
                if (user->failed())
                    QSKIP("cannot run as an unprivileged user to make the folder read-only");
            } else {
                std::signal(SIGXFSZ, SIG_IGN);
                getrlimit(RLIMIT_FSIZE, &saved);
                rlimit limit = saved;
                limit.rlim_cur = 4096;
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            save("South 2", "S2");
            if (!readOnlyFolder)
                setrlimit(RLIMIT_FSIZE, &saved);
        }
        QFile::setPermissions(folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(fx.dialogs.messages.size(), 1);
        const auto &m = fx.dialogs.messages[0];
        QCOMPARE(m.icon, QMessageBox::Critical);
        QVERIFY2(m.text.contains("\"South 2\"") &&
                     m.text.contains(QDir::toNativeSeparators(file)) && m.text.contains("kept"),
                 qPrintable(m.text));
        QCOMPARE(contents(file), old);
        QCOMPARE(files().size(), 1); // no temporary file left beside it
    }

    // A file another tool wrote: missing keys take their defaults silently; values that cannot
    // be used take their defaults (not what the window showed before) and are named once.
    void badValuesFallBackAndAreReportedOnce()
    {
        QVERIFY(QDir().mkpath(folder()));
        QFile f(QDir(folder()).filePath("hand.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Station]\nName=Hand written\n[Settings]\nTb=61\nTempMin=abc\nTempMax=150\n"
                "TempNeedle=1e999\nUSNeedle=\nDifCaption=Kelvin\nSweet=maybe\n"
                "[Compare]\nStandard=iso5167-2003\nTaps=sideways\n");
        f.close();

        fx.start();
        fx.child<QRadioButton>("Sweet")->click();
        fx.gauge()->setScaleIndex(0);
        fx.gauge()->setScaleEnd(AGauge::ScaleEnd::Min, 20);
        fx.setNeedle(0, 77);
        fx.setNeedle(1, 50);
        fx.setCaption(2, "inWC");
        fx.child<QComboBox>("ComboMeter")->setEditText("4.026");
        open(0);

        QCOMPARE(fx.dialogs.messages.size(), 1);
        const auto &m = fx.dialogs.messages[0];
        QCOMPARE(m.icon, QMessageBox::Warning);
        // Each named with its text and the default used, in the order of the keys, wherever
        // the value was found wanting.
        const QStringList named{"\"Hand written\"",
                                "Settings/TempMin \"abc\": 0 is used",
                                "Settings/TempNeedle \"1e999\": 55 is used",
                                "Settings/USNeedle \"\": 100 is used",
                                "Settings/DifCaption \"Kelvin\": PsiD is used",
                                "Settings/Sweet \"maybe\": False is used",
                                "Compare/Taps \"sideways\""};
        qsizetype at = 0;
        for (const QString &n : named) {
            QVERIFY2(m.text.indexOf(n, at) >= at, qPrintable(n + "\n" + m.text));
            at = m.text.indexOf(n, at);
        }
        QVERIFY(!m.text.contains("Tb") && !m.text.contains("Standard"));
        QCOMPARE(fx.text("txtTb"), QString("61"));
        QCOMPARE(fx.scale(0), std::make_pair(0.0, 150.0));
        QCOMPARE(fx.needle(0), 55.0);
        QCOMPARE(fx.needle(1), 100.0);
        QCOMPARE(fx.caption(2), QString("PsiD"));
        QVERIFY(!fx.child<QRadioButton>("Sweet")->isChecked());
        QCOMPARE(fx.child<QComboBox>("ComboMeter")->currentText(), QString("2.067"));
        QCOMPARE(headerValue("Station"), QString("Hand written"));
    }

    // The section Compare as the settings file has it, beside the inputs.
    void theComparisonsSettingsComeBackAsSaved()
    {
        const CompareSettings compare = unlikeTheDefaults();

        const StationFolder stations(folder());
        const Station station{"Gas 1", "G1", {{Setting::Tb, "59"}}, compare};
        const QString path = stations.filePath("gas.ini");
        QCOMPARE(stations.write(station, path), QString());
        QCOMPARE(storedValue(path, "Compare", "Standard"), QString("iso5167-2003"));
        StationFolder::Problems problems;
        QString error;
        const auto back = stations.read(path, &problems, &error);
        QVERIFY2(back, qPrintable(error));
        QVERIFY(problems.settings.empty());
        QVERIFY2(problems.compare.isEmpty(), qPrintable(problems.compare.join('\n')));
        QVERIFY(back->compare == compare);
        QCOMPARE(back->name, QString("Gas 1"));
        QCOMPARE(back->inputs.at(Setting::Tb), QString("59"));
        QCOMPARE(back->inputs.at(Setting::Plate), QString("0.5000")); // not given: the default
        QCOMPARE(back->inputs.count(Setting::MainLeft), std::size_t(0));
    }

    void openingRecalculatesOnce()
    {
        fx.start();
        setEveryInput();
        fx.child<QRadioButton>("Sour")->click(); // a preset that recalculates on its own
        const double flow = fx.needle(3);
        save("East 1");
        fx.window.reset();
        fx.start();
        QVERIFY(fx.needle(3) != flow);

        QSignalSpy spy(&fx.window->panel(), &GaugePanel::recalculated);
        open(0);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(fx.needle(3), flow);
        QCOMPARE(fx.window->panel().calculation().inputs.Tb, 65.0);
        QCOMPARE(fx.window->panel().calculation().inputs.SpecGravity, 0.643);
    }

    void theSheetsHeaderNamesTheStationAndTheUser()
    {
        fx.start();
        const QStringList today{"Date and time", "Program", "Method", "Flow relation"};
        QCOMPARE(headerNames(), today);

        save("West 4");
        QCOMPARE(headerNames(), QStringList{"Station"} + QStringList{"Calculated by"} + today);
        QCOMPARE(headerValue("Station"), QString("West 4"));

        save("West 5", "W-5/b");
        QCOMPARE(headerNames(), (QStringList{"Station", "Meter ID", "Calculated by"} + today));
        QCOMPARE(headerValue("Meter ID"), QString("W-5/b"));
        const CalculationSheet sheet = fx.window->sheetCommands().sheet();
        QVERIFY(sheet.plainText().contains("\nStation\tWest 5\nMeter ID\tW-5/b\n"));
        QVERIFY(sheet.document()->toPlainText().contains("W-5/b"));

        // The save offers the station in use; opening another puts that one in the header.
        QCOMPARE(fx.dialogs.formDefaults.last(), (QStringList{"West 4", ""}));
        open(0);
        QCOMPARE(headerValue("Station"), QString("West 4"));
        QVERIFY(!headerNames().contains("Meter ID"));

        // The user: the account's full name as the system lists it, else the login name.
        QProcess id;
        id.start("id", {"-un"});
        QVERIFY(id.waitForFinished());
        const QString login = QString::fromLocal8Bit(id.readAllStandardOutput()).trimmed();
        QProcess getent;
        getent.start("getent", {"passwd", login});
        QVERIFY(getent.waitForFinished());
        const QString gecos =
            QString::fromLocal8Bit(getent.readAllStandardOutput()).trimmed().section(':', 4, 4);
        const QString full = gecos.section(',', 0, 0).trimmed();
        QCOMPARE(headerValue("Calculated by"), full.isEmpty() ? login : full);
    }

    void theUsersNameComesFromTheAccountsComment()
    {
        const struct
        {
            const char *gecos, *expected;
        } cases[] = {{"Jane Q. Doe,Room 12,555-0100,", "Jane Q. Doe"},
                     {"  Jane Doe  ", "Jane Doe"},
                     {",,,", "jdoe"},
                     {"", "jdoe"}};
        for (const auto &c : cases)
            QCOMPARE(userNameFrom(QString::fromUtf8(c.gecos), "jdoe"), QString(c.expected));
    }

    void openingWithNoStationsSaysWhereTheyWouldBe()
    {
        fx.start();
        const Inputs before = inputs();
        trigger("mnuOpenStation");
        QCOMPARE(fx.dialogs.messages.size(), 1);
        QVERIFY(fx.dialogs.messages[0].text.contains(QDir::toNativeSeparators(folder())));
        QVERIFY(fx.dialogs.pickLists.isEmpty());

        save("Only");
        fx.child("txtTb")->setText("99");
        trigger("mnuOpenStation"); // the pick list cancelled: nothing changes
        QCOMPARE(fx.text("txtTb"), QString("99"));
        QVERIFY(before != inputs());
    }
};

QTEST_MAIN(StationsTest)
#include "test_stations.moc"
