// Cost of one calculation: the engine with its failure rule, the same formulas with no failure
// handling at all (the floor), the flow server through its C interface, and the batch entry
// per row.
#include "md_batch.h"
#include "md_vbcalc.h"
#include "mdKValues.h"
#include "random_batch.h"
#include "tarnwell.h"
#include "window_defaults.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

double zf(double tpr, double rho)
{
    const double tpr3 = tpr * tpr * tpr;
    return ((1 + ((0.31506 - 1.0467 / tpr) - 0.5783 / tpr3) * rho) +
            (0.5353 - 0.6123 / tpr) * (rho * rho)) +
           (0.6815 * (rho * rho)) / tpr3;
}

// The floor: the formulas straight through, no state, no flags, no fallback.
[[gnu::noinline]] double plainFlow(const FlowInputs &in)
{
    const double g = ((in.Lat - 45) * 0.087 + 980.665) - 9.4e-5 * in.Elev;
    const double Fl = std::sqrt(g / 980.665);
    const double FTf = std::sqrt(520 / (in.Temp + 460));
    const double FTb = (in.Tb + 460) / 520;
    const double FPb = 14.73 / in.Pb;
    const double Fg = std::sqrt(1 / in.SpecGravity);
    const double b = in.Plate / in.Meter;
    const double b4 = b * b * b * b;
    const double Ke0 = (0.007 / in.Meter + 0.5993) + (0.076 / std::sqrt(in.Meter) + 0.364) * b4;
    const double R = 530 / std::sqrt(in.Meter);
    const double E = in.Plate * ((((830 - 5000 * b) + 9000 * (b * b)) - 4200 * (b * b * b)) + R);
    const double KDen = 1 + (15 * E) / (1e6 * in.Plate);
    const double t1 = (0.5 / in.Meter + 0.07) - b;
    const double T1 = t1 >= 0 ? std::pow(t1, 2.5) : 0;
    const double t2 = 0.5 - b;
    const double T2 = t2 >= 0 ? std::pow(t2, 1.5) : 0;
    const double t3 = b - 0.7;
    const double T3 = t3 >= 0 ? std::pow(t3, 2.5) : 0;
    const double m = 1.6 - 1 / in.Meter;
    const double A = T1 * (0.4 * (m * m * m * m * m));
    const double B = T2 * (0.034 / in.Meter + 0.009);
    const double C = (65 / (in.Meter * in.Meter) + 3) * T3;
    const double K0 = (((Ke0 + A) - B) + C) / KDen;
    const bool low = in.SpecGravity < 0.7;
    const double Ppc = low ? 693 - 36 * in.SpecGravity : 740 - 100 * in.SpecGravity;
    const double Tpc = low ? 191 + 274 * in.SpecGravity : 238 + 210 * in.SpecGravity;
    const double Ppr = in.Pressure / Ppc;
    const double Tpr = (in.Temp + 460) / Tpc;
    double rho = (0.27 * Ppr) / Tpr;
    double z = zf(Tpr, rho);
    for (int i = 0; i < 4; ++i) {
        rho = (0.27 * Ppr) / (z * Tpr);
        z = zf(Tpr, rho);
    }
    const double Z = std::sqrt(1 / z);
    const double K = LookupFlowCoefficient(b);
    const double Pf = in.Pressure + 14.4;
    const double hw = in.Difference * 27.71364;
    const double Fr = 1 + (E / ((12835 * in.Meter) * K)) / std::sqrt(hw * Pf);
    const double x1 = hw / (27.7 * Pf);
    const double Y = 1 - ((0.41 + 0.35 * b4) * x1) / 1.3;
    const double Fb = ((in.Plate * in.Plate) * 338.17) * K0;
    const double Fa = (1e-5 * 1.85) * (in.Temp - 68) + 1;
    const double All = FTf * FTb * FPb * Fg * Fr * Y * Z * Fl * Fa;
    const double cPrime = All * Fb;
    return (cPrime * 0.024132) * std::sqrt(hw * (in.Pressure + 14.65));
}

// Nudges the differential each iteration so nothing can be hoisted out of the loop.
void BM_Floor(benchmark::State &state)
{
    FlowInputs in = windowDefaults();
    for (auto _ : state) {
        in.Difference = in.Difference == 4.9 ? 5.0 : 4.9;
        benchmark::DoNotOptimize(in);
        benchmark::DoNotOptimize(plainFlow(in));
    }
}
BENCHMARK(BM_Floor);

void BM_Engine(benchmark::State &state)
{
    FlowEngine engine;
    FlowInputs in = windowDefaults();
    for (auto _ : state) {
        in.Difference = in.Difference == 4.9 ? 5.0 : 4.9;
        benchmark::DoNotOptimize(in);
        const FlowFactors f = engine.ComputeFactors(in);
        benchmark::DoNotOptimize(FlowEngine::FlowRate(in.Pressure, in.Difference, f.CPrime));
    }
}
BENCHMARK(BM_Engine);

void BM_CInterface(benchmark::State &state)
{
    tarnwell_flow_class *object = tarnwell_flow_class_new();
    double difference = 4.9;
    for (auto _ : state) {
        difference = difference == 4.9 ? 5.0 : 4.9;
        benchmark::DoNotOptimize(difference);
        benchmark::DoNotOptimize(
            tarnwell_calc_flow(object, 2.067, 0.5, 0.615, 55, 100, difference));
    }
    tarnwell_flow_class_free(object);
}
BENCHMARK(BM_CInterface);

// A calculation in which steps fail takes the guarded path; shown for completeness.
void BM_EngineFailingSteps(benchmark::State &state)
{
    FlowEngine engine;
    FlowInputs in = windowDefaults();
    in.Meter = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(in);
        const FlowFactors f = engine.ComputeFactors(in);
        benchmark::DoNotOptimize(FlowEngine::FlowRate(in.Pressure, in.Difference, f.CPrime));
    }
}
BENCHMARK(BM_EngineFailingSteps);

// Times ComputeFlowBatch on `batch`; the time per row is the "row" counter.
void timeBatch(benchmark::State &state, const RandomBatch &batch, std::size_t rows)
{
    std::vector<double> flow(rows);
    std::vector<unsigned char> failed(rows);
    for (auto _ : state) {
        ComputeFlowBatch(batch.inputs, rows, flow.data(), failed.data());
        benchmark::DoNotOptimize(flow.data());
        benchmark::ClobberMemory();
    }
    for (unsigned char f : failed)
        if (f != FlowRowOk)
            state.SkipWithError("a row failed: the benchmark must time the vector path");
    state.counters["row"] = benchmark::Counter(static_cast<double>(rows),
                                               benchmark::Counter::kIsIterationInvariantRate |
                                                   benchmark::Counter::kInvert);
}

// Readings that vary from row to row over a working range on which no step fails, as a day's
// readings of several meters would.
void BM_Batch(benchmark::State &state)
{
    const auto rows = static_cast<std::size_t>(state.range(0));
    const RandomBatch batch(rows);
    timeBatch(state, batch, rows);
}
BENCHMARK(BM_Batch)->Arg(1024)->Arg(1 << 16);

// The usual export: one meter, bore and gravity, readings that vary from row to row.
void BM_BatchOneMeter(benchmark::State &state)
{
    const auto rows = static_cast<std::size_t>(state.range(0));
    RandomBatch batch(rows);
    for (std::size_t c : {3, 4, 5}) // bore, meter, gravity
        std::fill(batch.columns[c].begin(), batch.columns[c].end(), batch.columns[c][0]);
    timeBatch(state, batch, rows);
}
BENCHMARK(BM_BatchOneMeter)->Arg(1024)->Arg(1 << 16);

} // namespace

BENCHMARK_MAIN();
