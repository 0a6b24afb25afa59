#include "AGauge.h"

#include "GaugeScale.h"
#include "NumberText.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace {
int shiftCode(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0) |
           (modifiers & Qt::AltModifier ? 4 : 0);
}

bool isFinite(double v)
{
    return std::isfinite(v);
}
} // namespace

AGauge::AGauge(QWidget *parent) : QWidget(parent)
{
    struct Initial
    {
        const char *caption;
        double min, max, needle;
        int decimals;
    };
    static constexpr Initial initial[SlotCount] = {{"DegF", 0, 100, 55, 1},
                                                   {"PsiG", 0, 200, 100, 0},
                                                   {"PsiD", 0, 10, 4.9, 2},
                                                   {"MMcF/D", 0, 5, 2.9, 4}};
    // The dials' common case is drawn once for all four.
    const auto casePicture = std::make_shared<GaugePainter::CasePicture>();
    for (int slot = 0; slot < SlotCount; ++slot) {
        auto *dial = new Dial(slot == SlotCount - 1, this);
        dial->setCaption(QString::fromLatin1(initial[slot].caption));
        dial->setScale(initial[slot].min, initial[slot].max);
        dial->setValue(initial[slot].needle);
        dial->setDecimals(initial[slot].decimals);
        dial->setFontPoints(fontPoints_[0], fontPoints_[1]);
        dial->setCaseCache(casePicture);
        connect(dial, &Dial::mouse, this,
                [this, slot](int button, Qt::KeyboardModifiers modifiers, QPointF pos) {
                    dialMouse(slot, button, modifiers, pos);
                });
        connect(dial, &Dial::turned, this, &AGauge::GaugeChange);
        connect(dial, &Dial::contextMenuRequested, this, [this, slot, dial](QPointF pos) {
            emit contextMenuRequested(slot, pos + dial->pos());
        });
        dials_[slot] = dial;
    }
    setFocusPolicy(Qt::StrongFocus);
    layoutDials();
}

bool AGauge::setCaptionIndex(int slot)
{
    if (!isSlot(slot))
        return false;
    captionIndex_ = slot;
    return true;
}

bool AGauge::setNeedleIndex(int slot)
{
    if (!isSlot(slot))
        return false;
    needleIndex_ = slot;
    return true;
}

bool AGauge::setScaleIndex(int slot)
{
    if (!isSlot(slot))
        return false;
    scaleIndex_ = slot;
    return true;
}

bool AGauge::setFontIndex(int font)
{
    if (font < 0 || font >= FontCount)
        return false;
    fontIndex_ = font;
    return true;
}

QString AGauge::caption() const
{
    return dials_[captionIndex_]->caption();
}

void AGauge::setCaption(const QString &text)
{
    dials_[captionIndex_]->setCaption(text);
}

double AGauge::needleValue() const
{
    return dials_[needleIndex_]->value();
}

bool AGauge::setNeedleValue(double v)
{
    if (!isFinite(v))
        return false;
    dials_[needleIndex_]->setValue(v);
    return true;
}

bool AGauge::setNeedleValue(const QString &text)
{
    const auto v = NumberText::parse(text);
    return v && setNeedleValue(*v);
}

double AGauge::scaleMin() const
{
    return dials_[scaleIndex_]->scaleMin();
}

double AGauge::scaleMax() const
{
    return dials_[scaleIndex_]->scaleMax();
}

bool AGauge::setScaleEnd(ScaleEnd end, double v)
{
    if (!isFinite(v))
        return false;
    Dial &dial = *dials_[scaleIndex_];
    if (end == ScaleEnd::Min)
        dial.setScale(v, dial.scaleMax());
    else
        dial.setScale(dial.scaleMin(), v);
    return true;
}

bool AGauge::setScaleEnd(ScaleEnd end, const QString &text)
{
    const auto v = NumberText::parse(text);
    return v && setScaleEnd(end, *v);
}

int AGauge::valueDecimals() const
{
    return dials_[needleIndex_]->decimals();
}

bool AGauge::setValueDecimals(int decimals)
{
    if (decimals < 0 || decimals > 15)
        return false;
    dials_[needleIndex_]->setDecimals(decimals);
    return true;
}

double AGauge::fontSize() const
{
    return fontPoints_[fontIndex_];
}

bool AGauge::setFontSize(double points)
{
    if (!isFinite(points) || !(points > 0))
        return false;
    fontPoints_[fontIndex_] = points;
    for (Dial *dial : dials_)
        dial->setFontPoints(fontPoints_[0], fontPoints_[1]);
    return true;
}

double AGauge::valueFromAngle(double angleDegrees, double scaleMin, double scaleMax)
{
    return GaugeScale::valueAt(angleDegrees, scaleMin, scaleMax);
}

double AGauge::valueFromAngle(int slot, double angleDegrees) const
{
    if (!isSlot(slot))
        return std::nan("");
    return valueFromAngle(angleDegrees, dials_[slot]->scaleMin(), dials_[slot]->scaleMax());
}

QRectF AGauge::dialRect(int slot) const
{
    if (!isSlot(slot))
        return {};
    const auto dial = GaugePainter::dialGeometry(slot, size());
    if (!dial.drawable())
        return {};
    return {dial.centre.x() - dial.radius, dial.centre.y() - dial.radius, 2 * dial.radius,
            2 * dial.radius};
}

void AGauge::setCompareNeedle(int slot, std::optional<double> value)
{
    if (isSlot(slot))
        dials_[slot]->setCompareNeedle(value);
}

void AGauge::setCompareReadout(int slot, const QStringList &lines)
{
    if (isSlot(slot))
        dials_[slot]->setCompareReadout(lines);
}

QRectF AGauge::compareReadoutRect(int slot) const
{
    if (!isSlot(slot))
        return {};
    const QRectF rect = dials_[slot]->compareReadoutRect();
    return rect.isEmpty() ? QRectF() : rect.translated(dials_[slot]->pos());
}

bool AGauge::setFocusedDial(int slot)
{
    if (!isSlot(slot))
        return false;
    focusedDial_ = slot;
    updateFocusRing();
    return true;
}

void AGauge::setArtworkCacheEnabled(bool enabled)
{
    if (cacheEnabled_ == enabled)
        return;
    cacheEnabled_ = enabled;
    for (Dial *dial : dials_)
        dial->setCacheEnabled(enabled);
}

int AGauge::artworkPaintCount() const
{
    int count = 0;
    for (const Dial *dial : dials_)
        count += dial->facePaintCount();
    return count;
}

QSize AGauge::sizeHint() const
{
    return {480, 400};
}

QSize AGauge::minimumSizeHint() const
{
    return {120, 100};
}

// Each dial gets the whole pixels of its quarter, and its place within them exactly as on the
// control: the picture does not change with the split.
void AGauge::layoutDials()
{
    const int splitX = width() / 2, splitY = height() / 2;
    static constexpr int column[SlotCount] = {0, 0, 1, 1};
    static constexpr int row[SlotCount] = {1, 0, 0, 1};
    for (int slot = 0; slot < SlotCount; ++slot) {
        const QRect cell(column[slot] ? splitX : 0, row[slot] ? splitY : 0,
                         column[slot] ? width() - splitX : splitX,
                         row[slot] ? height() - splitY : splitY);
        auto geometry = GaugePainter::dialGeometry(slot, size());
        geometry.cell.translate(-cell.topLeft());
        geometry.centre -= cell.topLeft();
        dials_[slot]->setGeometry(cell);
        dials_[slot]->setDialGeometry(geometry);
    }
}

void AGauge::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutDials();
}

void AGauge::dialMouse(int slot, int button, Qt::KeyboardModifiers modifiers, QPointF pos)
{
    const QPointF at = pos + dials_[slot]->pos();
    // A press on a dial points the keys at it (the release that ends a drag is on it already).
    if (dials_[slot]->dialGeometry().contains(pos))
        setFocusedDial(slot);
    emit GaugeMouse(button, shiftCode(modifiers), float(at.x()), float(at.y()));
}

void AGauge::mousePressEvent(QMouseEvent *event)
{
    forwardMouse(event);
}

void AGauge::mouseMoveEvent(QMouseEvent *event)
{
    forwardMouse(event);
}

void AGauge::mouseReleaseEvent(QMouseEvent *event)
{
    forwardMouse(event);
}

void AGauge::forwardMouse(QMouseEvent *event)
{
    // What a dial left unhandled comes back here: it stays unhandled. (One the window system
    // gave a dial and the dial left reaches it again: it leaves it again.)
    if (forwarding_) {
        event->ignore();
        return;
    }
    Dial *dial = mouseDial_;
    if (!dial)
        dial = qobject_cast<Dial *>(childAt(event->position().toPoint()));
    if (!dial) {
        event->ignore();
        return;
    }
    if (event->type() == QEvent::MouseButtonPress)
        mouseDial_ = dial;
    if (event->type() == QEvent::MouseButtonRelease && !event->buttons())
        mouseDial_ = nullptr;
    const QPointF pos = event->position() - dial->pos();
    QMouseEvent forwarded(event->type(), pos, event->globalPosition(), event->button(),
                          event->buttons(), event->modifiers(), event->pointingDevice());
    forwarding_ = true;
    QCoreApplication::sendEvent(dial, &forwarded);
    forwarding_ = false;
    event->setAccepted(forwarded.isAccepted());
}

void AGauge::keyPressEvent(QKeyEvent *event)
{
    // The dials in reading order: top left, top right, bottom left, bottom right.
    static constexpr int readingOrder[SlotCount] = {1, 2, 0, 3};
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    const int key = event->key();
    if (plain && (key == Qt::Key_Left || key == Qt::Key_Right)) {
        const int at =
            int(std::find(readingOrder, readingOrder + SlotCount, focusedDial_) - readingOrder);
        const int next = (at + (key == Qt::Key_Right ? 1 : SlotCount - 1)) % SlotCount;
        setFocusedDial(readingOrder[next]);
        event->accept();
        return;
    }
    if ((plain && dials_[focusedDial_]->stepKey(key)) ||
        dials_[focusedDial_]->contextKey(key, event->modifiers())) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AGauge::contextMenuEvent(QContextMenuEvent *event)
{
    // A mouse-made one is left to others: the right-button press has been reported already.
    if (event->reason() == QContextMenuEvent::Keyboard)
        event->accept();
    else
        event->ignore();
}

void AGauge::focusInEvent(QFocusEvent *)
{
    updateFocusRing();
}

void AGauge::focusOutEvent(QFocusEvent *)
{
    updateFocusRing();
}

void AGauge::updateFocusRing()
{
    for (int slot = 0; slot < SlotCount; ++slot)
        dials_[slot]->setFocusRing(hasFocus() && slot == focusedDial_);
}
