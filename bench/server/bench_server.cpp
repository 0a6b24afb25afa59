// Two threads, each calling its own flow server object: objects created one after the other
// (neighbours on the heap) against objects with a page of other data between them. Equal
// times mean the two objects' states do not share a cache line.
//
// And the library's column batch per row, next to one CalcFlow call per reading: contiguous
// columns, and the same readings as fields of an array of records (byte strides).
#include "tarnwell.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

struct FreeFlowClass
{
    void operator()(tarnwell_flow_class *object) const { tarnwell_flow_class_free(object); }
};
using Object = std::unique_ptr<tarnwell_flow_class, FreeFlowClass>;

enum Layout { Neighbours, Apart };

Object g_objects[2];

void BM_TwoThreadsOwnObjects(benchmark::State &state)
{
    // The first thread creates both objects; the timed loop starts only when every thread has
    // reached it, and ends for all of them together.
    if (state.thread_index() == 0) {
        std::vector<char> spacer;
        g_objects[0].reset(tarnwell_flow_class_new());
        if (state.range(0) == Apart)
            spacer.resize(4096);
        g_objects[1].reset(tarnwell_flow_class_new());
        benchmark::DoNotOptimize(spacer.data());
        // Released only after the second object exists, so the gap stays.
    }
    double difference = 4.9;
    for (auto _ : state) {
        tarnwell_flow_class *object = g_objects[state.thread_index()].get();
        difference = difference == 4.9 ? 5.0 : 4.9;
        benchmark::DoNotOptimize(difference);
        benchmark::DoNotOptimize(
            tarnwell_calc_flow(object, 2.067, 0.5, 0.615, 55, 100, difference));
    }
    if (state.thread_index() == 0)
        for (Object &o : g_objects)
            o.reset();
}
BENCHMARK(BM_TwoThreadsOwnObjects)
    ->ArgName("apart")
    ->Arg(Neighbours)
    ->Arg(Apart)
    ->Threads(2)
    ->UseRealTime();

// Readings over the working range (no row fails), as fields of records.
struct Reading
{
    double meter, bore, gravity, temperature, pressure, differential;
};

std::vector<Reading> readings(std::size_t rows)
{
    std::mt19937_64 rng(1);
    std::uniform_real_distribution<double> u(0, 1);
    const auto in = [&](double lo, double hi) { return lo + (hi - lo) * u(rng); };
    std::vector<Reading> r(rows);
    for (Reading &x : r) {
        x.meter = in(2, 12);
        x = {x.meter,     x.meter * in(0.2, 0.7), in(0.58, 0.7),
             in(20, 100), in(50, 1000),           in(0.5, 10)};
    }
    return r;
}

void BM_CalcFlowPerReading(benchmark::State &state)
{
    const auto r = readings(4096);
    Object object(tarnwell_flow_class_new());
    std::size_t i = 0;
    for (auto _ : state) {
        const Reading &x = r[i++ & 4095];
        benchmark::DoNotOptimize(tarnwell_calc_flow(object.get(), x.meter, x.bore, x.gravity,
                                                    x.temperature, x.pressure, x.differential));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CalcFlowPerReading);

enum ColumnLayout { Contiguous, Records };

enum Meters { ManyMeters, OneMeter };

void BM_FlowBatch(benchmark::State &state)
{
    const auto rows = static_cast<std::size_t>(state.range(1));
    auto r = readings(rows);
    if (state.range(2) == OneMeter) // the usual export: only the readings vary
        for (Reading &x : r) {
            x.meter = r[0].meter;
            x.bore = r[0].bore;
            x.gravity = r[0].gravity;
        }
    std::vector<std::vector<double>> columns(6, std::vector<double>(rows));
    for (std::size_t i = 0; i < rows; ++i) {
        const double v[] = {r[i].meter,       r[i].bore,     r[i].gravity,
                            r[i].temperature, r[i].pressure, r[i].differential};
        for (std::size_t c = 0; c < 6; ++c)
            columns[c][i] = v[c];
    }
    tarnwell_batch batch;
    tarnwell_batch_init(&batch);
    tarnwell_column *targets[] = {&batch.meter,       &batch.bore,     &batch.gravity,
                                  &batch.temperature, &batch.pressure, &batch.differential};
    for (std::size_t c = 0; c < 6; ++c)
        *targets[c] =
            state.range(0) == Contiguous
                ? tarnwell_column{reinterpret_cast<const char *>(columns[c].data()), sizeof(double)}
                : tarnwell_column{reinterpret_cast<const char *>(&r[0].meter) + c * sizeof(double),
                                  sizeof(Reading)};
    std::vector<double> flow(rows);
    std::vector<unsigned char> failed(rows);
    for (auto _ : state) {
        tarnwell_flow_batch(&batch, rows, reinterpret_cast<char *>(flow.data()), sizeof(double),
                            reinterpret_cast<char *>(failed.data()), 1);
        benchmark::DoNotOptimize(flow.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rows));
}
BENCHMARK(BM_FlowBatch)
    ->ArgNames({"records", "rows", "one_meter"})
    ->ArgsProduct({{Contiguous, Records}, {65536}, {ManyMeters, OneMeter}});

} // namespace

BENCHMARK_MAIN();
