#include "Dialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QFormLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Window managers write the title in a bold face beside an icon and up to three buttons, and
// cut what does not fit; Qt sizes an input dialog by its contents alone, which for a short
// prompt is narrower than a title of a few words. Its layout fixes its size from the contents,
// so the edit field is what is widened.
void makeRoomForTitle(QInputDialog &dialog)
{
    // The title bar's font is the window manager's, often larger than the program's: allow a
    // quarter more, and the height of eight lines for the icon, the buttons and the padding.
    QFont bold = dialog.font();
    bold.setBold(true);
    if (bold.pointSizeF() > 0)
        bold.setPointSizeF(bold.pointSizeF() * 1.25);
    else
        bold.setPixelSize(bold.pixelSize() * 5 / 4);
    const QFontMetrics metrics(bold);
    int width = metrics.horizontalAdvance(dialog.windowTitle()) + 8 * metrics.height();
    if (const QScreen *screen = dialog.screen())
        width = qMin(width, screen->availableGeometry().width() * 9 / 10);
    // The layout is made when the dialog is shown, with the style's margins.
    const QStyle *style = dialog.style();
    width -= style->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, &dialog) +
             style->pixelMetric(QStyle::PM_LayoutRightMargin, nullptr, &dialog);
    if (auto *edit = dialog.findChild<QLineEdit *>())
        edit->setMinimumWidth(width);
}

} // namespace

void QtDialogs::criticalMessage(QWidget *owner, const QString &text, const QString &title)
{
    QMessageBox::critical(owner, title, text, QMessageBox::Ok);
}

void QtDialogs::warningMessage(QWidget *owner, const QString &text, const QString &title)
{
    QMessageBox::warning(owner, title, text, QMessageBox::Ok);
}

QString QtDialogs::inputBox(QWidget *owner, const QString &prompt, const QString &title,
                            const QString &defaultText)
{
    QInputDialog dialog(owner);
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(defaultText);
    makeRoomForTitle(dialog);
    return dialog.exec() == QDialog::Accepted ? dialog.textValue() : QString();
}

void QtDialogs::popupMenu(QMenu *menu, const QPoint &globalPos)
{
    menu->exec(globalPos);
}

QString QtDialogs::saveFileName(QWidget *owner, const QString &title, const QString &suggestedPath,
                                const QString &filter)
{
    const QFileInfo suggested(suggestedPath);
    QFileDialog dialog(owner, title, suggested.absolutePath(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // A name typed without an extension still gets the filter's.
    if (!suggested.suffix().isEmpty())
        dialog.setDefaultSuffix(suggested.suffix());
    dialog.selectFile(suggested.fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

bool QtDialogs::printDialog(QWidget *owner, QPrinter *printer)
{
    QPrintDialog dialog(printer, owner);
    return dialog.exec() == QDialog::Accepted;
}

void QtDialogs::showModal(QDialog *dialog)
{
    dialog->exec();
}

bool QtDialogs::question(QWidget *owner, const QString &text, const QString &title)
{
    return QMessageBox::question(owner, title, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

std::optional<QStringList> QtDialogs::inputForm(QWidget *owner, const QString &title,
                                                const QStringList &labels,
                                                const QStringList &defaults)
{
    QDialog dialog(owner);
    dialog.setWindowTitle(title);
    auto *form = new QFormLayout(&dialog);
    QList<QLineEdit *> edits;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        auto *edit = new QLineEdit(defaults.value(i), &dialog);
        // Wide enough for a title of a few words and a name of a few more.
        edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * 40);
        form->addRow(labels[i], edit);
        edits.append(edit);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    QStringList texts;
    for (const QLineEdit *edit : edits)
        texts << edit->text();
    return texts;
}

int QtDialogs::pickItem(QWidget *owner, const QString &title, const QString &prompt,
                        const QStringList &items)
{
    QDialog dialog(owner);
    dialog.setWindowTitle(title);
    auto *layout = new QVBoxLayout(&dialog);
    auto *label = new QLabel(prompt, &dialog);
    auto *list = new QListWidget(&dialog);
    label->setBuddy(list);
    list->addItems(items);
    list->setCurrentRow(0);
    list->setMinimumWidth(list->fontMetrics().averageCharWidth() * 50);
    auto *buttons =
        new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemActivated, &dialog, &QDialog::accept);
    layout->addWidget(label);
    layout->addWidget(list);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return -1;
    return list->currentRow();
}
