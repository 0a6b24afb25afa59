#pragma once

#include "Dial.h"

#include <QString>
#include <QWidget>

#include <array>

// The dial-gauge control: four Dials in the four quarters of one widget (slot 0 Temp bottom
// left, 1 US top left, 2 Diff top right, 3 Flow bottom right), driven through selectors and the
// properties of the selected slot or font. The user turns the needles of slots 0 to 2 with the
// left mouse button, or with the keys; slot 3 is an output. The control lays the dials out,
// passes the selected slot's properties through and raises the dials' events as its own.
//
// Keys, as on Qt's own dials: the control takes focus (Tab, or a click); one dial is the focused
// one, ringed while the control has focus. Left and Right move the focus between the dials in
// reading order, Up and Down step the focused needle by a hundredth of its scale and PageUp and
// PageDown by a tenth (GaugeScale::keyStep), each step raising GaugeChange as a drag does. The
// menu key and Shift+F10 ask for the focused dial's menu (contextMenuRequested); the keyboard
// context-menu event some platforms raise beside those keys is taken and dropped, so the request
// comes once.
//
// Writes by the program never emit a signal. A rejected write returns false and changes nothing.
class AGauge : public QWidget
{
    Q_OBJECT

public:
    static constexpr int SlotCount = 4;
    static constexpr int FontCount = 2; // 0 scale numbers, 1 captions and readouts

    explicit AGauge(QWidget *parent = nullptr);

    // Selectors; each stays in force until written again. Out of range: false, old value kept.
    bool setCaptionIndex(int slot);
    int captionIndex() const { return captionIndex_; }
    bool setNeedleIndex(int slot);
    int needleIndex() const { return needleIndex_; }
    bool setScaleIndex(int slot);
    int scaleIndex() const { return scaleIndex_; }
    bool setFontIndex(int font);
    int fontIndex() const { return fontIndex_; }

    // Caption of the CaptionIndex slot, kept exactly as written.
    QString caption() const;
    void setCaption(const QString &text);

    // Needle of the NeedleIndex slot; any finite value (beyond the scale it rests at an end).
    double needleValue() const;
    bool setNeedleValue(double v);
    bool setNeedleValue(const QString &text);

    // Scale ends of the ScaleIndex slot; finite, in either order, equal allowed.
    enum class ScaleEnd { Min, Max };
    double scaleMin() const;
    double scaleMax() const;
    bool setScaleEnd(ScaleEnd end, double v);
    bool setScaleEnd(ScaleEnd end, const QString &text);

    // Decimals of the NeedleIndex slot's readout, 0 to 15.
    int valueDecimals() const;
    bool setValueDecimals(int decimals);

    // Size in points of the FontIndex font; finite and above 0. Reads back as written; on a
    // dial too small for it the text is drawn smaller (GaugePainter::fontPixels).
    double fontSize() const;
    bool setFontSize(double points);

    // The value a needle at a clock angle shows on the scale scaleMin..scaleMax: angle in
    // degrees, 0 straight up, growing clockwise on screen; ScaleMin sits at -135 (lower left),
    // ScaleMax at +135 (lower right). Angles are wrapped into (-180, 180]; those in the bottom
    // gap give the nearer end. Reversed scales (min above max) work; equal ends give min.
    static double valueFromAngle(double angleDegrees, double scaleMin, double scaleMax);
    // The same on slot's own scale; NaN for a slot out of range.
    double valueFromAngle(int slot, double angleDegrees) const;

    // slot's second needle and second readout (Dial::setCompareNeedle, setCompareReadout): for
    // a second method beside the first. Writes raise no event; a bad slot changes nothing.
    void setCompareNeedle(int slot, std::optional<double> value);
    void setCompareReadout(int slot, const QStringList &lines);
    // Where slot's second readout is, in this widget's pixels; empty when not shown.
    QRectF compareReadoutRect(int slot) const;

    // The square holding slot's dial (bezel included), widget pixels; empty for a bad slot or a
    // quarter too small to draw in.
    QRectF dialRect(int slot) const;

    // The dial the keys act on; at first the top left one. Out of range: false, old value kept.
    int focusedDial() const { return focusedDial_; }
    bool setFocusedDial(int slot);

    // Each dial keeps its face in a pixmap at the screen's pixel ratio (Dial), unless this is off
    // (every paint then draws everything: for the benchmark).
    void setArtworkCacheEnabled(bool enabled);
    bool artworkCacheEnabled() const { return cacheEnabled_; }
    // How many times the face of a dial has been drawn (into its cache or, uncached, to the
    // screen) since construction, all dials together.
    int artworkPaintCount() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // A mouse button pressed over the control, or the left-button release that ends a drag.
    // Button 1 left, 2 right, 4 middle; Shift 1 Shift, 2 Ctrl, 4 Alt; X, Y in widget pixels.
    void GaugeMouse(int Button, int Shift, float X, float Y);
    // The user moved a needle (one per mouse move while dragging, one per key step).
    void GaugeChange();
    // The user asked for slot's menu from the keyboard; pos, in this widget's pixels, is where to
    // show it: the dial's centre.
    void contextMenuRequested(int slot, QPointF pos);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    static bool isSlot(int slot) { return slot >= 0 && slot < SlotCount; }
    void layoutDials();
    void updateFonts();
    void updateFocusRing();
    void dialMouse(int slot, int button, Qt::KeyboardModifiers modifiers, QPointF pos);
    void forwardMouse(QMouseEvent *event);

    std::array<Dial *, SlotCount> dials_{};
    std::array<double, FontCount> fontPoints_{8.25, 12.0};
    int captionIndex_ = 0;
    int needleIndex_ = 0;
    int scaleIndex_ = 0;
    int fontIndex_ = 0;
    int focusedDial_ = 1;
    bool cacheEnabled_ = true;
    // Mouse events sent to the control itself, not by the window system to a dial, go to the
    // dial under the pointer, and on to the one pressed until the release, as Qt delivers them.
    Dial *mouseDial_ = nullptr;
    bool forwarding_ = false;
};
