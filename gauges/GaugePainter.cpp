/*
 * Paints a gauge dial's parts onto a QPainter in widget pixels, with sizes given in design units
 * times the dial's unit(). paintFace draws the still parts in layers: the case picture from
 * bezelImage (kept in a CasePicture that same-sized dials can share), then the ticks, labels and
 * stop pins from ScaleDraw's layout, the readout window, the caption and the output mark.
 * paintNeedle, paintCompareNeedle, paintReadout and paintCompareReadout draw the moving parts,
 * which are meant to go over a face already painted. The outline and bounds functions use the same
 * shapes and transforms as the painters, so they match the drawn pixels. Every public painter
 * returns at once when the dial is not drawable.
 */
#include "GaugePainter.h"

#include "BezelImage.h"
#include "GaugeDesign.h"
#include "GaugeScale.h"
#include "NumberText.h"
#include "ScaleDraw.h"

#include <QFontMetricsF>
#include <QImage>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QRadialGradient>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace GaugePainter {

namespace {

// The smallest font size fontPixels asks for, unless the dial's own upper limit is smaller still.
constexpr double MinLegiblePx = 8.0;

// A pen at least one device-independent pixel wide, given a width in design units.
QPen designPen(const DialGeometry &dial, QColor colour, double width,
               Qt::PenCapStyle cap = Qt::FlatCap)
{
    // The pen width is floored at one pixel so thin strokes do not vanish on small dials; for
    // example, width 0.9 at unit 0.5 gives 0.45, which is raised to 1.0.
    return QPen(colour, std::max(width * dial.unit(), 1.0), Qt::SolidLine, cap, Qt::MiterJoin);
}

double deviceDpi(const QPainter &painter)
{
    // 96 dpi is used when the painter has no device.
    return painter.device() ? painter.device()->logicalDpiY() : 96.0;
}

// Draws text with its visual centre (digits: cap height) at centre, widget pixels.
void drawCentred(QPainter &painter, QPointF centre, const QString &text, const QFont &font)
{
    // The metrics are taken for the painter's device, so the measured width matches the text as it
    // is rendered at that device's dpi.
    const QFontMetricsF fm(font, painter.device());
    const double w = fm.horizontalAdvance(text);
    painter.setFont(font);
    // drawText takes a baseline, so it is moved down by half the cap height; with a cap height of
    // 10 and centre y 50, the baseline is at 55.
    painter.drawText(QPointF(centre.x() - w / 2, centre.y() + fm.capHeight() / 2), text);
}

// A font of px pixels, made smaller when text would be wider than width.
QFont fitted(const QPainter &painter, const QFont &base, double px, const QString &text,
             double width)
{
    const double dpi = deviceDpi(painter);
    QFont font = sizedFont(base, px, dpi);
    const double w = QFontMetricsF(font, painter.device()).horizontalAdvance(text);
    // Text width grows roughly in step with font size, so the size is scaled by width/w; a 20 px
    // text 150 wide in a 100 wide box becomes about 13.3 px. The w > 0 test keeps empty text from
    // dividing by zero.
    if (w > width && w > 0)
        font = sizedFont(base, px * width / w, dpi);
    return font;
}

} // namespace

namespace {

void paintBezel(QPainter &p, const DialGeometry &dial, CasePicture *cache)
{
    const QTransform device = p.deviceTransform();
    const double penPx = std::max(0.7 * dial.unit(), 1.0); // the width designPen gives
    // This path applies only when the device transform is a translation or a positive uniform
    // scale, so the case image can be rendered at device resolution.
    if (device.type() <= QTransform::TxScale && device.m11() == device.m22() && device.m11() > 0) {
        // Pixel for pixel on the device, so it is blended without resampling.
        const double scale = device.m11();
        const QPointF centre = device.map(dial.centre);
        // The device centre is split into a whole pixel and a sub-pixel phase; for example, 120.5,
        // 80.25 gives whole 120, 80 and phase 0.5, 0.25. The phase is rendered into the image, so
        // it can be placed at a whole-pixel offset.
        const QPoint whole(int(std::floor(centre.x())), int(std::floor(centre.y())));
        const QPointF phase = centre - QPointF(whole);
        CasePicture fresh;
        // Without a shared cache, a temporary picture is filled and thrown away on each call.
        CasePicture &picture = cache ? *cache : fresh;
        // The image is rendered again only when its pixel unit, pen width or phase differ from the
        // ones stored. Dials whose centres dialGeometry rounded to whole pixels share a phase, so
        // they can reuse one image.
        if (picture.image.isNull() || picture.unitPx != dial.unit() * scale ||
            picture.penPx != penPx * scale || picture.phase != phase) {
            picture.unitPx = dial.unit() * scale;
            picture.penPx = penPx * scale;
            picture.phase = phase;
            picture.image = bezelImage(picture.unitPx, phase, picture.penPx, &picture.origin);
        }
        // With the ratio set to the device scale, the image's logical size times the device scale
        // equals its pixel size, so each image pixel lands on one device pixel.
        picture.image.setDevicePixelRatio(scale);
        // origin is the image's top-left corner relative to the whole-pixel centre, in device
        // pixels; the inverse device transform turns it into the painter's coordinates.
        p.drawImage(device.inverted().map(QPointF(picture.origin + whole)), picture.image);
    } else {
        // A rotated or sheared painter: drawn at its scale, and the painter maps it.
        const double scale = std::sqrt(std::abs(device.determinant()));
        QPoint origin;
        const QImage image =
            bezelImage(dial.unit() * scale, dial.centre * scale, penPx * scale, &origin);
        p.save();
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(QPointF(origin) / scale, QSizeF(image.size()) / scale), image);
        p.restore();
    }
}

void drawText(QPainter &p, const PlacedText &text)
{
    if (text.isEmpty())
        return;
    // The font is compared before it is set, so a run of labels in one font sets it only once.
    if (p.font() != text.font) // a new font costs a font engine lookup at the next text
        p.setFont(text.font);
    if (text.scale == 1) {
        p.drawText(text.origin, text.text);
        return;
    }
    // For a scale other than 1, the text is scaled about its origin, so its baseline start stays
    // at origin while the glyphs shrink or grow.
    p.save();
    p.translate(text.origin);
    p.scale(text.scale, text.scale);
    p.drawText(QPointF(0, 0), text.text);
    p.restore();
}

void paintScale(QPainter &p, const DialGeometry &dial, const Face &face, const FaceLayout &layout)
{
    const double u = dial.unit();
    const QColor ink(Colour::Ink);

    // The arc the ticks stand on.
    const double r = Design::ArcRadius * u;
    p.setBrush(Qt::NoBrush);
    p.setPen(designPen(dial, ink, 1.0));
    // drawArc counts in sixteenths of a degree, counter-clockwise from three o'clock, while clock
    // angles start at twelve and run clockwise. Clock angle 30 therefore becomes 90 - 30 = 60
    // degrees, which is 960; the negative sweep draws clockwise.
    p.drawArc(QRectF(dial.centre.x() - r, dial.centre.y() - r, 2 * r, 2 * r),
              qRound((90 - GaugeScale::StartAngle) * 16), qRound(-GaugeScale::Sweep * 16));

    // Each tick runs from its inner radius to half a unit past the arc radius, so it overlaps the
    // arc's stroke instead of stopping at its centre line.
    auto tickLines = [&](const std::vector<double> &angles, double inner) {
        std::vector<QLineF> lines;
        lines.reserve(angles.size());
        for (double a : angles)
            lines.emplace_back(dial.centre + clockPoint(inner * u, a),
                               dial.centre + clockPoint((Design::ArcRadius + 0.5) * u, a));
        return lines;
    };
    auto anglesOf = [&](const std::vector<double> &values) {
        std::vector<double> angles;
        angles.reserve(values.size());
        for (double v : values)
            angles.push_back(GaugeScale::angleOf(v, face.min, face.max));
        return angles;
    };
    p.setPen(designPen(dial, ink, 0.9));
    // Minor ticks, then end ticks, then major ticks: where angles coincide, the heavier stroke
    // drawn later covers the lighter one.
    const auto minors = tickLines(anglesOf(layout.ticks.minors), Design::MinorInner);
    p.drawLines(minors.data(), static_cast<int>(minors.size()));
    // An end off the round values is marked, but lighter than a numbered tick.
    p.setPen(designPen(dial, ink, 1.2));
    // endTicks already holds angles, not values, and these ticks start 2 units further out than
    // the majors, which makes them shorter.
    const auto ends = tickLines(layout.endTicks, Design::MajorInner + 2);
    p.drawLines(ends.data(), static_cast<int>(ends.size()));
    p.setPen(designPen(dial, ink, 2.0));
    const auto majors = tickLines(anglesOf(layout.ticks.majors), Design::MajorInner);
    p.drawLines(majors.data(), static_cast<int>(majors.size()));

    // Label text takes the pen's colour, so the pin and tick pens must not be left active here.
    p.setPen(ink);
    for (const PlacedText &label : layout.labels)
        drawText(p, label);
    drawText(p, layout.multiplier);

    // End-stop pins just beyond both ends of the arc: the needle rests against them.
    for (double a : {GaugeScale::StartAngle - GaugeScale::StopPinGap,
                     GaugeScale::EndAngle + GaugeScale::StopPinGap}) {
        const QPointF pin = dial.centre + clockPoint(Design::StopRadius * u, a);
        // The gradient's light centre is up and to the left of the pin, as the needle shadows fall
        // down and to the right.
        QRadialGradient g(pin - QPointF(0.6, 0.8) * u, 2.4 * u);
        g.setColorAt(0, QColor(Colour::PinLight));
        g.setColorAt(1, QColor(Colour::PinDark));
        p.setPen(designPen(dial, QColor::fromRgba(Colour::PinEdge), 0.4));
        p.setBrush(g);
        p.drawEllipse(pin, 2.1 * u, 2.1 * u);
    }
}

void paintReadoutWindow(QPainter &p, const DialGeometry &dial, const Face &face)
{
    const double u = dial.unit();
    const QRectF box = dial.readoutRect();
    const double corner = 2.5 * u;
    const double rim = Design::RimWidth * u;
    // Recessed: a dark rim with a light lower edge, then the display glass.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(Colour::ReadoutRimLight));
    // The light rim is drawn first, shifted down by RimDrop, and the dark rim covers it at the
    // box; only a RimDrop-high strip of light is left showing at the bottom.
    p.drawRoundedRect(box.translated(0, Design::RimDrop * u).adjusted(-rim, -rim, rim, rim),
                      corner + rim, corner + rim);
    p.setBrush(QColor(Colour::ReadoutRim));
    p.drawRoundedRect(box.adjusted(-rim, -rim, rim, rim), corner + rim, corner + rim);
    QLinearGradient glass(box.topLeft(), box.bottomLeft());
    const QColor lcd(face.output ? Colour::OutputLcd : Colour::InputLcd);
    // darker(100) returns the colour unchanged, so only the input glass is shaded at its top
    // (brightness divided by 1.12); only the output glass grows 35 % lighter towards its bottom.
    glass.setColorAt(0, lcd.darker(face.output ? 100 : 112));
    glass.setColorAt(0.25, lcd);
    glass.setColorAt(1, face.output ? lcd.lighter(135) : lcd);
    p.setBrush(glass);
    p.drawRoundedRect(box, corner, corner);
}

// These are seven points in design units, pointing up at angle 0 (y down): the tip, then down the
// right side through the hub line (y 0) to the tail behind the hub, and back up the left side.
// Indices 0 to 3 are the right-hand half used for shading.
std::array<QPointF, 7> needleShape(bool output)
{
    const double tip = -Design::NeedleTip;
    if (output)
        return {QPointF(0, tip),   QPointF(0.8, tip + 6), QPointF(2.2, 0),       QPointF(1.7, 14),
                QPointF(-1.7, 14), QPointF(-2.2, 0),      QPointF(-0.8, tip + 6)};
    constexpr double w = Design::NeedleHalfWidth;
    // The widest point of the input needle is Design::NeedleHalfWidth, the width the layout keeps
    // texts clear of.
    return {QPointF(0, tip),   QPointF(1.0, tip + 6), QPointF(w, 0),         QPointF(2.4, 16),
            QPointF(-2.4, 16), QPointF(-w, 0),        QPointF(-1.0, tip + 6)};
}

// The second needle: as long as the first, so both read the same scale, and slimmer, so the
// first stays the main one.
std::array<QPointF, 7> compareNeedleShape()
{
    const double tip = -Design::NeedleTip;
    constexpr double w = Design::CompareNeedleHalfWidth;
    return {QPointF(0, tip),   QPointF(0.5, tip + 6), QPointF(w, 0),         QPointF(1.1, 12),
            QPointF(-1.1, 12), QPointF(-w, 0),        QPointF(-0.5, tip + 6)};
}

double hubRadius(bool output)
{
    // The hub radii are in design units: the input knob is larger than the output cap.
    return output ? 6.5 : 10.5;
}

QTransform needleTransform(const DialGeometry &dial, double angle, QPointF offset = {})
{
    // Points are scaled to pixels first, then rotated by the clock angle (a positive angle turns
    // clockwise with y down), then moved to the centre; the optional offset is in design units.
    QTransform t;
    t.translate(dial.centre.x() + offset.x() * dial.unit(),
                dial.centre.y() + offset.y() * dial.unit());
    t.rotate(angle);
    t.scale(dial.unit(), dial.unit());
    return t;
}

// The shadow of needle and hub together, cast down and to the right as the light on the case
// falls; shape maps design units to widget pixels. Filled opaque into a picture of its own and
// blended once, translucent: a translucent fill of this size goes to Qt's thread pool a few
// rows at a time, and the hub's shadow no longer darkens the needle's where they overlap.
void paintNeedleShadow(QPainter &painter, const QTransform &shape,
                       const std::array<QPointF, 7> &outline, double hub, QRgb colour)
{
    // Design units go to device pixels, so the mask is built at device resolution.
    const QTransform toDevice = shape * painter.deviceTransform();
    const QPolygonF polygon(QList<QPointF>(outline.begin(), outline.end()));
    // The mask box covers both the needle polygon and the hub disc, rounded outward, with one
    // extra pixel on each side for antialiased edges.
    const QRect box = (toDevice.map(polygon).boundingRect() |
                       toDevice.mapRect(QRectF(-hub, -hub, 2 * hub, 2 * hub)))
                          .toAlignedRect()
                          .adjusted(-1, -1, 1, 1);
    if (box.isEmpty())
        return;
    QImage mask(box.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter m(&mask);
        m.setRenderHint(QPainter::Antialiasing);
        m.setPen(Qt::NoPen);
        m.setBrush(QColor(qRgb(qRed(colour), qGreen(colour), qBlue(colour)))); // blended at alpha
        // The shift puts the box's top-left corner at the mask's (0, 0).
        m.setTransform(toDevice * QTransform::fromTranslate(-box.left(), -box.top()));
        m.drawPolygon(polygon);
        m.drawEllipse(QPointF(0, 0), hub, hub);
    }
    // Pixel for pixel on the device: a world transform that the device's own turns into the
    // translation to box.
    const QTransform base = painter.transform();
    // deviceTransform is the world transform times a fixed remainder. Putting the inverse device
    // transform times base in front cancels both, so the device sees only the translation to the
    // box corner.
    const QTransform toBox = QTransform::fromTranslate(box.left(), box.top()) *
                             painter.deviceTransform().inverted() * base;
    painter.save();
    painter.setTransform(toBox);
    // The shadow's alpha is applied once, as opacity; for NeedleShadow it is 55 / 255, about 0.22.
    painter.setOpacity(qAlpha(colour) / 255.0);
    painter.drawImage(QPointF(0, 0), mask);
    painter.restore();
}

} // namespace

bool DialGeometry::contains(QPointF p) const
{
    const QPointF d = p - centre;
    // The test includes points on the rim; a dial that is not drawable contains nothing.
    return drawable() && d.x() * d.x() + d.y() * d.y() <= radius * radius;
}

QRectF DialGeometry::readoutRect() const
{
    const QRectF r = Design::Readout;
    // The design rectangle's top-left and bottom-right corners are mapped separately.
    return QRectF(map(r.left(), r.top()), map(r.right(), r.bottom()));
}

QRectF DialGeometry::readoutFrame() const
{
    const double rim = Design::RimWidth * unit();
    // The frame is the box grown by the rim on every side, and by RimDrop more at the bottom: the
    // area paintReadoutWindow covers.
    return readoutRect().adjusted(-rim, -rim, rim, rim + Design::RimDrop * unit());
}

DialGeometry dialGeometry(int slot, QSizeF size)
{
    // Slots 0 to 3 are the bottom-left, top-left, top-right and bottom-right cells; any other slot
    // returns a default geometry.
    static constexpr int column[4] = {0, 0, 1, 1};
    static constexpr int row[4] = {1, 0, 0, 1};
    DialGeometry dial;
    if (slot < 0 || slot > 3)
        return dial;
    const double w = size.width() / 2, h = size.height() / 2;
    dial.cell = QRectF(column[slot] * w, row[slot] * h, w, h);
    // On a whole pixel: a dial then sits on the pixel grid as the others do, and they can share
    // one picture of the case.
    dial.centre = QPointF(std::round(dial.cell.center().x()), std::round(dial.cell.center().y()));
    const double side = std::min(w, h);
    // The margin is 4 % of the smaller half-side, and at least 3 px. In a 400 by 300 widget, the
    // cells are 200 by 150, so side is 150, the margin 6 and the radius 69.
    const double margin = std::max(3.0, side * 0.04);
    dial.radius = std::max(0.0, side / 2 - margin);
    // A dial that is not drawable is given radius 0.
    if (!dial.drawable())
        dial.radius = 0;
    return dial;
}

double fontPixels(FontRole role, double points, double dpi, double radius)
{
    // Points are converted to pixels: 9 pt at 96 dpi is 12 px.
    const double requested = points * dpi / 72.0;
    const double unit = radius / 100.0;
    const double most =
        (role == FontRole::ScaleNumbers ? Design::MaxScalePx : Design::MaxTextPx) * unit;
    // On a small dial, the upper limit wins over the legibility floor. With radius 50, scale
    // numbers get at most 5.5 px, so least is 5.5 too and every request gives 5.5. The max with 1
    // keeps the upper limit at least least.
    const double least = std::min(MinLegiblePx, most);
    return std::clamp(requested, least, std::max(most, 1.0));
}

QFont sizedFont(QFont base, double px, double deviceDpi)
{
    // The pixel size is turned back into points at the device's dpi, so the font renders px pixels
    // high on that device; sizes under 1 px are raised to 1.
    base.setPointSizeF(std::max(px, 1.0) * 72.0 / deviceDpi);
    return base;
}

void paintFace(QPainter &painter, const DialGeometry &dial, const Face &face, CasePicture *cache)
{
    if (!dial.drawable())
        return;
    // save and restore keep the caller's painter state; the parts are painted back to front: case,
    // scale, window, caption, output mark.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintBezel(painter, dial, cache);
    // The layout is measured against the painter's device, so its text fits at that device's dpi.
    const ScaleDraw scale(dial, face, painter.device());
    const FaceLayout &layout = scale.layout();
    paintScale(painter, dial, face, layout);
    paintReadoutWindow(painter, dial, face);
    painter.setPen(QColor(Colour::Ink));
    drawText(painter, layout.caption);
    painter.setPen(QColor(Colour::OutputMark));
    drawText(painter, layout.outputMark);
    painter.restore();
}

void paintNeedle(QPainter &painter, const DialGeometry &dial, double angle, bool output)
{
    if (!dial.drawable())
        return;
    const auto shape = needleShape(output);
    const double hub = hubRadius(output);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QTransform base = painter.transform(); // widget pixels to the device

    // The shadow goes first, so the needle body and the hub cover it.
    paintNeedleShadow(painter, needleTransform(dial, angle, {Design::ShadowDx, Design::ShadowDy}),
                      shape, hub, Colour::NeedleShadow);

    // The needle's transform is followed by base, so design units go to widget pixels and then to
    // the device.
    painter.setTransform(needleTransform(dial, angle) * base);
    const QColor body(output ? Colour::OutputNeedle : Colour::InputNeedle);
    // A ridge down the middle: the left half lit, the right half in shade. Both opaque, which
    // the raster engine fills in place.
    painter.setBrush(body);
    painter.drawPolygon(shape.data(), static_cast<int>(shape.size()));
    painter.setBrush(QColor(output ? Colour::OutputNeedleDark : Colour::InputNeedleDark));
    // Indices 0 to 3 are the needle's right side, closed through the tail's centre; this halves
    // the needle along its own axis at any angle.
    const std::array<QPointF, 5> half = {shape[0], shape[1], shape[2], shape[3],
                                         QPointF(0, shape[3].y())};
    painter.drawPolygon(half.data(), static_cast<int>(half.size()));

    // The hub: on an input gauge a knurled knob to turn, on the output a plain domed cap.
    painter.setTransform(base);
    const double u = dial.unit();
    const QPointF c = dial.centre;
    // The gradient is 1.3 hub radii wide, so its darkest stop falls just outside the rim.
    QRadialGradient cap(c + QPointF(-0.35, -0.45) * hub * u, hub * u * 1.3);
    if (output) {
        cap.setColorAt(0, QColor(Colour::CapLight));
        cap.setColorAt(0.5, QColor(Colour::CapMid));
        cap.setColorAt(1, QColor(Colour::CapDark));
    } else {
        cap.setColorAt(0, QColor(Colour::KnobLight));
        cap.setColorAt(0.55, QColor(Colour::KnobMid));
        cap.setColorAt(1, QColor(Colour::KnobDark));
    }
    painter.setBrush(cap);
    painter.setPen(designPen(dial, QColor::fromRgba(Colour::HubEdge), 0.6));
    painter.drawEllipse(c, hub * u, hub * u);
    if (!output) {
        // Knurling on the knob's rim, turning with the needle.
        painter.setPen(designPen(dial, QColor::fromRgba(Colour::Knurl), 0.55));
        std::vector<QLineF> knurl;
        constexpr int count = 24;
        knurl.reserve(count);
        for (int i = 0; i < count; ++i) {
            // There are 24 lines, 15 degrees apart, starting at the needle's angle; on the input
            // hub (10.5) they run from radius 7.9 to 10.1.
            const double a = angle + i * (360.0 / count);
            knurl.emplace_back(c + clockPoint((hub - 2.6) * u, a),
                               c + clockPoint((hub - 0.4) * u, a));
        }
        painter.drawLines(knurl.data(), static_cast<int>(knurl.size()));
        painter.setPen(Qt::NoPen);
        painter.setBrush(body);
        // The knob's centre boss takes the needle's colour.
        painter.drawEllipse(c, 3.2 * u, 3.2 * u);
        painter.setBrush(QColor::fromRgba(Colour::KnobGlint));
        painter.drawEllipse(c + QPointF(-0.9, -1.0) * u, 1.1 * u, 1.1 * u);
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(Colour::CapGlint));
        painter.drawEllipse(c + QPointF(-1.8, -2.0) * u, 1.6 * u, 1.6 * u);
    }
    painter.restore();
}

void paintCompareNeedle(QPainter &painter, const DialGeometry &dial, double angle)
{
    if (!dial.drawable())
        return;
    const auto shape = compareNeedleShape();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QTransform base = painter.transform();
    // A hub radius of 0: the second needle has no hub, so only its polygon casts a shadow.
    paintNeedleShadow(painter, needleTransform(dial, angle, {Design::ShadowDx, Design::ShadowDy}),
                      shape, 0, Colour::CompareNeedleShadow);
    painter.setTransform(needleTransform(dial, angle) * base);
    painter.setBrush(QColor(Colour::CompareNeedle));
    painter.drawPolygon(shape.data(), static_cast<int>(shape.size()));
    painter.setBrush(QColor(Colour::CompareNeedleDark));
    const std::array<QPointF, 5> half = {shape[0], shape[1], shape[2], shape[3],
                                         QPointF(0, shape[3].y())};
    painter.drawPolygon(half.data(), static_cast<int>(half.size()));
    painter.restore();
}

QPolygonF compareNeedleOutline(const DialGeometry &dial, double angle, bool shadow)
{
    if (!dial.drawable())
        return {};
    const auto shape = compareNeedleShape();
    const QPolygonF polygon(QList<QPointF>(shape.begin(), shape.end()));
    // The shape and transform are the same as in paintCompareNeedle; shadow adds the shadow's
    // offset.
    return needleTransform(dial, angle,
                           shadow ? QPointF(Design::ShadowDx, Design::ShadowDy) : QPointF())
        .map(polygon);
}

QRectF compareNeedleBounds(const DialGeometry &dial, double angle)
{
    if (!dial.drawable())
        return {};
    const QRectF bounds = compareNeedleOutline(dial, angle).boundingRect() |
                          compareNeedleOutline(dial, angle, true).boundingRect();
    // Two pixels on each side cover the antialiased edges.
    return bounds.adjusted(-2, -2, 2, 2);
}

void paintCompareReadout(QPainter &painter, const CompareReadout &readout)
{
    if (readout.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(QColor(Colour::CompareText));
    for (const PlacedText &line : readout.lines)
        drawText(painter, line);
    painter.restore();
}

QPolygonF needleOutline(const DialGeometry &dial, double angle, bool output, bool shadow)
{
    if (!dial.drawable())
        return {};
    const auto shape = needleShape(output);
    const QPolygonF polygon(QList<QPointF>(shape.begin(), shape.end()));
    return needleTransform(dial, angle,
                           shadow ? QPointF(Design::ShadowDx, Design::ShadowDy) : QPointF())
        .map(polygon);
}

QRectF needleBounds(const DialGeometry &dial, double angle, bool output)
{
    if (!dial.drawable())
        return {};
    QRectF bounds = needleOutline(dial, angle, output).boundingRect() |
                    needleOutline(dial, angle, output, true).boundingRect();
    // 3 extra units around the hub cover its shadow, which is offset by 1.2 and 2.2 units.
    const double hub = (hubRadius(output) + 3.0) * dial.unit();
    bounds |= QRectF(dial.centre.x() - hub, dial.centre.y() - hub, 2 * hub, 2 * hub);
    return bounds.adjusted(-2, -2, 2, 2);
}

namespace {
// The focus ring's centre line and width, pixels: halfway across the margin round the dial.
std::pair<double, double> focusRing(const DialGeometry &dial)
{
    const double margin =
        std::min(dial.cell.width(), dial.cell.height()) / 2 - dial.radius; // at least 3
    // The ring sits halfway across the margin, a third of the margin wide, held between 1.5 and 3;
    // with a margin of 6, it is at radius + 3 and 2 px wide.
    return {dial.radius + margin / 2, std::clamp(margin / 3, 1.5, 3.0)};
}
} // namespace

void paintFocusRing(QPainter &painter, const DialGeometry &dial, const QColor &colour)
{
    if (!dial.drawable())
        return;
    const auto [r, width] = focusRing(dial);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(dial.centre, r, r);
    painter.restore();
}

QString readoutText(double value, int decimals)
{
    const QLocale locale = numberLocale();
    // At 1e15 and beyond, fixed notation would need sixteen or more digits, so exponent form is
    // used, with no more than six decimals.
    if (std::abs(value) >= 1e15)
        return locale.toString(value, 'e', std::min(decimals, 6));
    return NumberText::fixed(value, decimals, locale);
}

void paintReadout(QPainter &painter, const DialGeometry &dial, const Face &face, double value,
                  int decimals, bool beyondScale)
{
    if (!dial.drawable())
        return;
    const QRectF box = dial.readoutRect();
    const QString text = readoutText(value, decimals);
    QFont font = face.font;
    font.setWeight(QFont::DemiBold);
    // The caption's font: every size of its own costs a font engine (a fontconfig match).
    font = fitted(painter, font, face.textPx, text, box.width() - 5 * dial.unit());
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    QRgb colour = face.output ? Colour::OutputLcdText : Colour::InputLcdText;
    // A value beyond the scale is shown in the display's warning colour in place of its usual text
    // colour.
    if (beyondScale)
        colour = face.output ? Colour::OutputLcdBeyond : Colour::InputLcdBeyond;
    painter.setPen(QColor(colour));
    drawCentred(painter, box.center(), text, font);
    painter.restore();
}

} // namespace GaugePainter
