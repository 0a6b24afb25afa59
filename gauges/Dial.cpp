#include "Dial.h"

#include "GaugeScale.h"
#include "ScaleDraw.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>

#include <algorithm>
#include <cmath>

namespace {
// How far past an end stop the grip follows the pointer before it slips: half the bottom gap,
// so the two overshoot zones never meet and every pointer angle has one meaning.
constexpr double Overshoot = (360.0 - GaugeScale::Sweep) / 2;
// Pointer moves this close to the centre give no usable angle.
constexpr double DeadCentrePx = 3.0;
int buttonCode(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return 1;
    case Qt::RightButton:
        return 2;
    case Qt::MiddleButton:
        return 4;
    default:
        return 0;
    }
}
} // namespace

Dial::Dial(bool output, QWidget *parent) : QWidget(parent), output_(output)
{
    setAttribute(Qt::WA_OpaquePaintEvent); // every pixel comes from the face
    setMouseTracking(true);                // for the hand cursor over an input dial
    settle_.setSingleShot(true);
    settle_.setInterval(LiveResizeMs);
    connect(&settle_, &QTimer::timeout, this, [this] {
        lastFace_ = lastPicture_ = QPixmap();
        update();
    });
}

void Dial::setValue(double value)
{
    moveNeedle(value);
}

void Dial::setScale(double min, double max)
{
    if (min == min_ && max == max_)
        return;
    min_ = min;
    max_ = max;
    faceChanged(); // the whole dial, the second needle's new angle included
}

void Dial::setCaption(const QString &caption)
{
    if (caption == caption_)
        return;
    caption_ = caption;
    faceChanged();
}

void Dial::setDecimals(int decimals)
{
    if (decimals == decimals_)
        return;
    decimals_ = decimals;
    update(geometry_.readoutRect().toAlignedRect());
}

void Dial::setFontPoints(double scalePoints, double textPoints)
{
    if (scalePoints == scalePoints_ && textPoints == textPoints_)
        return;
    scalePoints_ = scalePoints;
    textPoints_ = textPoints;
    faceChanged();
}

void Dial::setFocusRing(bool shown)
{
    if (shown == ring_)
        return;
    ring_ = shown;
    faceChanged();
}

void Dial::setCompareNeedle(std::optional<double> value)
{
    if (value && !std::isfinite(*value))
        value.reset();
    if (value == compare_)
        return;
    QRegion dirty;
    const auto needleAt = [&](const std::optional<double> &v) {
        if (v && geometry_.drawable())
            dirty += GaugePainter::compareNeedleBounds(geometry_,
                                                       GaugeScale::needleAngle(*v, min_, max_))
                         .toAlignedRect();
    };
    needleAt(compare_);
    compare_ = value;
    needleAt(compare_);
    update(dirty);
}

void Dial::setCompareReadout(const QStringList &lines)
{
    QStringList kept = lines.mid(0, 2);
    while (!kept.isEmpty() && kept.last().isEmpty())
        kept.removeLast();
    if (kept == compareLines_)
        return;
    const bool wasShown = !compareLines_.isEmpty();
    const QRect before = compareReadoutRect().toAlignedRect();
    compareLines_ = kept;
    // The output mark makes room for it: the face changes only when it comes or goes.
    if (output_ && wasShown != !compareLines_.isEmpty())
        faceChanged();
    else
        update(QRegion(before.adjusted(-2, -2, 2, 2)) +
               compareReadoutRect().toAlignedRect().adjusted(-2, -2, 2, 2));
}

QRectF Dial::compareReadoutRect() const
{
    return compareLayout(geometry_, face()).box;
}

GaugePainter::CompareReadout Dial::compareLayout(const GaugePainter::DialGeometry &dial,
                                                 const GaugePainter::Face &text) const
{
    if (compareLines_.isEmpty())
        return {};
    // Asked for at every paint and around every write: placed once for each text and size.
    CompareCache &c = compareCache_;
    if (c.centre != dial.centre || c.radius != dial.radius || c.textPx != text.textPx ||
        c.font != text.font || c.lines != compareLines_) {
        c.centre = dial.centre;
        c.radius = dial.radius;
        c.textPx = text.textPx;
        c.font = text.font;
        c.lines = compareLines_;
        c.readout = GaugePainter::placeCompareReadout(dial, text, compareLines_, this);
    }
    return c.readout;
}

void Dial::setDialGeometry(const GaugePainter::DialGeometry &geometry)
{
    if (geometry.cell == geometry_.cell && geometry.centre == geometry_.centre &&
        geometry.radius == geometry_.radius)
        return;
    geometry_ = geometry;
    faceChanged();
}

void Dial::setCacheEnabled(bool enabled)
{
    cacheEnabled_ = enabled;
    face_ = lastFace_ = lastPicture_ = QPixmap();
    update();
}

GaugePainter::Face Dial::face() const
{
    using GaugePainter::FontRole;
    GaugePainter::Face f;
    f.caption = caption_;
    f.min = min_;
    f.max = max_;
    f.output = output_;
    f.font = font();
    const double dpi = logicalDpiY();
    f.scalePx =
        GaugePainter::fontPixels(FontRole::ScaleNumbers, scalePoints_, dpi, geometry_.radius);
    f.textPx =
        GaugePainter::fontPixels(FontRole::CaptionAndReadout, textPoints_, dpi, geometry_.radius);
    f.compareShown = !compareLines_.isEmpty();
    return f;
}

double Dial::needleAngle() const
{
    return GaugeScale::needleAngle(value_, min_, max_);
}

bool Dial::beyondScale() const
{
    return value_ < std::min(min_, max_) || value_ > std::max(min_, max_);
}

// Repaints only what the move changes: the needle where it was, where it is, and the readout.
// The second needle's place on the scale stays.
void Dial::moveNeedle(double value)
{
    if (value == value_)
        return;
    const double before = needleAngle();
    value_ = value;
    const double after = needleAngle();
    if (!geometry_.drawable())
        return;
    QRegion dirty(geometry_.readoutRect().toAlignedRect());
    if (before != after) {
        dirty += GaugePainter::needleBounds(geometry_, before, output_).toAlignedRect();
        dirty += GaugePainter::needleBounds(geometry_, after, output_).toAlignedRect();
    }
    update(dirty);
}

void Dial::faceChanged()
{
    if (!face_.isNull()) {
        lastFace_ = face_;
        lastPicture_ = QPixmap();
        lastText_ = faceText_;
        faceGeometry_ = geometry_;
    }
    face_ = QPixmap();
    if (!settle_.isActive())
        lastFace_ = lastPicture_ = QPixmap();
    update();
}

void Dial::paintFace(QPainter &painter)
{
    painter.fillRect(rect(), palette().window());
    // Drawn in the control's coordinates: an edge at a fractional place then rounds the same
    // whichever quarter the dial is in.
    GaugePainter::DialGeometry placed = geometry_;
    placed.centre += pos();
    placed.cell.translate(pos());
    painter.save();
    painter.translate(-pos());
    GaugePainter::paintFace(painter, placed, face(), cacheEnabled_ ? case_.get() : nullptr);
    if (ring_)
        GaugePainter::paintFocusRing(painter, placed, palette().color(QPalette::Highlight));
    painter.restore();
    ++facePaints_;
}

// Drawn apart and blended, as the picture has always been composed: drawn in place, a needle's
// antialiased edges round a little differently.
void Dial::paintNeedle(QPainter &painter, const GaugePainter::DialGeometry &dial, double angle)
{
    const qreal dpr = devicePixelRatioF();
    // Whole device pixels, so the picture is blended back without resampling at any ratio.
    const QRectF bounds = GaugePainter::needleBounds(dial, angle, output_);
    const QRect box = QRectF(bounds.topLeft() * dpr, bounds.size() * dpr).toAlignedRect();
    // The canvas is only memory kept between paints: a needle-sized image allocated afresh at
    // every paint costs its page faults each time.
    if (canvas_.width() < box.width() || canvas_.height() < box.height() ||
        canvas_.devicePixelRatio() != dpr) {
        canvas_ =
            QImage(box.size().expandedTo(canvas_.size()), QImage::Format_ARGB32_Premultiplied);
        canvas_.setDevicePixelRatio(dpr);
    }
    const QPointF origin = QPointF(box.topLeft()) / dpr;
    const QRectF used(QPointF(0, 0), QSizeF(box.size()) / dpr);
    {
        QPainter needle(&canvas_);
        needle.setCompositionMode(QPainter::CompositionMode_Source);
        needle.fillRect(used, Qt::transparent);
        needle.setCompositionMode(QPainter::CompositionMode_SourceOver);
        needle.translate(-origin);
        GaugePainter::paintNeedle(needle, dial, angle, output_);
    }
    painter.drawImage(used.translated(origin), canvas_, QRectF(QPointF(0, 0), QSizeF(box.size())));
}

void Dial::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRegion &region = event->region();
    // The raster engine blends the face straight only within a rectangular clip; a region (the
    // needle's old and new places, or other widgets over the dial's edge) sends every pixel down
    // its span path. A region of a few rectangles goes one rectangle at a time.
    if (cacheEnabled_ && region.rectCount() > 1 && region.rectCount() <= 4) {
        for (const QRect &rect : region) {
            painter.setClipRect(rect);
            paintArea(painter, rect);
        }
    } else {
        paintArea(painter, event->rect());
    }
}

void Dial::paintArea(QPainter &painter, const QRect &area)
{
    const qreal dpr = devicePixelRatioF();
    if (!cacheEnabled_) {
        paintFace(painter);
        paintMoving(painter, geometry_, face(), area);
        return;
    }
    if (face_.isNull() && !lastFace_.isNull() && faceGeometry_.drawable() && geometry_.drawable()) {
        paintStandIn(painter, area);
        return;
    }
    const QSize pixels(qCeil(width() * dpr), qCeil(height() * dpr));
    if (face_.isNull() || face_.size() != pixels || face_.devicePixelRatio() != dpr) {
        face_ = QPixmap(pixels);
        face_.setDevicePixelRatio(dpr);
        // Opaque, so the face is drawn without an alpha channel: antialiased edges blend onto
        // it as they do onto the window.
        face_.fill(palette().window().color());
        QPainter picture(&face_);
        paintFace(picture);
        faceText_ = face();
    }
    // Whole, from the origin: the painter's clip picks the part, pixel for pixel at any pixel
    // ratio (a fractional source rectangle would resample).
    painter.drawPixmap(0, 0, face_);
    paintMoving(painter, geometry_, faceText_, area);
    shown_ = movingState();
}

// The last face with its needles and readouts, centred where the new one goes, until the resize
// settles: a plain copy in fonts already loaded, where drawing the new face costs ten empty
// windows' paints. While what moves stays as it was, the whole picture is composed once and
// copied at each step; what changed is drawn over the last face.
void Dial::paintStandIn(QPainter &painter, const QRect &area)
{
    const QPoint shift = (geometry_.centre - faceGeometry_.centre).toPoint();
    const MovingState state = movingState();
    const QPixmap *picture = &lastFace_;
    if (state == shown_) {
        if (lastPicture_.isNull() || pictureState_ != state) {
            lastPicture_ = lastFace_.copy();
            QPainter composed(&lastPicture_);
            paintMoving(composed, faceGeometry_, lastText_,
                        QRect(QPoint(0, 0), lastPicture_.deviceIndependentSize().toSize()));
            pictureState_ = state;
        }
        picture = &lastPicture_;
    }
    // Each pixel once: the background only where the last face does not reach.
    const QRect covered(shift, picture->deviceIndependentSize().toSize());
    for (const QRect &rest : QRegion(area).subtracted(covered))
        painter.fillRect(rest, palette().window());
    painter.drawPixmap(shift, *picture);
    if (picture == &lastFace_) {
        GaugePainter::DialGeometry dial = faceGeometry_;
        dial.centre += shift;
        dial.cell.translate(shift);
        paintMoving(painter, dial, lastText_, area);
        shown_ = state;
    }
}

Dial::MovingState Dial::movingState() const
{
    return {value_, decimals_, compare_, compareLines_};
}

// The readouts and needles over the face, where they touch area.
void Dial::paintMoving(QPainter &painter, const GaugePainter::DialGeometry &dial,
                       const GaugePainter::Face &text, const QRect &area)
{
    if (!dial.drawable())
        return;
    if (dial.readoutRect().toAlignedRect().intersects(area))
        GaugePainter::paintReadout(painter, dial, text, value_, decimals_, beyondScale());
    if (!compareLines_.isEmpty()) {
        const GaugePainter::CompareReadout readout = compareLayout(dial, text);
        if (readout.box.toAlignedRect().adjusted(-2, -2, 2, 2).intersects(area))
            GaugePainter::paintCompareReadout(painter, readout);
    }
    // The second needle under the first.
    if (compare_) {
        const double angle = GaugeScale::needleAngle(*compare_, min_, max_);
        if (GaugePainter::compareNeedleBounds(dial, angle).toAlignedRect().intersects(area))
            GaugePainter::paintCompareNeedle(painter, dial, angle);
    }
    const double angle = needleAngle();
    if (GaugePainter::needleBounds(dial, angle, output_).toAlignedRect().intersects(area)) {
        if (cacheEnabled_)
            paintNeedle(painter, dial, angle);
        else
            GaugePainter::paintNeedle(painter, dial, angle, output_);
    }
}

void Dial::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool live = sinceResize_.isValid() && sinceResize_.elapsed() < LiveResizeMs;
    sinceResize_.start();
    if (live && !face_.isNull())
        settle_.start(); // before faceChanged, which then keeps the face to stand in
    faceChanged();
    if (live)
        settle_.start();
}

void Dial::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange ||
        event->type() == QEvent::StyleChange)
        faceChanged();
}

void Dial::mousePressEvent(QMouseEvent *event)
{
    const int button = buttonCode(event->button());
    if (!button) {
        event->ignore();
        return;
    }
    const QPointF pos = event->position();
    if (event->button() == Qt::LeftButton && !drag_.active && !output_ && geometry_.contains(pos)) {
        const QPointF d = pos - geometry_.centre;
        drag_.active = true;
        drag_.pointer = GaugeScale::pointerAngle(d.x(), d.y());
        drag_.shown = GaugeScale::angleOf(value_, min_, max_); // a pegged needle: its end
        drag_.target = drag_.shown; // the grab offset lives in target - pointer
        setCursor(Qt::ClosedHandCursor);
    }
    event->accept();
    emit mouse(button, event->modifiers(), pos);
}

void Dial::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    if (!drag_.active) {
        updateCursor(pos);
        event->ignore();
        return;
    }
    if (!(event->buttons() & Qt::LeftButton)) {
        drag_ = Drag{}; // the release went elsewhere (a modal dialog opened meanwhile)
        updateCursor(pos);
        return;
    }
    const QPointF d = pos - geometry_.centre;
    if (std::hypot(d.x(), d.y()) >= DeadCentrePx) {
        const double pointer = GaugeScale::pointerAngle(d.x(), d.y());
        drag_.target += GaugeScale::wrapDegrees(pointer - drag_.pointer);
        drag_.target = std::clamp(drag_.target, GaugeScale::StartAngle - Overshoot,
                                  GaugeScale::EndAngle + Overshoot);
        drag_.pointer = pointer;
        const double angle = std::clamp(drag_.target, GaugeScale::StartAngle, GaugeScale::EndAngle);
        // A needle resting beyond its scale keeps its value until it actually moves.
        if (angle != drag_.shown) {
            drag_.shown = angle;
            moveNeedle(GaugeScale::valueAt(angle, min_, max_));
        }
    }
    event->accept();
    emit turned();
}

void Dial::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !drag_.active) {
        event->ignore();
        return;
    }
    const QPointF pos = event->position();
    drag_ = Drag{};
    updateCursor(pos);
    event->accept();
    emit mouse(1, event->modifiers(), pos);
}

bool Dial::stepKey(int key)
{
    const bool up = key == Qt::Key_Up || key == Qt::Key_PageUp;
    const bool page = key == Qt::Key_PageUp || key == Qt::Key_PageDown;
    if (output_ || !(up || key == Qt::Key_Down || key == Qt::Key_PageDown))
        return false;
    const double value = GaugeScale::keyStep(value_, min_, max_, up, page);
    if (value != value_ && !drag_.active) {
        moveNeedle(value);
        emit turned();
    }
    return true;
}

bool Dial::contextKey(int key, Qt::KeyboardModifiers modifiers)
{
    modifiers &= ~Qt::KeypadModifier;
    if (key != Qt::Key_Menu && !(key == Qt::Key_F10 && modifiers == Qt::ShiftModifier))
        return false;
    emit contextMenuRequested(geometry_.drawable() ? geometry_.centre : QRectF(rect()).center());
    return true;
}

void Dial::updateCursor(QPointF pos)
{
    if (!output_ && geometry_.contains(pos))
        setCursor(Qt::OpenHandCursor);
    else
        unsetCursor();
}
