#pragma once

#include "GaugePainter.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>

// One instrument gauge: its needle value, scale, caption and readout decimals, the user's drag
// and key steps, and its picture. The face (case, scale, caption, focus ring) is kept in a
// pixmap at the screen's pixel ratio, drawn again only when the size, the scale, the caption,
// the fonts or the ring change; the readout and the needle are painted over it at every paint.
//
// An input dial's needle follows the left mouse button and the keys Up, Down (a hundredth of the
// scale) and PageUp, PageDown (a tenth); an output dial's is set by the program only. The menu
// key and Shift+F10 ask for its context menu. Writes by the program never emit a signal.
class Dial : public QWidget
{
    Q_OBJECT

public:
    // Resizes closer together than this are a live resize (a window edge being dragged); the
    // face is drawn anew once they have stopped for as long.
    static constexpr int LiveResizeMs = 120;

    explicit Dial(bool output, QWidget *parent = nullptr);

    bool isOutput() const { return output_; }

    double value() const { return value_; }
    void setValue(double value); // finite; beyond the scale the needle rests at an end stop
    double scaleMin() const { return min_; }
    double scaleMax() const { return max_; }
    void setScale(double min, double max); // finite, either order, equal allowed
    QString caption() const { return caption_; }
    void setCaption(const QString &caption);
    int decimals() const { return decimals_; }
    void setDecimals(int decimals);
    // Point sizes of the scale numbers and of the caption and readout.
    void setFontPoints(double scalePoints, double textPoints);
    // The ring of the dial the keys act on, while the control has focus.
    void setFocusRing(bool shown);

    // A second needle, in the scale's unit, in a colour of its own; beyond the scale it rests at
    // an end stop as the first does. Nothing (or a value that is not finite): not drawn.
    void setCompareNeedle(std::optional<double> value);
    std::optional<double> compareNeedle() const { return compare_; }
    // A second, smaller readout under the first: its first two lines (empty lines at the end
    // dropped); none: not shown.
    void setCompareReadout(const QStringList &lines);
    QStringList compareReadout() const { return compareLines_; }
    // Where the second readout's text is, in this widget's pixels; empty when not shown.
    QRectF compareReadoutRect() const;

    // Where the dial sits in this widget (bezel radius, centre, its quarter of the control).
    void setDialGeometry(const GaugePainter::DialGeometry &geometry);
    const GaugePainter::DialGeometry &dialGeometry() const { return geometry_; }

    // One key step of the needle (Up, Down, PageUp, PageDown); false for other keys and on an
    // output dial. Emits turned() when the needle moved.
    bool stepKey(int key);
    // The keys that ask for the dial's context menu (the menu key, Shift+F10): emits
    // contextMenuRequested and returns true; false for other keys.
    bool contextKey(int key, Qt::KeyboardModifiers modifiers);

    // With the cache off every paint draws the whole face (for the benchmark and the tests).
    void setCacheEnabled(bool enabled);
    // How many times the face has been drawn since construction.
    int facePaintCount() const { return facePaints_; }
    // The pictures the case shares with the other dials of its control.
    void setCaseCache(std::shared_ptr<GaugePainter::CasePicture> cache)
    {
        case_ = std::move(cache);
    }

signals:
    // A mouse button pressed, or the left release that ends a drag: button 1 left, 2 right,
    // 4 middle; pos in this widget's pixels.
    void mouse(int button, Qt::KeyboardModifiers modifiers, QPointF pos);
    // The user moved the needle: each mouse move of a drag, each key step.
    void turned();
    // The user asked for the dial's menu from the keyboard; pos, in this widget's pixels, is
    // where to show it: the dial's centre (the cell's where no dial is drawn).
    void contextMenuRequested(QPointF pos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // A needle the user is turning. target is the pointer's angle plus the grab offset, free to
    // run a little past the end stops; the needle shows it clamped to the arc.
    struct Drag
    {
        bool active = false;
        double pointer = 0;
        double target = 0;
        double shown = 0; // the angle of the value last written, within the arc
    };

    GaugePainter::Face face() const;
    double needleAngle() const;
    bool beyondScale() const;
    GaugePainter::CompareReadout compareLayout(const GaugePainter::DialGeometry &dial,
                                               const GaugePainter::Face &text) const;
    void moveNeedle(double value);
    void faceChanged();
    // What is drawn over the face: needles and readouts.
    struct MovingState
    {
        double value = 0;
        int decimals = 0;
        std::optional<double> compare;
        QStringList compareLines;
        bool operator==(const MovingState &) const = default;
    };
    MovingState movingState() const;
    void paintArea(QPainter &painter, const QRect &area);
    void paintStandIn(QPainter &painter, const QRect &area);
    void paintMoving(QPainter &painter, const GaugePainter::DialGeometry &dial,
                     const GaugePainter::Face &text, const QRect &area);
    void paintFace(QPainter &painter);
    void paintNeedle(QPainter &painter, const GaugePainter::DialGeometry &dial, double angle);
    void updateCursor(QPointF pos);

    bool output_;
    double value_ = 0, min_ = 0, max_ = 0;
    QString caption_;
    int decimals_ = 0;
    double scalePoints_ = 8.25, textPoints_ = 12.0;
    bool ring_ = false;
    GaugePainter::DialGeometry geometry_;
    std::optional<double> compare_;
    QStringList compareLines_;
    struct CompareCache
    {
        QPointF centre;
        double radius = -1, textPx = 0;
        QFont font;
        QStringList lines;
        GaugePainter::CompareReadout readout;
    };
    mutable CompareCache compareCache_;

    bool cacheEnabled_ = true;
    QPixmap face_;                // null when out of date
    GaugePainter::Face faceText_; // the fonts face_ was drawn with
    // While the user resizes the window, the last face, drawn for faceGeometry_, stands in for
    // the new one until the size settles: a face costs ten empty windows' paints.
    QPixmap lastFace_;
    GaugePainter::DialGeometry faceGeometry_;
    GaugePainter::Face lastText_;
    // The last face with the needles and readouts of pictureState_ on it, and what the last
    // paint showed.
    QPixmap lastPicture_;
    MovingState pictureState_, shown_;
    QElapsedTimer sinceResize_;
    QTimer settle_;
    std::shared_ptr<GaugePainter::CasePicture> case_;
    int facePaints_ = 0;
    QImage canvas_; // the needle is drawn here, then blended
    Drag drag_;
};
