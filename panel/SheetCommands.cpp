/*
 * Builds the window's "Calculation" menu and shows it on the right-hand column's frames and at the
 * end of their text boxes' own menus, through an event filter. Its three sheet commands also carry
 * window-wide shortcuts; the two station items and "Gas and meter..." only re-emit signals for the
 * window or the panel to handle. Each command builds a fresh CalculationSheet from the panel's
 * last calculation, its today's flow when there is one, and the station last given to setStation,
 * then sends it to the clipboard, a printer or a PDF file. A successful PDF save keeps its folder
 * to offer next time.
 */
#include "SheetCommands.h"

#include "AtomicWrite.h"
#include "CalculationSheet.h"
#include "Dialogs.h"
#include "UserName.h"

#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPdfWriter>
#include <QPrinter>
#include <QStandardPaths>
#include <QTextDocument>

#include <memory>

namespace {
const QString kCopyTitle = QStringLiteral("Copy calculation");
const QString kPrintTitle = QStringLiteral("Print calculation sheet");
const QString kPdfTitle = QStringLiteral("Save calculation sheet as PDF");
const QString kEllipsis = QStringLiteral("\u2026");

// Letter where the user's locale measures in US units, A4 elsewhere.
QPageSize localPageSize()
{
    return QPageSize(QLocale().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                                : QPageSize::A4);
}
} // namespace

// Parented to the window, so Qt deletes this object along with it.
SheetCommands::SheetCommands(QWidget *window, GaugePanel &panel, const PanelFields &fields,
                             Dialogs &dialogs, const QList<QWidget *> &column)
    : QObject(window), window_(window), panel_(panel), fields_(fields), dialogs_(dialogs),
      column_(column)
{
    menu_ = new QMenu(QStringLiteral("Calculation"), window);
    menu_->setObjectName(QStringLiteral("mnuCalculation"));
    // Each action is parented to the menu but also added to the window, because a shortcut only
    // fires for an action attached to a visible widget.
    const auto item = [&](const char *name, const QString &caption, const QKeySequence &keys,
                          void (SheetCommands::*run)()) {
        auto *action = new QAction(caption, menu_);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(keys);
        // Anywhere in the window, also where the menu is not open.
        action->setShortcutContext(Qt::WindowShortcut);
        window_->addAction(action);
        menu_->addAction(action);
        connect(action, &QAction::triggered, this, run);
        return action;
    };
    item("mnuCopyCalculation", kCopyTitle, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
         &SheetCommands::copyCalculation);
    item("mnuPrintCalculation", kPrintTitle + kEllipsis, QKeySequence(Qt::CTRL | Qt::Key_P),
         &SheetCommands::printCalculationSheet);
    item("mnuSaveCalculationPdf", kPdfTitle + kEllipsis,
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), &SheetCommands::saveCalculationSheetAsPdf);

    // The window's stations: named sets of every input, kept by the window.
    menu_->addSeparator();
    // Station items get no shortcut, so the tip lists them without a key in parentheses.
    const auto stationItem = [&](const char *name, const QString &caption, auto signal) {
        auto *action = new QAction(caption + kEllipsis, menu_);
        action->setObjectName(QString::fromLatin1(name));
        menu_->addAction(action);
        connect(action, &QAction::triggered, this, signal);
    };
    stationItem("mnuSaveStation", QStringLiteral("Save station"),
                &SheetCommands::saveStationRequested);
    stationItem("mnuOpenStation", QStringLiteral("Open station"),
                &SheetCommands::openStationRequested);

    // Built from the menu as it stands at this point: the three sheet commands and the two station
    // items. "Gas and meter..." is added after the loop, so it stays out of the tip. For example,
    // the print item becomes "Print calculation sheet (Ctrl+P)" in the platform's native key text.
    QStringList tip{QStringLiteral("Right-click here for the calculation sheet and stations:")};
    for (const QAction *a : menu_->actions()) {
        if (a->isSeparator())
            continue;
        const QString text = a->text().remove(kEllipsis);
        tip << (a->shortcut().isEmpty()
                    ? text
                    : QStringLiteral("%1 (%2)").arg(
                          text, a->shortcut().toString(QKeySequence::NativeText)));
    }
    // Filters go only on the frames and on the line edits that exist now; a text box added later
    // keeps its plain menu.
    for (QWidget *frame : column_) {
        frame->setToolTip(tip.join(QLatin1Char('\n')));
        frame->installEventFilter(this);
        // The text boxes keep their own menu; the sheet's commands are added at its end.
        for (QLineEdit *edit : frame->findChildren<QLineEdit *>())
            edit->installEventFilter(this);
    }

    // What today's method needs beyond the window's inputs; not a sheet command, so not in the tip.
    menu_->addSeparator();
    QAction *gasAndMeter = menu_->addAction(QStringLiteral("Gas and meter\u2026"));
    gasAndMeter->setObjectName(QStringLiteral("mnuGasAndMeterColumn"));
    // Signal-to-signal connection: triggering the item emits the panel's gasAndMeterRequested, and
    // the window answers it.
    connect(gasAndMeter, &QAction::triggered, &panel_, &GaugePanel::gasAndMeterRequested);
}

CalculationSheet SheetCommands::sheet() const
{
    // The pointer is passed only while the optional holds a value. Calling this again gives a new
    // sheet that reflects the panel as it is at that moment.
    return CalculationSheet(panel_.calculation(), fields_,
                            panel_.todaysFlow() ? &*panel_.todaysFlow() : nullptr, station_);
}

void SheetCommands::setStation(const QString &name, const QString &meterId)
{
    // The user name is recorded only when a station is named, so an empty name also clears the
    // user.
    station_ = {name, meterId, name.isEmpty() ? QString() : userName()};
}

bool SheetCommands::eventFilter(QObject *watched, QEvent *event)
{
    // Every other event passes through unhandled.
    if (event->type() != QEvent::ContextMenu)
        return QObject::eventFilter(watched, event);
    const QPoint at = static_cast<QContextMenuEvent *>(event)->globalPos();
    if (auto *edit = qobject_cast<QLineEdit *>(watched)) {
        // The edit's standard menu is created for each event and deleted when this block ends.
        // addActions shares the same QAction objects, so their shortcuts and triggers are the same
        // as in menu_.
        const std::unique_ptr<QMenu> menu(edit->createStandardContextMenu());
        menu->setObjectName(QStringLiteral("mnuCalculationEdit"));
        menu->addSeparator();
        menu->addActions(menu_->actions());
        dialogs_.popupMenu(menu.get(), at);
        return true;
    }
    // A frame, or a child that left the event to its frame (a label, an option button).
    dialogs_.popupMenu(menu_, at);
    return true;
}

void SheetCommands::copyCalculation()
{
    const CalculationSheet s = sheet();
    // The clipboard takes ownership of the mime data, so it is not deleted here.
    auto *data = new QMimeData;
    data->setHtml(s.document()->toHtml());
    data->setText(s.plainText());
    QGuiApplication::clipboard()->setMimeData(data);
}

void SheetCommands::printCalculationSheet()
{
    const CalculationSheet s = sheet();
    const auto doc = s.document();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(s.title());
    printer.setCreator(CalculationSheet::programName());
    // Set before the dialog, so the dialog opens on the locale's paper size.
    printer.setPageSize(localPageSize());
    if (!dialogs_.printDialog(window_, &printer))
        return;
    doc->print(&printer);
    // When printing to a file, the message names that file rather than the printer.
    if (printer.printerState() == QPrinter::Error)
        dialogs_.criticalMessage(
            window_,
            QStringLiteral("The calculation sheet could not be printed on \"%1\".")
                .arg(printer.outputFileName().isEmpty() ? printer.printerName()
                                                        : printer.outputFileName()),
            kPrintTitle);
}

void SheetCommands::saveCalculationSheetAsPdf()
{
    const CalculationSheet s = sheet();
    const auto doc = s.document();
    // The folder of the last sheet, else the user's documents, else home: one that exists.
    QString folder = pdfFolder_;
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    // The suggested name comes from the calculation's own time, in the form "Flow calculation
    // yyyy-MM-dd HHmmss.pdf", with no colons in it.
    const QDateTime when = panel_.calculation().when;
    const QString suggested =
        QDir(folder).filePath(QStringLiteral("Flow calculation %1.pdf")
                                  .arg(when.toString(QStringLiteral("yyyy-MM-dd HHmmss"))));
    const QString path =
        dialogs_.saveFileName(window_, kPdfTitle, suggested, QStringLiteral("PDF files (*.pdf)"));
    // An empty path means the dialog was cancelled; nothing is written.
    if (path.isEmpty())
        return;
    const QString error = writePdf(*doc, path);
    if (!error.isEmpty()) {
        dialogs_.criticalMessage(window_, error, kPdfTitle);
        return;
    }
    // Remembered only after a write that succeeded.
    pdfFolder_ = QFileInfo(path).absolutePath();
}

QString SheetCommands::writePdf(const QTextDocument &doc, const QString &path)
{
    const auto failed = [&](const QString &reason) {
        return QStringLiteral("The calculation sheet could not be saved as \"%1\": %2.")
            .arg(QDir::toNativeSeparators(path), reason);
    };
    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setTitle(doc.metaInformation(QTextDocument::DocumentTitle));
        writer.setCreator(CalculationSheet::programName());
        writer.setPageSize(localPageSize());
        // The document keeps margins of its own when it is printed.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        doc.print(&writer);
    }
    // An empty buffer means printing produced no output at all.
    if (pdf.isEmpty())
        return failed(QStringLiteral("no PDF was produced"));

    if (const QString reason = writeAtomically(path, pdf); !reason.isEmpty())
        return failed(reason);
    return {};
}
