// One recalculation with the repaint it causes, at the size the gauge benchmark uses; and the
// window's two live steps against an empty window's, measured in the same run on the same
// platform: a needle drag step at 1600 x 1200 (mouse move, the recalculation it runs, the paint),
// also with the flow dial's second needle and readout set at each step, and a live resize step
// at about 1400 px wide (resize, layout, paint of the whole window, which the window system
// hands a new buffer), starting from a window settled at that size as a user's drag does. The
// empty window is a top-level QWidget with nothing in it, resized and painted the same way. CPU
// times are the whole process's: the raster engine hands large fills to its thread pool.
#include "Dialogs.h"
#include "frmBrisko.h"

#include <AGauge.h>
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWindow>

#include <cmath>
#include <memory>

namespace {

void waitExposed(QWidget &widget)
{
    widget.show();
    while (!widget.windowHandle() || !widget.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    QCoreApplication::processEvents();
}

// What the event loop does after a resize or a needle move: layout, then the posted paint.
void settle(QWidget &window)
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(window.windowHandle(), QEvent::UpdateRequest);
    QCoreApplication::sendPostedEvents(&window, QEvent::UpdateRequest);
}

// Lets the window's resizes so far end as a user's do: past the pause that ends a live resize,
// so the dials draw their faces at this size and the measured steps start from them.
void waitResizeSettled(QWidget &window)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 400)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    settle(window);
}

// The real window on a scratch store (never the user's own), loaded and shown.
struct Window
{
    QTemporaryDir store;
    QtDialogs dialogs;
    std::unique_ptr<frmBrisko> window;
    AGauge *gauge = nullptr;
    double difference = 4.9;

    explicit Window(QSize size = {})
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(store.path()));
        window = std::make_unique<frmBrisko>(dialogs);
        window->Form_Load();
        if (size.isValid())
            window->resize(size);
        waitExposed(*window);
        waitResizeSettled(*window);
        gauge = window->findChild<AGauge *>("AGauge");
    }

    // A new differential, as a drag step gives it, and the recalculation it runs.
    void dragStep()
    {
        difference = difference == 4.9 ? 5.1 : 4.9;
        gauge->setNeedleIndex(2);
        gauge->setNeedleValue(difference);
        window->UpdateFlowNeedle();
    }
};

void BM_UpdateFlowNeedleWithRepaint(benchmark::State &state)
{
    Window w({1280 + 156, 960}); // the gauge itself 1280 x 960
    for (auto _ : state) {
        w.dragStep();
        w.window->repaint(); // what the event loop paints
    }
}
BENCHMARK(BM_UpdateFlowNeedleWithRepaint)->Unit(benchmark::kMicrosecond);

// One recalculation alone, as each step of a drag runs it: with nothing to show, and with a
// bore far below the method's range, so that the window shows a finding on every run.
void BM_UpdateFlowNeedle(benchmark::State &state)
{
    Window w;
    if (state.range(0))
        w.window->findChild<QComboBox *>("ComboPlate")->setEditText("0.0625");
    for (auto _ : state)
        w.dragStep();
}
BENCHMARK(BM_UpdateFlowNeedle)->ArgName("finding")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The width steps of a live resize: a few pixels at a time, back and forth.
QSize resizeStep(QSize base, int i)
{
    return base + QSize((i % 8) * 2, (i % 8));
}

void BM_EmptyWindow_Repaint(benchmark::State &state)
{
    QWidget empty;
    empty.resize(int(state.range(0)), int(state.range(1)));
    waitExposed(empty);
    for (auto _ : state)
        empty.repaint();
}
BENCHMARK(BM_EmptyWindow_Repaint)
    ->Args({1600, 1200})
    ->Args({1400, 1000})
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void BM_EmptyWindow_ResizeStep(benchmark::State &state)
{
    QWidget empty;
    const QSize base(int(state.range(0)), int(state.range(1)));
    empty.resize(base);
    waitExposed(empty);
    int i = 0;
    for (auto _ : state) {
        empty.resize(resizeStep(base, ++i));
        settle(empty);
    }
}
BENCHMARK(BM_EmptyWindow_ResizeStep)
    ->Args({1400, 1000})
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void BM_Window_ResizeStep(benchmark::State &state)
{
    const QSize base(int(state.range(0)), int(state.range(1)));
    Window w(base);
    const int faces = w.gauge->artworkPaintCount();
    int i = 0;
    for (auto _ : state) {
        w.window->resize(resizeStep(base, ++i));
        settle(*w.window);
    }
    state.counters["faces drawn/step"] = benchmark::Counter(w.gauge->artworkPaintCount() - faces,
                                                            benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Window_ResizeStep)
    ->Args({1400, 1000})
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The differential needle turned by the mouse: each move sets the needle, runs the
// recalculation (GaugeChange) and the paint it posts. With the comparison on, each step also
// sets the flow dial's second needle and its two-line readout, as a second method's result
// following the recalculation does; with compared 2, the window's own comparison with today's
// method computes them (AGA-3 with AGA-8 DETAIL on the Gulf Coast gas).
void BM_Window_NeedleDragStep(benchmark::State &state)
{
    Window w(QSize(int(state.range(0)), int(state.range(1))));
    const bool compared = state.range(2) == 1;
    if (state.range(2) == 2) {
        CompareSettings today;
        today.enabled = true;
        today.gasKind = CompareSettings::GasKind::Composition;
        today.composition = {0.965222, 0.002595, 0.005956, 0.018186, 0.004596,
                             0.000977, 0.001007, 0.000473, 0.000324, 0.000664};
        w.window->panel().setCompareSettings(today);
    }
    AGauge &gauge = *w.gauge;
    const QRectF dial = gauge.dialRect(2);
    const double r = dial.width() * 0.3;
    const auto send = [&](QEvent::Type type, double angle, Qt::MouseButton button,
                          Qt::MouseButtons buttons) {
        const double a = angle * M_PI / 180;
        const QPointF pos = dial.center() + QPointF(r * std::sin(a), -r * std::cos(a));
        QMouseEvent event(type, pos, gauge.mapToGlobal(pos), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(&gauge, &event);
    };
    const auto compare = [&] {
        if (!compared)
            return;
        gauge.setNeedleIndex(3);
        const double flow = gauge.needleValue() * 1.018;
        gauge.setCompareNeedle(3, flow);
        gauge.setCompareReadout(3,
                                {QString::number(flow, 'f', 4),
                                 QStringLiteral("+1.8 %  %1 MMBtu/d").arg(flow * 1.03, 0, 'f', 2)});
    };
    send(QEvent::MouseButtonPress, 0, Qt::LeftButton, Qt::LeftButton);
    compare();
    settle(*w.window);
    int i = 0;
    for (auto _ : state) {
        send(QEvent::MouseMove, -60 + (i++ % 120), Qt::NoButton, Qt::LeftButton);
        compare();
        settle(*w.window);
    }
    send(QEvent::MouseButtonRelease, 0, Qt::LeftButton, Qt::NoButton);
}
BENCHMARK(BM_Window_NeedleDragStep)
    ->ArgNames({"width", "height", "compared"})
    ->Args({1600, 1200, 0})
    ->Args({1600, 1200, 1})
    ->Args({1600, 1200, 2})
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
