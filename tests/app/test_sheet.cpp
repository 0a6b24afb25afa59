/*
 * Qt Test suite that drives the main window through WindowFixture and checks the calculation sheet
 * it builds. It covers the sheet's plain text in the C and German locales, engine-unit values that
 * read back exactly, and the stated flow relation measured against the engine. It also covers
 * copying as HTML and text, saving and printing to PDF as read back by Poppler's command-line
 * tools, errors on targets that cannot be written, and where the menu and shortcuts reach. init
 * gives each test a reset fixture and a fresh temporary folder, and cleanup drops the window and
 * restores the en_US default locale. Dialogs are answered ahead of time through fx.dialogs, which
 * also records the messages and menus they showed.
 */
#include "WindowFixture.h"

#include "CalculationSheet.h"
#include "SheetCommands.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMimeData>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTextDocument>

#include <charconv>
#include <cmath>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The plain-text sheet as a spreadsheet reads it: name -> the cells after it.
QMap<QString, QStringList> rowsOf(const QString &plainText)
{
    // Each line splits on tabs: the first cell is the row name and the rest are its cells, so
    // "Flow as shown\t0.1939\tMMcF/D" gives "Flow as shown" -> {"0.1939", "MMcF/D"}. Section
    // headings and blank lines have no tab, leave no cells and are dropped. A repeated name keeps
    // its last row.
    QMap<QString, QStringList> rows;
    for (const QString &line : plainText.split(QLatin1Char('\n'))) {
        QStringList cells = line.split(QLatin1Char('\t'));
        // split always returns at least one element, so takeFirst never runs on an empty list.
        const QString name = cells.takeFirst();
        if (!cells.isEmpty())
            rows.insert(name, cells);
    }
    return rows;
}

// What a Poppler tool says about a PDF.
QString poppler(const QString &tool, QStringList args)
{
    QProcess p;
    p.start(tool, args);
    // The tool gets up to 20 seconds. A timeout or a nonzero exit aborts the whole run with the
    // tool's stderr, because later checks would only compare against empty output.
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(tool), p.readAllStandardError().data());
    return QString::fromUtf8(p.readAllStandardOutput());
}
QString pdfText(const QString &path)
{
    // "-layout" keeps each printed row on one line, so a name and its value stay together, and "-"
    // sends the text to stdout, which poppler returns.
    return poppler(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), path, QStringLiteral("-")});
}

QByteArray contents(const QString &path)
{
    QFile f(path);
    // An unreadable or missing file gives an empty array, so callers compare contents without
    // checking that the file opened.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    // A failed QVERIFY here returns from this helper only; the failure is still recorded for the
    // running test.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// The default start as the sheet must give it: name, value in the C and de_DE locales, unit.
const struct Expected
{
    // c and de hold the value as printed in each locale. An empty unit means the row has no unit
    // cell to check.
    const char *name, *c, *de, *unit;
} kDefaultSheet[] = {
    {"Method", "orifice factor method", "orifice factor method", ""},
    // As shown: gauge readouts in the locale, text fields verbatim.
    {"Flowing Temperature", "55.0", "55,0", "DegF"},
    {"Static Pressure", "100", "100", "PsiG"},
    {"Differential Pressure", "4.90", "4,90", "PsiD"},
    {"Orifice Diameter (P)", "0.5000", "0.5000", "in"},
    {"Inside Diameter of Meter (M)", "2.067", "2.067", "in"},
    {"Gas Specific Gravity (G)", "0.615", "0.615", ""},
    {"Contract Temperature Base (Tb)", "60", "60", "degF"},
    {"Contract Pressure Base (Pb)", "14.73", "14.73", "psia"},
    {"Latitude in Degrees", "42", "42", "deg"},
    {"Elevation in Feet", "300", "300", "ft"},
    // In the engine's units.
    {"Temp (flowing temperature)", "55", "55", "degF"},
    {"Pressure (static pressure)", "100", "100", "psig"},
    {"Difference (differential)", "4.9", "4,9", "psi"},
    {"Plate (orifice bore)", "0.5", "0,5", "in"},
    {"Meter (meter inside diameter)", "2.067", "2,067", "in"},
    {"SpecGravity (specific gravity)", "0.615", "0,615", ""},
    {"Tb (base temperature)", "60", "60", "degF"},
    {"Pb (base pressure)", "14.73", "14,73", "psia"},
    {"Lat (latitude)", "42", "42", "deg"},
    {"Elev (elevation)", "300", "300", "ft"},
    // Every factor by the window's own text for it.
    {"Orifice Flow Constant (C) - C-Prime", "64.39657", "64,39657", ""},
    {"Basic Orifice Factor (Fb)", "50.52131", "50,52131", ""},
    {"All factors multiplied together (Fg * Fr * Y * Z * Fl * Fa * FTf * FTb * FPb)", "1.27464",
     "1,27464", ""},
    {"Specific Gravity Factor (Fg)", "1.27515", "1,27515", ""},
    {"Reynolds Number Factor (Fr)", "1.00011", "1,00011", ""},
    {"Expansion Factor (Y)", "0.98645", "0,98645", ""},
    {"Supercompressibility Factor (Z)", "1.00873", "1,00873", ""},
    {"Location Factor (Fl), depends on Lat and Elev above.", "0.99985", "0,99985", ""},
    {"Orifice Thermal Expansion (Fa)", "0.99976", "0,99976", ""},
    {"Flowing Temperature Factor (FTf)", "1.00484", "1,00484", ""},
    {"Contract Temperature Base Factor (FTb), depends on Tb above.", "1.00000", "1,00000", ""},
    {"Contract Pressure Base Factor (FPb), depends on Pb above.", "1.00000", "1,00000", ""},
    {"Flow as shown", "0.1939", "0,1939", "MMcF/D"},
    {"hw, the differential in inches of water", "135.796836", "135,796836", "in water"},
    {"Absolute static pressure of the flow", "114.65", "114,65", "psia"},
    {"Pf, the absolute static pressure of Fr and Y", "114.4", "114,4", "psia"},
    {"Findings", "none", "none", ""},
};

} // namespace

// Each private slot is one test. The helpers open menus by sending context-menu events, and they
// preset the fixture's dialog answers before the event, because the menu and any dialog run inside
// that send.
class SheetTest : public QObject
{
    Q_OBJECT

private:
    WindowFixture fx;
    // Recreated in init, so every test writes into an empty folder that is removed with it.
    std::unique_ptr<QTemporaryDir> files;

    SheetCommands &commands() { return fx.window->sheetCommands(); }
    void activate()
    {
        // Keyboard shortcuts and clipboard checks need the window active; the wait fails the test
        // if activation never comes.
        fx.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(fx.window.get()));
    }
    void contextMenu(QWidget *w, QContextMenuEvent::Reason reason = QContextMenuEvent::Mouse)
    {
        // The event carries the widget's centre in local and global coordinates. sendEvent
        // delivers it synchronously, so the fixture has recorded the menu by the time this
        // returns. Keyboard imitates the menu key.
        const QPoint at = w->rect().center();
        QContextMenuEvent event(reason, at, w->mapToGlobal(at));
        QApplication::sendEvent(w, &event);
    }
    // Saves the sheet as PDF to path through the column's menu.
    void saveThroughTheMenu(const QString &path)
    {
        // The save dialog answers with path. An empty path is how pdfHoldsTheSheet checks a
        // cancelled save.
        fx.dialogs.saveAnswers = {path};
        fx.dialogs.chooseItem = "mnuSaveCalculationPdf";
        contextMenu(fx.child<QGroupBox>("fOutput"));
    }

private slots:
    void init()
    {
        // Every test starts from a reset fixture; the window itself is created later by fx.start,
        // after any locale change.
        fx.reset();
        files = std::make_unique<QTemporaryDir>();
    }
    void cleanup()
    {
        fx.window.reset();
        // Tests that set the default locale would otherwise leak it into the tests after them.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void defaultStart_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("C") << QLocale::c();
        QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany);
    }
    void defaultStart()
    {
        QFETCH(QLocale, locale);
        QLocale::setDefault(locale);
        // The sheet prints whole seconds, so its time may truncate to just before the present
        // moment; starting one second earlier allows for that.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        fx.start();
        const QString text = commands().sheet().plainText();
        const auto rows = rowsOf(text);

        const bool de = locale.language() == QLocale::German;
        for (const Expected &e : kDefaultSheet) {
            // The expected cells are the value in this locale, then the unit. An empty unit is
            // removed, and mid(0, n) ignores any later note cells.
            QStringList cells{QString::fromUtf8(de ? e.de : e.c), QString::fromUtf8(e.unit)};
            if (cells.last().isEmpty())
                cells.removeLast();
            // The values and units; the notes of the flow's quantities are checked below.
            QCOMPARE(rows.value(QString::fromUtf8(e.name)).mid(0, cells.size()), cells);
        }
        // The program row must start with the program name and a two-part dotted version.
        QVERIFY(rows.value("Program").value(0).contains(QRegularExpression("^Brisko \\d+\\.\\d+")));
        // When it was calculated, in an order every reader reads the same.
        const QDateTime when = QDateTime::fromString(rows.value("Date and time").value(0).left(19),
                                                     "yyyy-MM-dd HH:mm:ss");
        QVERIFY(when >= before && when <= QDateTime::currentDateTime());

        // Sections in calculation order, each under its own line.
        QStringList sections;
        // Lines with no tab are the section headings, collected in order.
        for (const QString &line : text.split('\n'))
            if (!line.isEmpty() && !line.contains('\t'))
                sections << line;
        QCOMPARE(sections, (QStringList{"Orifice flow calculation", "Inputs as shown",
                                        "Inputs in the engine's units", "Orifice", "Factors",
                                        "Flow", "Range checks"}));
    }

    // Every value in the engine's units reads back as the very double the engine used, with no
    // more digits than that needs; the references are Python's repr of the same arithmetic.
    void engineUnitValuesReadBackExactly_data()
    {
        // slot is the gauge index: 0 is flowing temperature, 1 static pressure and 2 differential,
        // going by the rows each case reads.
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<double>("needle");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("expected");
        // The expected text is the full shortest round-trip form, so 12.8 DegC must read
        // 55.040000000000006 rather than 55.04.
        QTest::newRow("DegC") << 0 << "DegC" << 12.8 << "Temp (flowing temperature)"
                              << "55.040000000000006";
        QTest::newRow("Kpa") << 1 << "Kpa" << 689.4757 << "Pressure (static pressure)"
                             << "99.99999999999999";
        QTest::newRow("inWC") << 2 << "inWC" << 135.8 << "Difference (differential)"
                              << "4.906085316028846";
        QTest::newRow("inWC, hw") << 2 << "inWC" << 135.8
                                  << "hw, the differential in inches of water"
                                  << "135.96548225770968";
    }
    void engineUnitValuesReadBackExactly()
    {
        QFETCH(int, slot);
        QFETCH(QString, caption);
        QFETCH(double, needle);
        QFETCH(QString, row);
        QFETCH(QString, expected);
        // Both locales run in one case, each with its own reset and start so that the new default
        // locale is in effect when the window is built.
        for (const QLocale &locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)}) {
            QLocale::setDefault(locale);
            fx.reset();
            fx.start();
            fx.setCaption(slot, caption);
            fx.setNeedle(slot, needle);
            // The signal is emitted by hand so the calculation and the sheet are redone after the
            // needle moves.
            emit fx.gauge()->GaugeChange();
            const auto rows = rowsOf(commands().sheet().plainText());
            QString text = expected;
            // text is a copy because replace works in place. In de_DE, "55.040000000000006"
            // becomes "55,040000000000006".
            QCOMPARE(rows.value(row).value(0), text.replace('.', locale.decimalPoint()));

            // The flow too, against the shortest form std::to_chars gives.
            const double mcfd = fx.window->panel().calculation().flowMcfd;
            char buffer[32];
            // to_chars with no precision writes the shortest form that reads back as the same
            // double; 32 bytes is more than any such form needs.
            const auto end = std::to_chars(buffer, buffer + sizeof buffer, mcfd).ptr;
            QCOMPARE(rows.value("Flow in the engine's unit").value(0),
                     QString::fromLatin1(buffer, end - buffer).replace('.', locale.decimalPoint()));
        }
    }

    // The relation the sheet states, evaluated with its own constants, is the engine's flow to
    // the last bit, and its Pf the engine's.
    void flowRelationIsTheEnginesOwn_data()
    {
        QTest::addColumn<QString>("diffCaption");
        QTest::addColumn<double>("diff");
        QTest::addColumn<double>("pressure");
        // Two cases: the default psi dial, and an inWC dial at a higher static pressure, so the
        // inWC conversion note applies only to the second.
        QTest::newRow("default start") << "PsiD" << 4.9 << 100.0;
        QTest::newRow("inWC dial, 350 psig") << "inWC" << 135.8 << 350.0;
    }
    void flowRelationIsTheEnginesOwn()
    {
        QFETCH(QString, diffCaption);
        QFETCH(double, diff);
        QFETCH(double, pressure);
        fx.start();
        fx.setCaption(2, diffCaption);
        fx.setNeedle(2, diff);
        fx.setNeedle(1, pressure);
        emit fx.gauge()->GaugeChange();
        const auto rows = rowsOf(commands().sheet().plainText());
        const QString relation = rows.value("Flow relation").value(0);
        // The captures are: 1 the flow factor after C', 2 the pressure added to P under the root,
        // 3 psi to inches of water, 4 the pressure added for Pf, and 5 the notes that follow. \S+
        // takes each number as printed.
        const QRegularExpression stated(QString(
            "^flow = C' \u00d7 (\\S+) \u00d7 \u221a\\(hw \u00d7 \\(P \\+ (\\S+)\\)\\) Mcf/d, "
            "hw = differential in psi \u00d7 (\\S+) \\(inches of water\\), P in psig; the "
            "factors take Pf = P \\+ (\\S+)\\. (.*)"));
        const auto m = stated.match(relation);
        QVERIFY2(m.hasMatch(), qPrintable(relation));
        const double flowFactor = m.captured(1).toDouble();
        const double flowAtmosphere = m.captured(2).toDouble();
        const double inchesWater = m.captured(3).toDouble();
        const double factorAtmosphere = m.captured(4).toDouble();
        QVERIFY(m.captured(5).endsWith("These are the method's own definition."));

        const Calculation &c = fx.window->panel().calculation();
        const double hw = c.inputs.Difference * inchesWater;
        QVERIFY(c.flowMcfd > 0);
        // The flow is rebuilt from the engine's C' and inputs with the sheet's constants,
        // multiplying C' by the factor first, in the order the sheet states it.
        QCOMPARE((c.factors.CPrime * flowFactor) *
                     std::sqrt(hw * (c.inputs.Pressure + flowAtmosphere)),
                 c.flowMcfd);
        // Pf must equal static pressure plus the sheet's fourth constant, as the engine's
        // intermediates hold it.
        QCOMPARE(c.inputs.Pressure + factorAtmosphere,
                 fx.window->panel().engine().Intermediates().Pf);
        // The dial's own conversion is named where it applies.
        QCOMPARE(m.captured(5).contains("The differential dial's inWC are taken as inWC / "
                                        "27.67991 psi."),
                 diffCaption == "inWC");

        // The flow's quantities say how each comes about, with the same constants.
        QCOMPARE(rows.value("Flow in the engine's unit").value(2), QString("by the flow relation"));
        // The hw row's unit and note must repeat the same conversion factor captured from the
        // relation.
        QCOMPARE(rows.value("hw, the differential in inches of water").mid(1),
                 (QStringList{"in water", "differential \u00d7 " + m.captured(3)}));
        // Both absolute-pressure notes name their own constants, which may differ from each other.
        QCOMPARE(rows.value("Absolute static pressure of the flow").value(2),
                 "P + " + m.captured(2));
        QCOMPARE(rows.value("Pf, the absolute static pressure of Fr and Y").value(2),
                 "P + " + m.captured(4));
    }

    void copyPutsHtmlAndPlainTextOnTheClipboard()
    {
        fx.start();
        fx.pick("ComboPlate", "0.0625"); // a finding, so the sheet has one to show
        activate();
        // Cleared first, so a sheet left from an earlier test cannot pass the checks.
        QGuiApplication::clipboard()->clear();
        // From the shortcut while typing in a field.
        fx.child("txtTb")->setFocus();
        // Ctrl+Shift+C is sent to the focused text field to show the command is taken by the
        // window.
        QTest::keyClick(fx.child("txtTb"), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(fx.text("txtTb"), QString("60")); // the field did not take the keys

        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data->hasHtml() && data->hasText());
        const QString plain = commands().sheet().plainText();
        QCOMPARE(data->text(), plain);
        // With the 0.0625 plate the flow as shown falls to 0.0031 MMcF/D.
        QCOMPARE(rowsOf(plain).value("Flow as shown"), (QStringList{"0.0031", "MMcF/D"}));
        // The third cell of the Warning row names the finding's kind.
        QCOMPARE(rowsOf(plain).value("Warning").value(2), QString("beta-range"));

        // The HTML is the same sheet as a table: every name and value in a cell of its own.
        QTextDocument html;
        // Parsing the HTML through QTextDocument checks the cell text without depending on the
        // exact markup.
        html.setHtml(data->html());
        const QString htmlText = html.toPlainText();
        for (const char *cell : {"Reynolds Number Factor (Fr)", "0.0031", "MMcF/D", "Mcf/d",
                                 "beta-range", "Orifice flow calculation"})
            QVERIFY2(htmlText.contains(cell), cell);
        QVERIFY(data->html().contains("<table"));
    }

    void pdfHoldsTheSheet()
    {
        fx.start();
        const QString path = files->filePath("sheet.pdf");
        // An older file at the same path shows that saving replaces it.
        writeFile(path, "an older file of that name");
        saveThroughTheMenu(path);
        // A successful save shows no message, and the suggested name already ends in .pdf.
        QVERIFY(fx.dialogs.messages.isEmpty());
        QVERIFY(fx.dialogs.saveSuggested.value(0).endsWith(".pdf"));
        QVERIFY(contents(path).startsWith("%PDF-"));
        const QString text = pdfText(path);
        const QString flow =
            rowsOf(commands().sheet().plainText()).value("Flow in the engine's unit").value(0);
        // 0.1939 MMcF/D shown is 193.90 Mcf/d in the engine's unit, and the PDF must carry both.
        QVERIFY(flow.startsWith("193.90"));
        for (const QString &expected :
             {QString("Orifice flow calculation"), QString("Reynolds Number Factor (Fr)"),
              QString("1.00011"), QString("0.1939"), QString("MMcF/D"), flow, QString("Mcf/d"),
              QString("orifice factor method"),
              QString("flow = C' \u00d7 0.024132 \u00d7 \u221a(hw \u00d7 (P + 14.65))")})
            QVERIFY2(text.contains(expected), qPrintable(expected));
        // pdfinfo checks the document's metadata: title, creator and a single page.
        const QString info = poppler("pdfinfo", {path});
        for (const char *line :
             {"^Title: +Orifice flow calculation$", "^Creator: +Brisko ", "^Pages: +1$"})
            QVERIFY2(info.contains(QRegularExpression(line, QRegularExpression::MultilineOption)),
                     qPrintable(info));
        // Only the PDF is left in the folder: no temporary file beside it.
        QCOMPARE(QDir(files->path()).entryList(QDir::Files), QStringList{"sheet.pdf"});

        // Cancel in the file dialog writes nothing.
        const QByteArray before = contents(path);
        // An empty answer cancels the dialog, and the earlier PDF must stay byte for byte.
        saveThroughTheMenu(QString());
        QCOMPARE(contents(path), before);
    }

    void unwritableFileKeepsTheOldOne_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        // Each reason is matched as a substring of the system's error text; "directory" covers the
        // message for a directory in the file's place.
        QTest::newRow("missing folder") << "no such folder/sheet.pdf"
                                        << "No such file or directory";
        QTest::newRow("a folder of that name") << "folder.pdf"
                                               << "directory";
        QTest::newRow("file size limit") << "sheet.pdf"
                                         << "File too large";
        QTest::newRow("read-only folder") << "read-only/sheet.pdf"
                                          << "Permission denied";
    }
    void unwritableFileKeepsTheOldOne()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        fx.start();
        const QString path = files->filePath(name);
        const QString folder = QFileInfo(path).absolutePath();
        const QByteArray old = "the sheet saved last week";
        // Two of the cases need extra setup, chosen by their data tag.
        const bool sizeLimit = QTest::currentDataTag() == QLatin1String("file size limit");
        const bool readOnly = QTest::currentDataTag() == QLatin1String("read-only folder");
        // Root ignores folder permissions, so that case cannot fail there.
        if (readOnly && geteuid() == 0)
            QSKIP("a read-only folder does not stop root");
        // For "folder.pdf" a directory takes the file's place; otherwise the parent is made and
        // the old contents are written.
        if (name == "folder.pdf")
            QVERIFY(QDir(files->path()).mkpath(name));
        else if (QDir().mkpath(folder) || QFileInfo::exists(folder))
            writeFile(path, old);
        // The missing-folder case creates its folder only to remove it, leaving the target with no
        // parent.
        if (name.startsWith("no such folder"))
            QVERIFY(QDir(folder).removeRecursively());
        if (readOnly)
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));

        // A disk that fills up: writes past 4 KiB fail (as root too).
        rlimit saved{};
        if (sizeLimit) {
            // With SIGXFSZ ignored, a write past the limit fails with "File too large" instead of
            // killing the test process.
            std::signal(SIGXFSZ, SIG_IGN);
            getrlimit(RLIMIT_FSIZE, &saved);
            rlimit limit = saved;
            // Only the soft limit drops, to 4096 bytes, and the saved limits are restored right
            // after the save so later writes are not capped.
            limit.rlim_cur = 4096;
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        saveThroughTheMenu(path);
        if (sizeLimit)
            setrlimit(RLIMIT_FSIZE, &saved);
        // Write permission comes back so the check below can list the folder and the temporary
        // folder can be removed.
        if (readOnly)
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        // Exactly one critical message must appear, titled after the command and quoting the path
        // in native separators.
        QCOMPARE(fx.dialogs.messages.size(), 1);
        const auto &m = fx.dialogs.messages[0];
        QCOMPARE(m.title, QString("Save calculation sheet as PDF"));
        QCOMPARE(m.icon, QMessageBox::Critical);
        QVERIFY2(m.text.contains("\"" + QDir::toNativeSeparators(path) + "\""), qPrintable(m.text));
        QVERIFY2(m.text.contains(reason), qPrintable(m.text));
        // Where the old file is still there, its contents must be unchanged.
        if (QFileInfo(path).isFile())
            QCOMPARE(contents(path), old);
        // Nothing half written is left behind.
        if (QFileInfo(folder).isDir())
            QCOMPARE(QDir(folder).entryList(QDir::Files),
                     QFileInfo(path).isFile() ? QStringList{QFileInfo(path).fileName()}
                                              : QStringList{});
    }

    void printGoesThroughThePrintDialog()
    {
        fx.start();
        activate();
        const QString path = files->filePath("printed.pdf");
        int asked = 0;
        bool print = false;
        // The print dialog hook sends output to a PDF file, so the printed page can be read back,
        // and its return value decides between printing and cancelling.
        fx.dialogs.onPrint = [&](QPrinter *printer) {
            ++asked;
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(path);
            return print;
        };
        // Cancelled: nothing printed.
        QTest::keyClick(fx.window.get(), Qt::Key_P, Qt::ControlModifier);
        // The first Ctrl+P, answered with cancel, asks once and writes no file.
        QCOMPARE(asked, 1);
        QVERIFY(!QFileInfo::exists(path));
        // The second Ctrl+P is answered with print, so the PDF now exists and carries the sheet.
        print = true;
        QTest::keyClick(fx.window.get(), Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(asked, 2);
        const QString text = pdfText(path);
        QVERIFY(text.contains("Orifice flow calculation"));
        QVERIFY(text.contains("0.1939"));
        QVERIFY(fx.dialogs.messages.isEmpty());
    }

    void commandsSitOnTheColumnsMenuAndItsFrames()
    {
        fx.start();
        // The commands every menu must end with; each empty string marks a separator.
        const QStringList items{"mnuCopyCalculation",
                                "mnuPrintCalculation",
                                "mnuSaveCalculationPdf",
                                "",
                                "mnuSaveStation",
                                "mnuOpenStation",
                                "",
                                "mnuGasAndMeterColumn"};
        auto *menu = fx.window->findChild<QMenu *>("mnuCalculation");
        QVERIFY(menu);
        QStringList texts, keys;
        // Each action's text and shortcut is collected, with an empty string where there is none.
        for (QAction *a : menu->actions()) {
            texts << a->text();
            keys << a->shortcut().toString();
        }
        QCOMPARE(texts,
                 (QStringList{"Copy calculation", "Print calculation sheet\u2026",
                              "Save calculation sheet as PDF\u2026", "", "Save station\u2026",
                              "Open station\u2026", "", "Gas and meter\u2026"}));
        // Only copy, print and save as PDF have shortcuts; the station commands and separators
        // have none.
        QCOMPARE(keys, (QStringList{"Ctrl+Shift+C", "Ctrl+P", "Ctrl+Shift+S", "", "", "", "", ""}));

        // A right click on any frame of the column or on what shows in it, or the menu key
        // on an option button.
        auto *tag = fx.child<QGroupBox>("fOutput")->findChild<QLabel *>();
        // A right click on each of the three frames and on a label inside the output frame, plus
        // the menu key on a radio button, makes five openings of the same menu.
        for (QWidget *w :
             {static_cast<QWidget *>(fx.child<QGroupBox>("fInput")),
              static_cast<QWidget *>(fx.child<QGroupBox>("fIntermediate")),
              static_cast<QWidget *>(fx.child<QGroupBox>("fOutput")), static_cast<QWidget *>(tag)})
            contextMenu(w);
        contextMenu(fx.child<QRadioButton>("Sweet"), QContextMenuEvent::Keyboard);
        QCOMPARE(fx.dialogs.menusOpened, QStringList(5, "mnuCalculation"));

        // A text box keeps its own edit menu, with the commands added at its end.
        fx.dialogs.menusOpened.clear();
        fx.dialogs.menuItems.clear();
        fx.dialogs.menuTexts.clear();
        // Two text boxes and the plate combo's line edit, reached by keyboard and by mouse, should
        // each open the edit variant.
        contextMenu(fx.child("txtTb"), QContextMenuEvent::Keyboard);
        contextMenu(fx.child<QComboBox>("ComboPlate")->lineEdit());
        contextMenu(fx.child("txtFr"));
        QCOMPARE(fx.dialogs.menusOpened, QStringList(3, "mnuCalculationEdit"));
        // Each edit menu must end with the calculation commands, in order.
        for (const QStringList &opened : fx.dialogs.menuItems)
            QCOMPARE(opened.mid(opened.size() - items.size()), items);
        for (const QStringList &texts : fx.dialogs.menuTexts)
            QCOMPARE(texts.filter(QRegularExpression("^&?Paste")).size(), 1);

        // The frames tell of the menu and the shortcuts.
        for (const char *frame : {"fInput", "fIntermediate", "fOutput"}) {
            // Each frame's tooltip must mention right-clicking and the copy command with its
            // shortcut.
            const QString tip = fx.child<QGroupBox>(frame)->toolTip();
            QVERIFY2(tip.contains("Right-click") && tip.contains("Copy calculation") &&
                         tip.contains("Ctrl+Shift+S"),
                     qPrintable(tip));
        }
    }

    void shortcutsWorkAnywhereInTheWindow()
    {
        fx.start();
        activate();
        int printed = 0;
        fx.dialogs.onPrint = [&](QPrinter *) {
            ++printed;
            return false;
        };
        // Focus goes in turn to the gauge, a combo box and a text field; every shortcut must reach
        // the window from each of them.
        for (QWidget *focus : {static_cast<QWidget *>(fx.gauge()),
                               static_cast<QWidget *>(fx.child<QComboBox>("ComboMeter")),
                               static_cast<QWidget *>(fx.child("txtBase"))}) {
            focus->setFocus();
            QGuiApplication::clipboard()->clear();
            QTest::keyClick(focus, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
            QVERIFY(QGuiApplication::clipboard()->text().startsWith("Orifice flow calculation"));
            QTest::keyClick(focus, Qt::Key_P, Qt::ControlModifier);
            // Ctrl+Shift+S opens the save dialog, and each opening is recorded in saveSuggested.
            QTest::keyClick(focus, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        }
        // Three focus targets give three print dialogs and three save dialogs.
        QCOMPARE(printed, 3);
        QCOMPARE(fx.dialogs.saveSuggested.size(), 3);
    }
};

// QTEST_MAIN creates the application object and runs every private slot as a test.
QTEST_MAIN(SheetTest)
#include "test_sheet.moc"
