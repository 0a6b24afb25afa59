#include "ScaleDraw.h"

#include "GaugeDesign.h"

#include <QFontMetricsF>
#include <QLocale>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace GaugePainter {

namespace {

QString superscript(int n)
{
    static const QString digits = QStringLiteral("⁰¹²³⁴⁵⁶⁷⁸⁹");
    QString s = n < 0 ? QStringLiteral("⁻") : QString();
    for (QChar c : QString::number(std::abs(n)))
        s += digits.at(c.digitValue());
    return s;
}

// A text's metrics, each worked out once: shaping a text, or finding a font's cap height,
// costs more than all the geometry done with them.
struct TextSize
{
    double width, cap, descent;
    TextSize(const QFontMetricsF &fm, const QString &text)
        : width(fm.horizontalAdvance(text)), cap(fm.capHeight()), descent(fm.descent())
    {
    }
};

// The ink box of a text (capitals above the baseline, descenders below), its baseline starting
// at origin.
QRectF inkBox(const TextSize &size, QPointF origin)
{
    return {origin.x(), origin.y() - size.cap, size.width, size.cap + size.descent};
}

// A scale number, w by h, whose digits (cap height, no descenders) are centred at c.
PlacedText numberAt(const QFont &font, QPointF c, QString text, double w, double h)
{
    const QRectF box(c.x() - w / 2, c.y() - h / 2, w, h);
    return {std::move(text), box, QPointF(box.left(), box.bottom()), font};
}

// The radius at which a number's box, w by h, centred on the ray at a clock angle just clears
// the major ticks.
double numberRadius(const DialGeometry &dial, double w, double h, double angle)
{
    const double a = angle * DegreesToRadians;
    // Half the box's extent along the radius.
    const double halfDepth = 0.5 * (std::abs(std::sin(a)) * w + std::abs(std::cos(a)) * h);
    return (Design::MajorInner - Design::LabelGap) * dial.unit() - halfDepth;
}

bool clearOf(const QRectF &box, const QRectF &other, double gap)
{
    return other.isEmpty() || !box.adjusted(-gap, -gap, gap, gap).intersects(other);
}

bool clearOf(const QRectF &box, const std::vector<QRectF> &others, double gap)
{
    return std::all_of(others.begin(), others.end(),
                       [&](const QRectF &o) { return clearOf(box, o, gap); });
}

bool overlapping(const std::vector<PlacedText> &labels, double gap)
{
    for (size_t i = 1; i < labels.size(); ++i)
        if (labels[i - 1].box.adjusted(-gap, -gap, gap, gap).intersects(labels[i].box))
            return true;
    return false;
}

// The number of a scale end at a clock angle: on the scale's side of the ray through the end by
// at least side pixels (so a needle pegged beyond the end leaves it readable), clearance from
// keepClear, and as near its place beside the end tick as that allows. A place also spacing
// from the neighbouring numbers, and still nearer the end than the nearest numbered tick at
// nextAngle, is preferred; empty when no place within reach will do.
PlacedText placeEndLabel(const DialGeometry &dial, double w, double h, const QFont &font,
                         double endAngle, const QString &text, const std::vector<QRectF> &keepClear,
                         double clearance, const std::vector<PlacedText> &neighbours,
                         double spacing, double nextAngle)
{
    const double u = dial.unit();
    const double inward = endAngle > 0 ? -1.0 : 1.0; // towards the scale, in clock degrees
    const QPointF normal = clockPoint(1, endAngle + inward * 90);
    const double side = std::max(Design::EndLabelSide * u, 1.0);
    const double homeRadius = numberRadius(dial, w, h, endAngle);
    const QPointF home = dial.centre + clockPoint(homeRadius, endAngle);
    const double stepPx = std::max(u, 0.5);
    std::optional<QPointF> best, bestRoomy;
    double bestDistance = 0, bestRoomyDistance = 0;
    for (double turn = 0; turn <= Design::EndLabelMaxTurn; turn += 1) {
        // No place on this ray or the ones beyond comes nearer home than this.
        if (bestRoomy && homeRadius * std::sin(turn * DegreesToRadians) >= bestRoomyDistance)
            break;
        const double angle = endAngle + inward * turn;
        const QPointF ray = clockPoint(1, angle);
        const double radius = numberRadius(dial, w, h, angle);
        for (double in = 0; in <= Design::EndLabelMaxInward * u; in += stepPx) {
            const QPointF c = dial.centre + ray * (radius - in);
            const double distance = std::hypot(c.x() - home.x(), c.y() - home.y());
            if (bestRoomy && distance >= bestRoomyDistance)
                continue;
            const QRectF box(c.x() - w / 2, c.y() - h / 2, w, h);
            const std::array<QPointF, 4> corners = {box.topLeft(), box.topRight(), box.bottomLeft(),
                                                    box.bottomRight()};
            const bool onScaleSide = std::all_of(corners.begin(), corners.end(), [&](QPointF p) {
                const QPointF d = p - dial.centre;
                return d.x() * normal.x() + d.y() * normal.y() >= side;
            });
            if (!onScaleSide || !clearOf(box, keepClear, clearance))
                continue;
            if (!best || distance < bestDistance) {
                best = c;
                bestDistance = distance;
            }
            const bool roomy =
                turn < std::abs(nextAngle - endAngle) &&
                std::all_of(neighbours.begin(), neighbours.end(),
                            [&](const PlacedText &n) { return clearOf(box, n.box, spacing); });
            if (roomy) {
                bestRoomy = c;
                bestRoomyDistance = distance;
            }
        }
    }
    if (bestRoomy)
        return numberAt(font, *bestRoomy, text, w, h);
    return best ? numberAt(font, *best, text, w, h) : PlacedText{};
}

bool sameValue(double a, double b, double step)
{
    return std::abs(a - b) <= std::max(step, std::abs(a)) * 1e-9;
}

// Half the width the needles leave free at y below the centre (design units): between the two
// needles pegged beyond their stops, their shadows (cast down and to the right) and a gap.
double freeHalfWidth(double y)
{
    const double a = (GaugeScale::EndAngle + GaugeScale::PeggedGap) * DegreesToRadians;
    const double along = std::sin(a), across = -std::cos(a);
    const double shadow = Design::ShadowDx * across + Design::ShadowDy * along;
    return (y * along - Design::NeedleHalfWidth - shadow - Design::NeedleGap) / across;
}

// The caption: centred under the hub, as wide as the needles and the face leave room for at its
// top and its lowest ink; a smaller font only widens that room.
PlacedText placeCaption(const DialGeometry &dial, const Face &face, const QPaintDevice *device,
                        double dpi)
{
    const double u = dial.unit();
    QFont font = face.font;
    font.setWeight(QFont::DemiBold);
    font = sizedFont(font, face.textPx, dpi);
    const auto room = [&](const TextSize &size) {
        const double top = Design::CaptionY - size.cap / 2 / u;
        const double low = Design::CaptionY + (size.cap / 2 + size.descent) / u;
        const double r = Design::FaceRadius - Design::CaptionMargin;
        const double chord = 2 * std::sqrt(std::max(0.0, r * r - low * low));
        return std::max(0.0, std::min(chord, 2 * freeHalfWidth(top))) * u;
    };
    TextSize size(QFontMetricsF(font, device), face.caption);
    if (const double most = room(size); size.width > most && size.width > 0) {
        font = sizedFont(font, face.textPx * most / size.width, dpi);
        size = TextSize(QFontMetricsF(font, device), face.caption);
    }
    const QPointF centre = dial.map(0, Design::CaptionY);
    const QPointF origin(centre.x() - size.width / 2, centre.y() + size.cap / 2);
    return {face.caption, inkBox(size, origin), origin, font};
}

// The flow dial's mark of an output: under the readout window, or, when a second readout takes
// the room there, above the caption, as wide as the needles leave room for.
PlacedText placeOutputMark(const DialGeometry &dial, const Face &face, const QPaintDevice *device,
                           double dpi)
{
    QFont font = face.font;
    font.setWeight(QFont::DemiBold);
    font.setLetterSpacing(QFont::PercentageSpacing, 112);
    // The caption's font, scaled down: a size of its own would cost a font engine (a fontconfig
    // match) for six letters, where scaled glyphs come from the engine already loaded.
    font = sizedFont(font, face.textPx, dpi);
    const double u = dial.unit();
    const double px = std::clamp(face.scalePx * 0.72, std::min(6.0, 7.5 * u), 7.5 * u);
    double scale = px / face.textPx;
    const QString text = QStringLiteral("OUTPUT");
    const TextSize size(QFontMetricsF(font, device), text);
    const double y = face.compareShown ? Design::OutputMarkHighY : Design::OutputMarkY;
    if (face.compareShown) {
        const double room = 2 * freeHalfWidth(y - size.cap * scale / 2 / u) * u;
        if (size.width * scale > room && size.width > 0)
            scale = room / size.width;
    }
    const QPointF centre = dial.map(0, y);
    const QPointF origin(centre.x() - size.width * scale / 2, centre.y() + size.cap * scale / 2);
    const QRectF box = inkBox(size, QPointF(0, 0));
    return {text, QRectF(origin + box.topLeft() * scale, box.size() * scale), origin, font, scale};
}

} // namespace

ScaleDraw::ScaleDraw(const DialGeometry &dial, const Face &face, const QPaintDevice *device)
{
    FaceLayout &layout = layout_;
    if (!dial.drawable())
        return;
    const double dpi = device ? device->logicalDpiY() : 96.0;
    layout.caption = placeCaption(dial, face, device, dpi);
    if (face.output)
        layout.outputMark = placeOutputMark(dial, face, device, dpi);
    const std::vector<QRectF> keepClear = {dial.readoutFrame(), layout.caption.box,
                                           layout.outputMark.box};

    const QFont numbers = sizedFont(face.font, face.scalePx, dpi);
    const QFontMetricsF fm(numbers, device);
    const double cap = fm.capHeight();
    const double clearance = cap * Design::LabelClearance;
    const double spacing = cap * Design::LabelSpacing;
    const double min = face.min, max = face.max;
    const QLocale locale = numberLocale();
    const double arcPx = Design::ArcRadius * dial.unit() * GaugeScale::Sweep * DegreesToRadians;
    // The densest round ticking whose numbers do not collide.
    for (int intervals = 10; intervals >= 1; --intervals) {
        // Minor ticks at least 3.5 pixels apart.
        const double span = std::abs(max - min);
        const double step = GaugeScale::niceStep(span, intervals);
        const int minorRoom = step > 0 ? static_cast<int>(arcPx * (step / span) / 3.5) : 0;
        layout.ticks = GaugeScale::ticks(min, max, intervals, minorRoom);
        const int exponent = GaugeScale::labelExponent(layout.ticks);
        const double divisor = std::pow(10.0, exponent);
        const int decimals = exponent == 0 ? layout.ticks.decimals
                                           : GaugeScale::decimalsFor(layout.ticks.step / divisor);
        const auto onMajor = [&](double end) {
            const auto &majors = layout.ticks.majors;
            return std::any_of(majors.begin(), majors.end(),
                               [&](double m) { return sameValue(m, end, layout.ticks.step); });
        };
        // Numbered ticks between the ends; the ends get theirs below.
        std::vector<PlacedText> inner;
        std::vector<double> innerAngles;
        for (double v : layout.ticks.majors) {
            if (sameValue(v, min, layout.ticks.step) || sameValue(v, max, layout.ticks.step))
                continue;
            const double angle = GaugeScale::angleOf(v, min, max);
            const QString text = locale.toString(v / divisor, 'f', decimals);
            const double w = fm.horizontalAdvance(text);
            const QPointF c = dial.centre + clockPoint(numberRadius(dial, w, cap, angle), angle);
            inner.push_back(numberAt(numbers, c, text, w, cap));
            innerAngles.push_back(angle);
        }
        if (min > max) { // along the arc, from ScaleMin's end
            std::reverse(inner.begin(), inner.end());
            std::reverse(innerAngles.begin(), innerAngles.end());
        }
        if (overlapping(inner, spacing) && intervals > 1)
            continue;

        layout.endTicks.clear();
        PlacedText *ends[] = {&layout.minLabel, &layout.maxLabel};
        int e = 0;
        for (const auto &[end, angle] :
             {std::pair(min, GaugeScale::StartAngle), std::pair(max, GaugeScale::EndAngle)}) {
            const bool round = onMajor(end);
            if (!round) // off the round values (both ends of an empty scale): a tick of its own
                layout.endTicks.push_back(angle);
            // The nearest numbered tick between the ends, as seen from this end.
            double next = -angle;
            for (double a : innerAngles)
                if (std::abs(a - angle) < std::abs(next - angle))
                    next = a;
            // An end off the round values is written to six digits, or fewer where that is
            // too long to place.
            PlacedText &label = *ends[e++];
            for (int digits = 6; label.isEmpty() && digits >= (round ? 6 : 3); --digits) {
                const QString text = round ? locale.toString(end / divisor, 'f', decimals)
                                           : locale.toString(end / divisor, 'g', digits);
                label = placeEndLabel(dial, fm.horizontalAdvance(text), cap, numbers, angle, text,
                                      keepClear, clearance, inner, spacing, next);
            }
        }
        // An end's number wins over a neighbour it leaves no room for; every number keeps off
        // the readout window, the caption and the mark.
        if (!layout.minLabel.isEmpty())
            layout.labels.push_back(layout.minLabel);
        for (PlacedText &label : inner) {
            const bool clear = clearOf(label.box, keepClear, clearance) &&
                               std::all_of(ends, ends + 2, [&](const PlacedText *end) {
                                   return clearOf(label.box, end->box, spacing);
                               });
            if (clear)
                layout.labels.push_back(std::move(label));
        }
        if (!layout.maxLabel.isEmpty())
            layout.labels.push_back(layout.maxLabel);

        if (exponent != 0) {
            const QString text = exponent == 3 ? QStringLiteral("×1000")
                                               : QStringLiteral("×10") + superscript(exponent);
            const QFont font = sizedFont(face.font, face.scalePx * 0.85, dpi);
            const QPointF centre = dial.map(0, Design::MultiplierY);
            const TextSize size(QFontMetricsF(font, device), text);
            const QPointF origin(centre.x() - size.width / 2, centre.y() + size.cap / 2);
            layout.multiplier = {text, inkBox(size, origin), origin, font};
        }
        return;
    }
    // Not reached: one interval is always taken.
}

CompareReadout placeCompareReadout(const DialGeometry &dial, const Face &face,
                                   const QStringList &lines, const QPaintDevice *device)
{
    // Below this the second line gives way to a larger first line.
    constexpr double LeastSecondLinePx = 6.0;
    // Sizes as a share of the first readout's text, and the gap between the lines as a share of
    // the second line's capitals.
    constexpr double FirstShare = 0.8, SecondShare = 0.62, LineGap = 0.3;
    CompareReadout readout;
    const int count = int(std::min<qsizetype>(lines.size(), 2));
    if (!dial.drawable() || count == 0)
        return readout;
    const double u = dial.unit();
    const double dpi = device ? device->logicalDpiY() : 96.0;
    // The first readout's font, scaled: its glyphs are loaded already.
    QFont font = face.font;
    font.setWeight(QFont::DemiBold);
    font = sizedFont(font, face.textPx, dpi);
    const QFontMetricsF fm(font, device);
    const double top = Design::CompareTop * u, bottom = Design::CompareBottom * u;
    const double edge = Design::FaceRadius - 1.5; // inside the face's hairline
    // The width free at a depth below the centre, pixels.
    const auto widthAt = [&](double depth) {
        const double d = depth / u;
        const double chord = std::sqrt(std::max(0.0, edge * edge - d * d));
        return 2 * std::min(Design::CompareHalfWidth, chord) * u;
    };

    std::vector<TextSize> sizes;
    for (int i = 0; i < count; ++i)
        sizes.emplace_back(fm, lines[i]);
    // The lines at shrink[i] times their preferred sizes, from the band's top down; nothing when
    // a line runs past the band's bottom or wider than the face leaves room for at its depth.
    const auto placeAt = [&](std::vector<double> shrink) -> std::optional<CompareReadout> {
        CompareReadout r;
        double y = top;
        for (size_t i = 0; i < shrink.size(); ++i) {
            const TextSize &size = sizes[i];
            const double s = shrink[i] * (i == 0 ? FirstShare : SecondShare);
            if (i > 0)
                y += LineGap * size.cap * s;
            const double depth = y + (size.cap + size.descent) * s;
            if (depth > bottom || size.width * s > widthAt(depth))
                return std::nullopt;
            const QPointF origin(dial.centre.x() - size.width * s / 2,
                                 dial.centre.y() + y + size.cap * s);
            const QRectF box = inkBox(size, QPointF(0, 0));
            r.lines.push_back(
                {lines[i], QRectF(origin + box.topLeft() * s, box.size() * s), origin, font, s});
            r.box |= r.lines.back().box;
            y = depth;
        }
        return r;
    };
    // The first line as large as it fits, in steps of 2 %, with the largest second line it
    // leaves room for, legible and not much smaller than the first; else the first line alone.
    constexpr int Steps = 50;
    constexpr double MostRatio = 1.5; // of the first line's size to the second's
    const int leastSecond =
        std::max(1, int(std::ceil(LeastSecondLinePx / (SecondShare * face.textPx) * Steps - 1e-9)));
    if (count == 2)
        for (int first = Steps; first >= 1; --first)
            for (int second = Steps; second >= leastSecond; --second)
                if (auto r = placeAt({double(first) / Steps, double(second) / Steps})) {
                    if (first * FirstShare <= MostRatio * second * SecondShare)
                        return *r;
                    break; // the largest second line for this first one is too small
                }
    for (int first = Steps; first >= 1; --first)
        if (auto r = placeAt({double(first) / Steps}))
            return *r;
    return readout;
}

} // namespace GaugePainter
