#include "Aga8Detail.h"

#include "GasDensity.h"
#include "Text.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace methods {

namespace {

using C = Component;
constexpr double kR = 8.31451; // J/(mol K), AGA-8's own value
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::string_view kMethod = "AGA-8 DETAIL";
constexpr std::string_view kEdition = "AGA Report No. 8 Part 1, 2017 (1994 equation)";

// One term of the equation: a_n, the density exponent b_n, the exponent k_n in exp(-c_n D^k_n)
// (c_n is 1 exactly when k_n is not 0), twice the temperature exponent u_n (all are halves),
// and the flags g_n, q_n, f_n, s_n, w_n that switch in the orientation, quadrupole,
// high-temperature, dipole and association parameters.
struct Term
{
    double a;
    int b, k, u2;
    bool g, q, f, s, w;
};

// AGA Report No. 8 Part 1, Table 4 (the 58 terms), as published by NIST in usnistgov/AGA8.
constexpr Term kTermTable[Aga8Detail::kTerms] = {
    {0.1538326, 1, 0, 0, 0, 0, 0, 0, 0},      // 1
    {1.341953, 1, 0, 1, 0, 0, 0, 0, 0},       // 2
    {-2.998583, 1, 0, 2, 0, 0, 0, 0, 0},      // 3
    {-0.04831228, 1, 0, 7, 0, 0, 0, 0, 0},    // 4
    {0.3757965, 1, 0, -1, 1, 0, 0, 0, 0},     // 5
    {-1.589575, 1, 0, 9, 1, 0, 0, 0, 0},      // 6
    {-0.05358847, 1, 0, 1, 0, 1, 0, 0, 0},    // 7
    {0.88659463, 1, 0, 15, 0, 0, 0, 1, 0},    // 8
    {-0.71023704, 1, 0, 19, 0, 0, 0, 1, 0},   // 9
    {-1.471722, 1, 0, 12, 0, 0, 0, 0, 1},     // 10
    {1.32185035, 1, 0, 24, 0, 0, 0, 0, 1},    // 11
    {-0.78665925, 1, 0, 25, 0, 0, 0, 0, 1},   // 12
    {2.29129e-09, 1, 3, -12, 0, 0, 1, 0, 0},  // 13
    {0.1576724, 1, 2, 4, 0, 0, 0, 0, 0},      // 14
    {-0.4363864, 1, 2, 6, 0, 0, 0, 0, 0},     // 15
    {-0.04408159, 1, 2, 4, 0, 1, 0, 0, 0},    // 16
    {-0.003433888, 1, 4, 4, 0, 0, 0, 0, 0},   // 17
    {0.03205905, 1, 4, 22, 0, 0, 0, 0, 0},    // 18
    {0.02487355, 2, 0, -1, 0, 0, 0, 0, 0},    // 19
    {0.07332279, 2, 0, 1, 0, 0, 0, 0, 0},     // 20
    {-0.001600573, 2, 2, 0, 0, 0, 0, 0, 0},   // 21
    {0.6424706, 2, 2, 8, 0, 0, 0, 0, 0},      // 22
    {-0.4162601, 2, 2, 12, 0, 0, 0, 0, 0},    // 23
    {-0.06689957, 2, 4, 42, 0, 0, 0, 0, 0},   // 24
    {0.2791795, 2, 4, 46, 1, 0, 0, 0, 0},     // 25
    {-0.6966051, 2, 4, 44, 0, 1, 0, 0, 0},    // 26
    {-0.002860589, 2, 4, -2, 0, 0, 1, 0, 0},  // 27
    {-0.008098836, 3, 0, -1, 0, 1, 0, 0, 0},  // 28
    {3.150547, 3, 1, 14, 1, 0, 0, 0, 0},      // 29
    {0.007224479, 3, 1, -2, 0, 0, 1, 0, 0},   // 30
    {-0.7057529, 3, 2, 12, 0, 0, 0, 0, 0},    // 31
    {0.5349792, 3, 2, 8, 1, 0, 0, 0, 0},      // 32
    {-0.07931491, 3, 3, 2, 1, 0, 0, 0, 0},    // 33
    {-1.418465, 3, 3, 18, 1, 0, 0, 0, 0},     // 34
    {-5.99905e-17, 3, 4, -26, 0, 0, 1, 0, 0}, // 35
    {0.1058402, 3, 4, 42, 0, 0, 0, 0, 0},     // 36
    {0.03431729, 3, 4, 16, 0, 1, 0, 0, 0},    // 37
    {-0.007022847, 4, 0, -1, 0, 0, 0, 0, 0},  // 38
    {0.02495587, 4, 0, 0, 0, 0, 0, 0, 0},     // 39
    {0.04296818, 4, 2, 4, 0, 0, 0, 0, 0},     // 40
    {0.7465453, 4, 2, 14, 0, 0, 0, 0, 0},     // 41
    {-0.2919613, 4, 2, 18, 0, 1, 0, 0, 0},    // 42
    {7.294616, 4, 4, 44, 0, 0, 0, 0, 0},      // 43
    {-9.936757, 4, 4, 46, 0, 0, 0, 0, 0},     // 44
    {-0.005399808, 5, 0, 2, 0, 0, 0, 0, 0},   // 45
    {-0.2432567, 5, 2, 18, 0, 0, 0, 0, 0},    // 46
    {0.04987016, 5, 2, 6, 0, 1, 0, 0, 0},     // 47
    {0.003733797, 5, 4, 16, 0, 0, 0, 0, 0},   // 48
    {1.874951, 5, 4, 46, 0, 1, 0, 0, 0},      // 49
    {0.002168144, 6, 0, 3, 0, 0, 0, 0, 0},    // 50
    {-0.6587164, 6, 2, 10, 1, 0, 0, 0, 0},    // 51
    {0.000205518, 7, 0, -1, 0, 1, 0, 0, 0},   // 52
    {0.009776195, 7, 2, 8, 0, 0, 0, 0, 0},    // 53
    {-0.02048708, 8, 1, 14, 1, 0, 0, 0, 0},   // 54
    {0.01557322, 8, 2, 6, 0, 0, 0, 0, 0},     // 55
    {0.006862415, 8, 2, 0, 1, 0, 0, 0, 0},    // 56
    {-0.001226752, 9, 2, 2, 0, 0, 0, 0, 0},   // 57
    {0.002850908, 9, 2, 0, 0, 1, 0, 0, 0},    // 58
};

// Component characterization parameters (Table 5): molar mass (g/mol), energy E (K), size K
// ((L/mol)^(1/3)), orientation G, quadrupole Q, high-temperature F, dipole S, association W.
struct Characterization
{
    double m, e, k, g, q, f, s, w;
};

constexpr Characterization kComponents[kComponentCount] = {
    {16.043, 151.3183, 0.4619255, 0, 0, 0, 0, 0},                  // methane
    {28.0135, 99.73778, 0.4479153, 0.027815, 0, 0, 0, 0},          // nitrogen
    {44.01, 241.9606, 0.4557489, 0.189065, 0.69, 0, 0, 0},         // carbon dioxide
    {30.07, 244.1667, 0.5279209, 0.0793, 0, 0, 0, 0},              // ethane
    {44.097, 298.1183, 0.583749, 0.141239, 0, 0, 0, 0},            // propane
    {58.123, 324.0689, 0.6406937, 0.256692, 0, 0, 0, 0},           // isobutane
    {58.123, 337.6389, 0.6341423, 0.281835, 0, 0, 0, 0},           // n-butane
    {72.15, 365.5999, 0.6738577, 0.332267, 0, 0, 0, 0},            // isopentane
    {72.15, 370.6823, 0.6798307, 0.366911, 0, 0, 0, 0},            // n-pentane
    {86.177, 402.636293, 0.7175118, 0.289731, 0, 0, 0, 0},         // n-hexane
    {100.204, 427.72263, 0.7525189, 0.337542, 0, 0, 0, 0},         // n-heptane
    {114.231, 450.325022, 0.784955, 0.383381, 0, 0, 0, 0},         // n-octane
    {128.258, 470.840891, 0.8152731, 0.427354, 0, 0, 0, 0},        // n-nonane
    {142.285, 489.558373, 0.8437826, 0.469659, 0, 0, 0, 0},        // n-decane
    {2.0159, 26.95794, 0.3514916, 0.034369, 0, 1, 0, 0},           // hydrogen
    {31.9988, 122.7667, 0.4186954, 0.021, 0, 0, 0, 0},             // oxygen
    {28.01, 105.5348, 0.4533894, 0.038953, 0, 0, 0, 0},            // carbon monoxide
    {18.0153, 514.0156, 0.3825868, 0.3325, 1.06775, 0, 1.5822, 1}, // water
    {34.082, 296.355, 0.4618263, 0.0885, 0.633276, 0, 0.39, 0},    // hydrogen sulfide
    {4.0026, 2.610111, 0.3589888, 0, 0, 0, 0, 0},                  // helium
    {39.948, 119.6299, 0.4216551, 0, 0, 0, 0, 0},                  // argon
};

// Binary interaction parameters (Table 6): E*_ij, U_ij, K_ij, G*_ij; pairs not listed are 1.
struct Binary
{
    C i, j;
    double e, u, k, g;
};

constexpr Binary kBinaries[] = {
    {C::Methane, C::Nitrogen, 0.97164, 0.886106, 1.00363, 1.0},
    {C::Methane, C::CarbonDioxide, 0.960644, 0.963827, 0.995933, 0.807653},
    {C::Methane, C::Propane, 0.994635, 0.990877, 1.007619, 1.0},
    {C::Methane, C::Isobutane, 1.01953, 1.0, 1.0, 1.0},
    {C::Methane, C::NButane, 0.989844, 0.992291, 0.997596, 1.0},
    {C::Methane, C::Isopentane, 1.00235, 1.0, 1.0, 1.0},
    {C::Methane, C::NPentane, 0.999268, 1.00367, 1.002529, 1.0},
    {C::Methane, C::NHexane, 1.107274, 1.302576, 0.982962, 1.0},
    {C::Methane, C::NHeptane, 0.88088, 1.191904, 0.983565, 1.0},
    {C::Methane, C::NOctane, 0.880973, 1.205769, 0.982707, 1.0},
    {C::Methane, C::NNonane, 0.881067, 1.219634, 0.981849, 1.0},
    {C::Methane, C::NDecane, 0.881161, 1.233498, 0.980991, 1.0},
    {C::Methane, C::Hydrogen, 1.17052, 1.15639, 1.02326, 1.95731},
    {C::Methane, C::CarbonMonoxide, 0.990126, 1.0, 1.0, 1.0},
    {C::Methane, C::Water, 0.708218, 1.0, 1.0, 1.0},
    {C::Methane, C::HydrogenSulfide, 0.931484, 0.736833, 1.00008, 1.0},
    {C::Nitrogen, C::CarbonDioxide, 1.02274, 0.835058, 0.982361, 0.982746},
    {C::Nitrogen, C::Ethane, 0.97012, 0.816431, 1.00796, 1.0},
    {C::Nitrogen, C::Propane, 0.945939, 0.915502, 1.0, 1.0},
    {C::Nitrogen, C::Isobutane, 0.946914, 1.0, 1.0, 1.0},
    {C::Nitrogen, C::NButane, 0.973384, 0.993556, 1.0, 1.0},
    {C::Nitrogen, C::Isopentane, 0.95934, 1.0, 1.0, 1.0},
    {C::Nitrogen, C::NPentane, 0.94552, 1.0, 1.0, 1.0},
    {C::Nitrogen, C::Hydrogen, 1.08632, 0.408838, 1.03227, 1.0},
    {C::Nitrogen, C::Oxygen, 1.021, 1.0, 1.0, 1.0},
    {C::Nitrogen, C::CarbonMonoxide, 1.00571, 1.0, 1.0, 1.0},
    {C::Nitrogen, C::Water, 0.746954, 1.0, 1.0, 1.0},
    {C::Nitrogen, C::HydrogenSulfide, 0.902271, 0.993476, 0.942596, 1.0},
    {C::CarbonDioxide, C::Ethane, 0.925053, 0.96987, 1.00851, 0.370296},
    {C::CarbonDioxide, C::Propane, 0.960237, 1.0, 1.0, 1.0},
    {C::CarbonDioxide, C::Isobutane, 0.906849, 1.0, 1.0, 1.0},
    {C::CarbonDioxide, C::NButane, 0.897362, 1.0, 1.0, 1.0},
    {C::CarbonDioxide, C::Isopentane, 0.726255, 1.0, 1.0, 1.0},
    {C::CarbonDioxide, C::NPentane, 0.859764, 1.0, 1.0, 1.0},
    {C::CarbonDioxide, C::NHexane, 0.855134, 1.066638, 0.910183, 1.0},
    {C::CarbonDioxide, C::NHeptane, 0.831229, 1.077634, 0.895362, 1.0},
    {C::CarbonDioxide, C::NOctane, 0.80831, 1.088178, 0.881152, 1.0},
    {C::CarbonDioxide, C::NNonane, 0.786323, 1.098291, 0.86752, 1.0},
    {C::CarbonDioxide, C::NDecane, 0.765171, 1.108021, 0.854406, 1.0},
    {C::CarbonDioxide, C::Hydrogen, 1.28179, 1.0, 1.0, 1.0},
    {C::CarbonDioxide, C::CarbonMonoxide, 1.5, 0.9, 1.0, 1.0},
    {C::CarbonDioxide, C::Water, 0.849408, 1.0, 1.0, 1.67309},
    {C::CarbonDioxide, C::HydrogenSulfide, 0.955052, 1.04529, 1.00779, 1.0},
    {C::Ethane, C::Propane, 1.02256, 1.065173, 0.986893, 1.0},
    {C::Ethane, C::Isobutane, 1.0, 1.25, 1.0, 1.0},
    {C::Ethane, C::NButane, 1.01306, 1.25, 1.0, 1.0},
    {C::Ethane, C::Isopentane, 1.0, 1.25, 1.0, 1.0},
    {C::Ethane, C::NPentane, 1.00532, 1.25, 1.0, 1.0},
    {C::Ethane, C::Hydrogen, 1.16446, 1.61666, 1.02034, 1.0},
    {C::Ethane, C::Water, 0.693168, 1.0, 1.0, 1.0},
    {C::Ethane, C::HydrogenSulfide, 0.946871, 0.971926, 0.999969, 1.0},
    {C::Propane, C::NButane, 1.0049, 1.0, 1.0, 1.0},
    {C::Propane, C::Hydrogen, 1.034787, 1.0, 1.0, 1.0},
    {C::Isobutane, C::Hydrogen, 1.3, 1.0, 1.0, 1.0},
    {C::NButane, C::Hydrogen, 1.3, 1.0, 1.0, 1.0},
    {C::NHexane, C::HydrogenSulfide, 1.008692, 1.028973, 0.96813, 1.0},
    {C::NHeptane, C::HydrogenSulfide, 1.010126, 1.033754, 0.96287, 1.0},
    {C::NOctane, C::HydrogenSulfide, 1.011501, 1.038338, 0.957828, 1.0},
    {C::NNonane, C::HydrogenSulfide, 1.012821, 1.042735, 0.952441, 1.0},
    {C::NDecane, C::HydrogenSulfide, 1.014089, 1.046966, 0.948338, 1.0},
    {C::Hydrogen, C::CarbonMonoxide, 1.1, 1.0, 1.0, 1.0},
};

struct BinaryTable
{
    double e[kComponentCount][kComponentCount];
    double u[kComponentCount][kComponentCount];
    double k[kComponentCount][kComponentCount];
    double g[kComponentCount][kComponentCount];
};

const BinaryTable &Binaries()
{
    static const BinaryTable table = [] {
        BinaryTable t;
        for (std::size_t i = 0; i < kComponentCount; ++i)
            for (std::size_t j = 0; j < kComponentCount; ++j)
                t.e[i][j] = t.u[i][j] = t.k[i][j] = t.g[i][j] = 1;
        for (const Binary &p : kBinaries) {
            const auto i = static_cast<std::size_t>(p.i), j = static_cast<std::size_t>(p.j);
            t.e[i][j] = t.e[j][i] = p.e;
            t.u[i][j] = t.u[j][i] = p.u;
            t.k[i][j] = t.k[j][i] = p.k;
            t.g[i][j] = t.g[j][i] = p.g;
        }
        return t;
    }();
    return table;
}

// The highest power of the reduced density in a term's polynomial: b_n + k_n.
constexpr int kMaxPower = 13;
constexpr int kMaxK = 4;

// The highest power of Dr in each P_k, so that each polynomial is evaluated over its own terms.
constexpr std::array<int, kMaxK + 1> kTopPower = [] {
    std::array<int, kMaxK + 1> top{};
    for (std::size_t n = 12; n < Aga8Detail::kTerms; ++n) {
        const Term &t = kTermTable[n];
        top[t.k] = std::max(top[t.k], t.b + t.k);
    }
    return top;
}();

} // namespace

// The equation at one temperature, arranged for the density iteration:
//   Z = 1 + bd D + sum over k of exp(-Dr^k) P_k(Dr),  Dr = K^3 D,
// where bd folds the second virial coefficient with the n = 13..18 correction, and P_k gathers
// every term with that k into one polynomial, so each density costs four exponentials.
// cell[k][m] is the coefficient of Dr^m in P_k; bd has the cell P_0 leaves free, since every
// P_k starts at Dr^1.
struct Aga8Detail::Temperature
{
    static constexpr int kBdCell = 0;
    double rt = 0; // R T, kPa L/mol
    double cell[kMaxK + 1][kMaxPower + 1]{};
    double bd() const { return cell[0][kBdCell]; } // L/mol
};

namespace {

// P_k(Dr) and Dr P_k'(Dr) by Horner's rule over P_k's own powers, unrolled at compile time so
// that each power m is a constant: no table of powers, and no work on the powers P_k lacks.
template <int K>
void Polynomial(const double (&p)[kMaxPower + 1], double dr, double &poly, double &polyD)
{
    constexpr int top = kTopPower[K];
    poly = p[top];
    polyD = top * p[top];
#pragma GCC unroll 16
    for (int m = top - 1; m >= 1; --m) {
        poly = poly * dr + p[m];
        polyD = polyD * dr + m * p[m];
    }
    poly *= dr;
    polyD *= dr;
}

} // namespace

// What term n adds at a temperature, unit[i] being T^(-i/2): to bd (and B) b_n T^-u_n for
// n = 1..18, less K^3 C_n T^-u_n for n = 13..18 (whose exponentials hold a first power of D);
// and C_n T^-u_n (b_n - k_n Dr^k_n) Dr^b_n to P_k. Expanded at compile time, term by term: the
// table's exponents and cells become constants, where a loop over the table was a third of the
// time of a state.
template <std::size_t N>
void Aga8Detail::AddTemperatureTerm(const double *unit, Temperature &tt, double &virialB) const
{
    constexpr Term t = kTermTable[N];
    const double power = unit[t.u2];
    double &bd = tt.cell[0][Temperature::kBdCell];
    if constexpr (N < kVirialTerms) {
        virialB += b_[N] * power;
        bd += b_[N] * power;
    }
    if constexpr (N >= 12) {
        const double cn = c_[N] * power;
        if constexpr (N < kVirialTerms)
            bd -= k3_ * cn;
        tt.cell[t.k][t.b] += cn * t.b;
        if constexpr (t.k != 0)
            tt.cell[t.k][t.b + t.k] -= cn * t.k;
    }
}

Aga8Detail::Aga8Detail(const Composition &fractions, Aga8Range range)
{
    CheckedComposition checked = CheckComposition(fractions);
    x_ = checked.fractions;
    composition_findings_ = std::move(checked.findings);
    if (HasError(composition_findings_)) {
        molar_mass_ = kNaN;
        return;
    }
    CheckDetailComposition(x_, range, composition_findings_);

    const BinaryTable &bin = Binaries();
    double k5 = 0, u5 = 0, g = 0, q = 0, f = 0, kSum = 0, uSum = 0;
    for (std::size_t i = 0; i < kComponentCount; ++i) {
        const Characterization &ci = kComponents[i];
        molar_mass_ += x_[i] * ci.m;
        kSum += x_[i] * std::pow(ci.k, 2.5);
        uSum += x_[i] * std::pow(ci.e, 2.5);
        g += x_[i] * ci.g;
        q += x_[i] * ci.q;
        f += x_[i] * x_[i] * ci.f;
    }
    k5 = kSum * kSum;
    u5 = uSum * uSum;
    for (std::size_t i = 0; i < kComponentCount; ++i) {
        if (x_[i] == 0)
            continue;
        const Characterization &ci = kComponents[i];
        for (std::size_t j = i + 1; j < kComponentCount; ++j) {
            if (x_[j] == 0)
                continue;
            const Characterization &cj = kComponents[j];
            const double xx = x_[i] * x_[j];
            k5 += 2 * xx * (std::pow(bin.k[i][j], 5) - 1) * std::pow(ci.k * cj.k, 2.5);
            u5 += 2 * xx * (std::pow(bin.u[i][j], 5) - 1) * std::pow(ci.e * cj.e, 2.5);
            g += xx * (bin.g[i][j] - 1) * (ci.g + cj.g);
        }
    }
    k3_ = std::pow(k5, 0.6);
    const double u = std::pow(u5, 0.2);

    // Second virial coefficient: b_n = a_n sum_ij x_i x_j E_ij^u_n (K_i K_j)^1.5 B*_nij.
    for (std::size_t n = 0; n < kVirialTerms; ++n) {
        const Term &t = kTermTable[n];
        double sum = 0;
        for (std::size_t i = 0; i < kComponentCount; ++i) {
            if (x_[i] == 0)
                continue;
            const Characterization &ci = kComponents[i];
            for (std::size_t j = 0; j < kComponentCount; ++j) {
                if (x_[j] == 0)
                    continue;
                const Characterization &cj = kComponents[j];
                double bStar = 1;
                if (t.g)
                    bStar *= bin.g[i][j] * (ci.g + cj.g) / 2;
                if (t.q)
                    bStar *= ci.q * cj.q;
                if (t.f)
                    bStar *= std::sqrt(ci.f * cj.f);
                if (t.s)
                    bStar *= ci.s * cj.s;
                if (t.w)
                    bStar *= ci.w * cj.w;
                if (bStar == 0)
                    continue;
                const double eij = bin.e[i][j] * std::sqrt(ci.e * cj.e);
                sum +=
                    x_[i] * x_[j] * std::pow(eij, t.u2 / 2.0) * std::pow(ci.k * cj.k, 1.5) * bStar;
            }
        }
        b_[n] = t.a * sum;
    }

    // Mixture coefficients C*_n of the terms n = 13..58.
    for (std::size_t n = 12; n < kTerms; ++n) {
        const Term &t = kTermTable[n];
        double cStar = t.a * std::pow(u, t.u2 / 2.0);
        if (t.g)
            cStar *= g;
        if (t.q)
            cStar *= q * q;
        if (t.f)
            cStar *= f;
        c_[n] = cStar;
    }
}

GasState Aga8Detail::At(double temperature_K, double pressure_Pa) const
{
    Findings findings = composition_findings_;
    CheckState(kDetailLimits, temperature_K, pressure_Pa, findings);
    return Solve(temperature_K, pressure_Pa, std::move(findings));
}

GasState Aga8Detail::AtWithoutRangeCheck(double temperature_K, double pressure_Pa) const
{
    return Solve(temperature_K, pressure_Pa,
                 FindingsWithoutRange(composition_findings_, temperature_K, pressure_Pa));
}

GasState Aga8Detail::Solve(double temperature_K, double pressure_Pa, Findings findings) const
{
    GasState state{kNaN, kNaN, molar_mass_, std::move(findings), kMethod, kEdition};
    if (HasError(state.findings))
        return state;

    // T^-u_n for every term from one square root: u_n are multiples of 1/2 from -13 to 23.
    // Four interleaved chains of products: one chain of 46 dependent multiplications was a
    // tenth of the time of a state.
    constexpr int kLowU2 = -26, kHighU2 = 46;
    double halfPower[kHighU2 - kLowU2 + 1];
    double *const unit = halfPower - kLowU2; // unit[i] = T^(-i/2)
    const double sqrtT = std::sqrt(temperature_K);
    const double s = 1 / sqrtT;
    unit[0] = 1;
    unit[1] = s;
    unit[2] = s * s;
    unit[3] = unit[2] * s;
    unit[4] = unit[2] * unit[2];
    for (int i = 5; i <= kHighU2; ++i)
        unit[i] = unit[i - 4] * unit[4];
    unit[-1] = sqrtT;
    unit[-2] = temperature_K;
    unit[-3] = temperature_K * sqrtT;
    unit[-4] = temperature_K * temperature_K;
    for (int i = 5; i <= -kLowU2; ++i)
        unit[-i] = unit[-(i - 4)] * unit[-4];

    Temperature tt;
    tt.rt = kR * temperature_K;
    double virialB = 0; // the second virial coefficient alone, for the solver's start
    [&]<std::size_t... N>(std::index_sequence<N...>)
    {
        (AddTemperatureTerm<N>(unit, tt, virialB), ...);
    }
    (std::make_index_sequence<kTerms>());

    // Z and D dZ/dD at a molar density (mol/L).
    auto evaluate = [&](double d, double &z, double &dz) {
        const double dr = k3_ * d;
        double poly, polyD;
        Polynomial<0>(tt.cell[0], dr, poly, polyD);
        z = 1 + tt.bd() * d;
        dz = tt.bd() * d;
        z += poly;
        dz += polyD;
        // The terms of P_k, k = 1..4, under exp(-Dr^k).
        const auto add = [&](int k, double drK) {
            const double e = std::exp(-drK);
            z += e * poly;
            dz += e * (polyD - k * drK * poly);
        };
        const double dr2 = dr * dr;
        Polynomial<1>(tt.cell[1], dr, poly, polyD);
        add(1, dr);
        Polynomial<2>(tt.cell[2], dr, poly, polyD);
        add(2, dr2);
        Polynomial<3>(tt.cell[3], dr, poly, polyD);
        add(3, dr2 * dr);
        Polynomial<4>(tt.cell[4], dr, poly, polyD);
        add(4, dr2 * dr2);
    };

    // Start from the density of Z = 1 + B D, the smaller root of B D^2 + D - P/RT = 0 (in the
    // form free of cancellation): at pipeline pressures it is close enough that Newton needs
    // one or two steps fewer than from the ideal gas. No real root: the solver starts ideal.
    const double pressure_kPa = pressure_Pa / 1000;
    const double ideal = pressure_kPa / tt.rt;
    const double discriminant = 1 + 4 * virialB * ideal;
    const double start = discriminant > 0 ? 2 * ideal / (1 + std::sqrt(discriminant)) : 0;
    double d = 0;
    const bool converged = SolveGasDensity(pressure_kPa, tt.rt, evaluate, d, start);
    if (!converged) {
        state.findings.push_back(
            {"aga8-no-convergence", Severity::Error, "",
             Printf("AGA-8 DETAIL found no gas density at %.2f K and %.6g MPa.", temperature_K,
                    pressure_Pa / 1e6)});
        return state;
    }
    // At the root P = D R T Z: Z from that identity saves an evaluation of the equation.
    state.z = pressure_kPa / (d * tt.rt);
    state.density = d * molar_mass_; // mol/L x g/mol = kg/m3
    return state;
}

} // namespace methods
