#pragma once

#include "Dial.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

class QWidget;

// While the user drags an edge of the window, widgets that only move (the right-hand column:
// its group boxes keep their size) are shown from a picture of themselves taken when the drag
// began, so each resize step copies one picture where it would paint every line edit, label
// and frame of the column again. The window system hands a resized window a new buffer, so
// without this every step repaints the whole window.
//
// Resizes closer together than LiveResizeMs are a live resize, as the dials take them; once
// they have stopped for as long, or a covered widget changes size, the real widgets show again.
// A change to a covered widget during the drag (none is made by a resize) shows then. The
// pictures take no mouse and no focus.
class LiveResizeCover : public QObject
{
    Q_OBJECT

public:
    // The dials' own measure, so the column and the dials show their pictures together.
    static constexpr int LiveResizeMs = Dial::LiveResizeMs;

    LiveResizeCover(QWidget *window, const QList<QWidget *> &covered);

    // True while the pictures stand in for the widgets.
    bool covering() const { return covering_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Cover
    {
        QPointer<QWidget> widget;
        QWidget *picture = nullptr;
    };

    void begin();
    void end();

    QWidget *window_;
    QList<Cover> covers_;
    QElapsedTimer sinceResize_;
    QTimer settle_;
    bool covering_ = false;
};
