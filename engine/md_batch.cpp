#include "md_batch.h"

#include "fp_flags.h"
#include "md_formulas.h"
#include "mdKValues.h"

#include <bit>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

using namespace engine_detail;
namespace F = flow_formula;

// Rows per block: the unit of the flag test, and of the scalar rerun when a flag comes up.
constexpr std::size_t kBlock = 32;
constexpr std::size_t kColumns = 10;

// Column c of a block holds field kFlowInputFields[c] of each row.
struct alignas(64) Block
{
    double in[kColumns][kBlock];
};

struct alignas(64) BlockResult
{
    double flow[kBlock];
    double nonFinite[kBlock]; // nonzero where an input of the row is not finite
};

// `key < 0 ? a : b` for values already computed, by bit operations on the sign of key (a
// NaN key is never seen: its row is rerun). Given a condition, the compiler moves a computation
// used on one side only under it, and a loop with a computation under a condition does not
// vectorise where the computation may raise a flag; a mask made from a comparison does not
// vectorise on the baseline instruction set.
inline double whereNegative(double key, double a, double b)
{
    const std::uint64_t mask = 0 - (std::bit_cast<std::uint64_t>(key) >> 63);
    return std::bit_cast<double>((std::bit_cast<std::uint64_t>(a) & mask) |
                                 (std::bit_cast<std::uint64_t>(b) & ~mask));
}

// t^2.5 and t^1.5 as products with a square root, within an ulp of pow. The engine takes 0
// for a negative t without computing anything; here a negative t becomes 0 before the power,
// whose result is then that same 0, so no square root of a negative number raises a flag.
inline double power25(double t)
{
    const double u = whereNegative(t, 0.0, t);
    return u * u * std::sqrt(u);
}
inline double power15(double t)
{
    const double u = whereNegative(t, 0.0, t);
    return u * std::sqrt(u);
}

#if defined(__x86_64__) && defined(__linux__) && defined(__GLIBC__) && !defined(__clang__)
// Built three times, chosen once at load time by the CPU (glibc's ifunc). MinGW has no ifunc.
#define BRISKO_CLONES __attribute__((target_clones("default", "avx2", "avx512f")))
#else
#define BRISKO_CLONES
#endif

// The columns of the meter, the base conditions and the site: Tb to Elev.
constexpr std::size_t kFirstMeterColumn = 1, kEndMeterColumns = 8;

// What the steps compute from the meter, the base conditions and the site alone.
struct MeterTerms
{
    double Fl, FTb, FPb, Fg, Fb, frNumerator, ySlope, Ppc, Tpc;
};

// Every step that reads neither the flowing temperature nor the static or differential
// pressure, for one row. Written without branches, so that a loop of it vectorises.
inline MeterTerms meterTerms(double tb, double pb, double plate, double meter, double sg,
                             double lat, double elev)
{
    const double Fl = F::Fl(F::gravity(lat, elev));
    const double FTb = F::FTb(tb);
    const double FPb = F::FPb(pb);
    const double Fg = F::Fg(sg);
    const double beta = F::beta(plate, meter);
    const double Ke0 = F::Ke0(meter, beta);
    const double R = F::R(meter);
    const double E = F::E(plate, beta, R);
    const double KDen = F::KDen(E, plate);
    const double T1 = power25(F::t1(meter, beta));
    const double T2 = power15(F::t2(beta));
    const double T3 = power25(F::t3(beta));
    const double A = F::A(T1, meter);
    const double B = F::B(T2, meter);
    const double C = F::C(meter, T3);
    const double K0 = F::K0(F::Ke(Ke0, A, B, C), KDen);
    const double K = flowCoefficientOf(beta);
    // Both branches computed, then one chosen; a flag from the other only costs a rerun.
    // sg - 0.7 is negative exactly when sg < 0.7: a difference is zero only for equal
    // operands and otherwise has the sign of the exact difference.
    const double branch = sg - F::kGravityBranch;
    return {Fl,
            FTb,
            FPb,
            Fg,
            F::Fb(plate, K0),
            F::FrNumerator(E, meter, K),
            F::YSlope(beta),
            whereNegative(branch, F::PpcLower(sg), F::PpcUpper(sg)),
            whereNegative(branch, F::TpcLower(sg), F::TpcUpper(sg))};
}

// The remaining steps and the flow rate of one row.
inline double rowFlow(const MeterTerms &m, double temp, double pressure, double difference)
{
    const double FTf = F::FTf(temp);
    const double Ppr = F::Ppr(pressure, m.Ppc);
    const double Tpr = F::Tpr(temp, m.Tpc);
    double rho = F::firstRho(Ppr, Tpr);
    double z = F::zf(Tpr, rho);
#pragma GCC unroll 4
    for (int pass = 0; pass < 4; ++pass) {
        rho = F::rho(Ppr, z, Tpr);
        z = F::zf(Tpr, rho);
    }
    const double Z = F::Z(z);
    const double Pf = F::Pf(pressure);
    const double hw = F::hw(difference);
    const double Fr = F::FrOf(m.frNumerator, hw, Pf);
    const double Y = F::YOf(m.ySlope, F::x1(hw, Pf));
    const double Fa = F::Fa(temp);
    const double cPrime = F::CPrime(F::All(FTf, m.FTb, m.FPb, m.Fg, Fr, Y, Z, m.Fl, Fa), m.Fb);
    return F::flowRate(pressure, difference, cPrime);
}

// 1 where v is an infinity or a NaN, else 0, without a branch.
inline double nonFinite(double v)
{
    return std::fabs(v) <= DBL_MAX ? 0.0 : 1.0;
}

// Every step of a fresh engine for a block of rows, written so that the loop vectorises: no
// branch, no call but square roots. A failure shows as a raised flag or a non-finite input,
// and the caller then reruns the block on the guarded path, so no step's failure needs
// handling here.
BRISKO_CLONES __attribute__((noinline)) void computeBlock(const Block &__restrict b,
                                                          BlockResult &__restrict r)
{
    const double *temp = b.in[0], *tb = b.in[1], *pb = b.in[2], *plate = b.in[3], *meter = b.in[4],
                 *sg = b.in[5], *lat = b.in[6], *elev = b.in[7], *pressure = b.in[8],
                 *difference = b.in[9];
    for (std::size_t i = 0; i < kBlock; ++i) {
        double bad = 0;
#pragma GCC unroll 10
        for (std::size_t c = 0; c < kColumns; ++c)
            bad += nonFinite(b.in[c][i]);
        r.nonFinite[i] = bad;
        const MeterTerms m = meterTerms(tb[i], pb[i], plate[i], meter[i], sg[i], lat[i], elev[i]);
        r.flow[i] = rowFlow(m, temp[i], pressure[i], difference[i]);
    }
}

// computeBlock for a block whose rows share their meter, base conditions and site (the usual
// batch: only the readings vary), which are then computed once, from row 0. The values are the
// same to the bit: the same operations on the same operands.
BRISKO_CLONES __attribute__((noinline)) void computeOneMeterBlock(const Block &__restrict b,
                                                                  BlockResult &__restrict r)
{
    const double *temp = b.in[0], *pressure = b.in[8], *difference = b.in[9];
    double meterBad = 0;
    for (std::size_t c = kFirstMeterColumn; c < kEndMeterColumns; ++c)
        meterBad += nonFinite(b.in[c][0]);
    const MeterTerms m = meterTerms(b.in[1][0], b.in[2][0], b.in[3][0], b.in[4][0], b.in[5][0],
                                    b.in[6][0], b.in[7][0]);
    for (std::size_t i = 0; i < kBlock; ++i) {
        r.nonFinite[i] =
            meterBad + nonFinite(temp[i]) + nonFinite(pressure[i]) + nonFinite(difference[i]);
        r.flow[i] = rowFlow(m, temp[i], pressure[i], difference[i]);
    }
}

static_assert(std::size(kFlowBatchColumns) == kColumns);

bool isMeterColumn(std::size_t c)
{
    return c >= kFirstMeterColumn && c < kEndMeterColumns;
}

// Row i of a block; of one meter, the block holds the meter's values in row 0 alone.
FlowInputs rowOf(const Block &b, std::size_t i, bool oneMeter)
{
    FlowInputs in;
    for (std::size_t c = 0; c < kColumns; ++c)
        in.*kFlowInputFields[c].value = b.in[c][oneMeter && isMeterColumn(c) ? 0 : i];
    return in;
}

// Whether `count` values, `stride` apart, are all the same double, to the bit (so 0 and -0
// differ, and a NaN equals its own copies).
bool sameBits(const double *values, std::ptrdiff_t stride, std::size_t count)
{
    const auto first = std::bit_cast<std::uint64_t>(values[0]);
    std::uint64_t differ = 0;
    for (std::size_t i = 1; i < count; ++i)
        differ |=
            std::bit_cast<std::uint64_t>(values[static_cast<std::ptrdiff_t>(i) * stride]) ^ first;
    return differ == 0;
}

} // namespace

FlowRow ComputeFlowRow(const FlowInputs &in)
{
    FlowEngine engine;
    const FlowFactors f = engine.ComputeFactors(in);
    const double flow = F::flowRate(in.Pressure, in.Difference, f.CPrime);
    if (!engine.FailedSteps().empty() || !std::isfinite(flow))
        return {std::numeric_limits<double>::quiet_NaN(), true};
    return {flow, false};
}

bool ComputeFlowBatch(const FlowBatchInputs &in, std::size_t rows, double *flowMcfd,
                      unsigned char *failed)
{
    if (rows == 0)
        return true;
    if (!flowMcfd || !failed)
        return false;
    for (auto column : kFlowBatchColumns)
        if (!(in.*column).values)
            return false;

    // The caller's flags and traps are put aside and restored: the flag test needs them clear,
    // and a trap must not fire on a row that fails.
    std::fenv_t callerEnvironment;
    std::feholdexcept(&callerEnvironment);

    Block block;
    BlockResult result;
    for (std::size_t first = 0; first < rows; first += kBlock) {
        const std::size_t count = rows - first < kBlock ? rows - first : kBlock;
        const auto source = [&](std::size_t c) {
            const FlowColumn &column = in.*kFlowBatchColumns[c];
            return column.values + static_cast<std::ptrdiff_t>(first) * column.stride;
        };
        bool oneMeter = true;
        for (std::size_t c = kFirstMeterColumn; c < kEndMeterColumns && oneMeter; ++c) {
            const std::ptrdiff_t stride = (in.*kFlowBatchColumns[c]).stride;
            oneMeter = stride == 0 || sameBits(source(c), stride, count);
        }
        for (std::size_t c = 0; c < kColumns; ++c) {
            const double *values = source(c);
            if (oneMeter && isMeterColumn(c)) {
                block.in[c][0] = values[0];
                continue;
            }
            const std::ptrdiff_t stride = (in.*kFlowBatchColumns[c]).stride;
            for (std::size_t i = 0; i < count; ++i)
                block.in[c][i] = values[static_cast<std::ptrdiff_t>(i) * stride];
            // A short last block repeats its last row: the padding then fails only where a row
            // of the block does.
            for (std::size_t i = count; i < kBlock; ++i)
                block.in[c][i] = block.in[c][count - 1];
        }

        clearFailFlags();
        openFence(block);
        if (oneMeter)
            computeOneMeterBlock(block, result);
        else
            computeBlock(block, result);
        closeFence(result);
        // Every square root feeds the flow through arithmetic alone, so where a libm square
        // root raises no flag (MinGW's, if it is called) its NaN still shows in the flow.
        bool clean = !failFlagRaised();
        for (std::size_t i = 0; i < count; ++i)
            clean &= result.nonFinite[i] == 0 && std::isfinite(result.flow[i]);

        if (clean) {
            for (std::size_t i = 0; i < count; ++i) {
                flowMcfd[first + i] = result.flow[i];
                failed[first + i] = FlowRowOk;
            }
        } else {
            for (std::size_t i = 0; i < count; ++i) {
                const FlowRow row = ComputeFlowRow(rowOf(block, i, oneMeter));
                flowMcfd[first + i] = row.flow;
                failed[first + i] = row.failed ? FlowRowFailed : FlowRowOk;
            }
        }
    }

    std::fesetenv(&callerEnvironment);
    return true;
}
