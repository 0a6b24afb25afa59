#pragma once

#include "GaugePainter.h"

#include <QStringList>

namespace GaugePainter {

// Where the static texts and ticks of a dial's face go on a device (its resolution and font
// metrics): the densest round ticking whose numbers fit, the ends' numbers clear of a pegged
// needle, the multiplier, the caption and the output mark. No scale number overlaps another,
// the readout window, the caption or the mark. The painter draws what it places.
class ScaleDraw
{
public:
    ScaleDraw(const DialGeometry &dial, const Face &face, const QPaintDevice *device);
    const FaceLayout &layout() const { return layout_; }

private:
    FaceLayout layout_;
};

// Where the second readout's lines go under the readout window: at most the first two of lines,
// the first a little smaller than the first readout's text, the second smaller still; made
// smaller where the band or the face's edge leaves less room, and the second line left out when
// it would be too small to read. Clear of the readout window, the caption, the output mark as
// placed for a face with compareShown, the scale's numbers and the needles at any angle.
CompareReadout placeCompareReadout(const DialGeometry &dial, const Face &face,
                                   const QStringList &lines, const QPaintDevice *device);

} // namespace GaugePainter
