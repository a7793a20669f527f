#include "trigo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

// The double nearest to a long double reference, when the reference lies
// far enough from a half-way point (1/64 of an ulp) for its own error not
// to matter; false otherwise.
bool plus_proche(long double v, double& r) {
    r = static_cast<double>(v);
    const double voisin = std::nextafter(r, v > r ? std::numeric_limits<double>::infinity()
                                                  : -std::numeric_limits<double>::infinity());
    const long double ulp = std::fabs(static_cast<long double>(voisin) - r);
    const long double ecart = std::fabs(v - static_cast<long double>(r));
    return std::fabs(ecart - ulp / 2) > ulp / 64;
}

// The arguments of the votes: x = c - i s and Y = -x / s for the slopes
// of both sweeps, then the sine's argument pi/2 - atan2(Y, x).
struct Vote {
    double y, x;
};
std::vector<Vote> votes() {
    std::vector<double> pentes;
    for (double s = -0.2; s > -3.0; s -= 0.1) pentes.push_back(s);
    for (int g = 0; g <= 290; g += 35)
        for (double s = 0.15 - g * 0.01; s > -g * 0.01 - 0.15; s -= 0.01) pentes.push_back(s);
    std::vector<Vote> v;
    for (double s : pentes)
        for (int i = 0; i < 1500; i += 37)
            for (int c = -20; c < 600; c += 11) {
                const double x = c - i * s;
                v.push_back(Vote{-x / s, x});
            }
    return v;
}

TEST(Trigo, VotesAreRoundedToNearest) {
    const long long avant = recours_bibliotheque();
    long long appels = 0;
    for (const Vote& v : votes()) {
        if (v.x == 0 || !std::isfinite(v.y)) continue;
        double attendu;
        const double t = atan2_arrondi(v.y, v.x);
        if (plus_proche(std::atan2(static_cast<long double>(v.y), static_cast<long double>(v.x)), attendu)) {
            ASSERT_EQ(t, attendu) << std::hexfloat << "atan2(" << v.y << ", " << v.x << ")";
        }
        const double z = 3.14159265359 * 0.5 - t;
        const double s = sin_arrondi(z);
        if (plus_proche(std::sin(static_cast<long double>(z)), attendu)) {
            ASSERT_EQ(s, attendu) << std::hexfloat << "sin(" << z << ")";
        }
        appels += 2;
    }
    // The library settles only the few results too close to a half-way point.
    if (__builtin_cpu_supports("fma")) {
        EXPECT_LT(recours_bibliotheque() - avant, appels / 20);
    }
}

TEST(Trigo, EveryQuadrantAndMagnitudeIsRoundedToNearest) {
    std::mt19937_64 alea(2027);
    std::uniform_real_distribution<double> mantisse(-1, 1);
    std::uniform_int_distribution<int> exposant(-40, 40);
    for (int k = 0; k < 200000; ++k) {
        const double y = std::ldexp(mantisse(alea), exposant(alea)), x = std::ldexp(mantisse(alea), exposant(alea));
        double attendu;
        if (plus_proche(std::atan2(static_cast<long double>(y), static_cast<long double>(x)), attendu)) {
            ASSERT_EQ(atan2_arrondi(y, x), attendu) << std::hexfloat << "atan2(" << y << ", " << x << ")";
        }
        // The x87 sine that serves as reference on Windows reduces large
        // arguments poorly: the reference is taken up to pi only.
        const double z = std::ldexp(mantisse(alea), exposant(alea) / 20);
        if (plus_proche(std::sin(static_cast<long double>(z)), attendu)) {
            ASSERT_EQ(sin_arrondi(z), attendu) << std::hexfloat << "sin(" << z << ")";
        }
    }
}

TEST(Trigo, SpecialValuesGiveTheLibrarysResults) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    const double valeurs[] = {0.0, -0.0, inf, -inf, nan, 0x1p-1074, -0x1p-1060, 0x1p1000, -0x1p700};
    auto meme = [](double a, double b) { return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b)); };
    for (double y : valeurs)
        for (double x : valeurs)
            EXPECT_TRUE(meme(atan2_arrondi(y, x), std::atan2(y, x))) << "atan2(" << y << ", " << x << ")";
    for (double z : valeurs) EXPECT_TRUE(meme(sin_arrondi(z), std::sin(z))) << "sin(" << z << ")";
}

}  // namespace
