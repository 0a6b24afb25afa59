// The window while an edge is dragged: the right-hand column is shown from its picture, pixel
// for pixel as itself, takes no clicks away from its fields, and is itself again once the
// resizes stop.
#include "LiveResizeCover.h"
#include "WindowFixture.h"

#include <QGroupBox>
#include <QImage>
#include <QLineEdit>

class TestLiveResize : public QObject
{
    Q_OBJECT

    WindowFixture fx;

    // The window's picture within rect.
    static QImage pictureOf(QWidget &window, const QRect &rect)
    {
        return window.grab(rect).toImage().convertToFormat(QImage::Format_RGB32);
    }

private slots:
    void init() { fx.reset(); }
    void cleanup() { fx.reset(); }

    void columnStandsInWhileAnEdgeIsDragged()
    {
        frmBrisko &w = fx.start();
        w.resize(700, 520);
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::qWait(2 * LiveResizeCover::LiveResizeMs);
        auto *cover = w.findChild<LiveResizeCover *>();
        QVERIFY(cover);
        QVERIFY(!cover->covering());
        auto *input = fx.child<QGroupBox>("fInput");
        auto *output = fx.child<QGroupBox>("fOutput");
        // Steps closer together than a pause: no event loop runs in between.
        for (int i = 1; i <= 4; ++i)
            w.resize(700 + 9 * i, 520 + 5 * i);
        QVERIFY(cover->covering());
        const QRect column = input->geometry().united(output->geometry());
        const QImage standIn = pictureOf(w, column);
        // The field under a point of the column is the field itself, not its picture.
        auto *field = fx.child("txtSpGr");
        const QPoint inField = field->mapTo(&w, field->rect().center());
        QCOMPARE(w.childAt(inField), field);

        QTRY_VERIFY(!cover->covering());
        QCOMPARE(w.size(), QSize(736, 540));
        QCOMPARE(input->geometry().united(output->geometry()), column);
        QCOMPARE(pictureOf(w, column), standIn);
    }
};

QTEST_MAIN(TestLiveResize)
#include "test_live_resize.moc"
