#include "LiveResizeCover.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

namespace {
// A widget's picture over it: opaque, so the widget and its children below are not painted.
class Picture : public QWidget
{
public:
    explicit Picture(QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }
    QPixmap pixmap;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.drawPixmap(0, 0, pixmap);
    }
};
} // namespace

LiveResizeCover::LiveResizeCover(QWidget *window, const QList<QWidget *> &covered)
    : QObject(window), window_(window)
{
    for (QWidget *widget : covered) {
        covers_.append({widget, new Picture(widget->parentWidget())});
        widget->installEventFilter(this);
    }
    window_->installEventFilter(this);
    settle_.setSingleShot(true);
    settle_.setInterval(LiveResizeMs);
    connect(&settle_, &QTimer::timeout, this, &LiveResizeCover::end);
}

bool LiveResizeCover::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window_ && event->type() == QEvent::Resize) {
        const bool live = sinceResize_.isValid() && sinceResize_.elapsed() < LiveResizeMs;
        sinceResize_.start();
        if (live) {
            if (!covering_)
                begin();
            settle_.start();
        }
        return false;
    }
    if (!covering_)
        return false;
    for (const Cover &cover : std::as_const(covers_)) {
        if (watched != cover.widget || !cover.picture->isVisible())
            continue;
        if (event->type() == QEvent::Move)
            cover.picture->move(cover.widget->pos());
        else if (event->type() == QEvent::Resize || event->type() == QEvent::Hide)
            cover.picture->hide(); // its picture no longer fits: the widget shows itself
    }
    return false;
}

void LiveResizeCover::begin()
{
    covering_ = true;
    for (Cover &cover : covers_) {
        if (!cover.widget || !cover.widget->isVisible())
            continue;
        auto *picture = static_cast<Picture *>(cover.picture);
        picture->pixmap = cover.widget->grab();
        picture->setGeometry(cover.widget->geometry());
        picture->raise();
        picture->show();
    }
}

void LiveResizeCover::end()
{
    covering_ = false;
    for (Cover &cover : covers_) {
        auto *picture = static_cast<Picture *>(cover.picture);
        picture->hide();
        picture->pixmap = QPixmap();
    }
}
