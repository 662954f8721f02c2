#include "tools/packaging.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "python_runner.h"

namespace hyx {
namespace {

TEST(PackagingTest, WorkedValues) {
    EXPECT_NEAR(saturationPressure(25), 3.1659, 5e-5);
    EXPECT_NEAR(saturationPressure(37.7), 6.5215, 5e-5);
    const double p = permeanceFromWvtr(5, 37.7, 0.90);
    EXPECT_NEAR(p, 0.85188, 5e-6);

    const PackageAw inPackage = waterActivityInPackage(0.2, 100, 25, 0.05, 0.75, 0.30, 30, p);
    EXPECT_NEAR(inPackage.tau, 148.31, 5e-3);
    EXPECT_NEAR(inPackage.aw, 0.3824, 5e-5);

    const ShelfLife life = shelfLife(0.2, 100, 25, 0.05, 5, 0.75, 0.30, 0.60, 90, 37.7);
    EXPECT_NEAR(life.days, 162.938, 5e-4);
    EXPECT_NEAR(life.days * 24, 3910.512, 5e-3);
    EXPECT_NEAR(life.tau, 148.31, 5e-3);
    EXPECT_NEAR(life.permeance, 0.85188, 5e-6);

    const Conductance chamber =
        packageConductance(37.7, 90, 30, 0.75, 0.30, 0.50, 0.2, 100, 25, 0.05);
    EXPECT_NEAR(chamber.tau, 51.04, 5e-3);
    EXPECT_NEAR(chamber.permeance, 2.4755, 5e-5);
    EXPECT_NEAR(chamber.wvtr, 14.529, 5e-4);
    EXPECT_DOUBLE_EQ(chamber.tauSeconds, chamber.tau * 86400);

    const Conductance needed =
        packageConductanceNeeded(365, 37.7, 90, 0.75, 0.30, 0.60, 0.2, 100, 25, 0.05);
    EXPECT_NEAR(needed.permeance, 0.38028, 5e-6);
    EXPECT_NEAR(needed.wvtr, 2.2320, 5e-5);

    const DlpSlope s = dlpSlope(-4, 0.5, -0.2, 0.30, 0.75);
    EXPECT_NEAR(s.s, 0.20091, 5e-6);
    EXPECT_DOUBLE_EQ(s.alpha, 100 * s.s);
}

TEST(PackagingTest, SlopeIntervalFollowsTheHumidity) {
    // Air drier than the product: from h to a_i - 0.01, a_i in the denominator.
    EXPECT_DOUBLE_EQ(dlpSlope(-4, 0.5, -0.2, 0.60, 0.30).alpha,
                     alpha(0.30, 0.59, -4, 0.5, -0.2, 0.60));
    // Wetter air: from a_i to h - 0.01 (0.30 to 0.74 for h = 75 %).
    EXPECT_DOUBLE_EQ(dlpSlope(-4, 0.5, -0.2, 0.30, 0.75).alpha,
                     alpha(0.30, 0.74, -4, 0.5, -0.2, 0.75));

    struct Case {
        double aInitial, h;
        const char* message;  // nullptr: computed
    };
    const Case cases[] = {
        {0.0, 0.75, kInvalidInitialAw},
        {-0.1, 0.75, kInvalidInitialAw},
        {0.3, 0.0, kInvalidInitialAw},
        {1.0, 1.0, kInvalidInitialAw},
        {0.005, 0.01, kInvalidAirHumidity},
        {0.3, 1.01, kInvalidAirHumidity},
        {0.999, 1.0, nullptr},
        {0.3, 0.005, nullptr},
    };
    for (const auto& c : cases) {
        if (!c.message) {
            EXPECT_TRUE(std::isfinite(dlpSlope(-4, 0.5, -0.2, c.aInitial, c.h).s)) << c.aInitial;
            continue;
        }
        try {
            dlpSlope(-4, 0.5, -0.2, c.aInitial, c.h);
            ADD_FAILURE() << c.aInitial << " " << c.h;
        } catch (const PackagingError& e) {
            EXPECT_STREQ(e.what(), c.message) << c.aInitial << " " << c.h;
        }
    }
    // h equal to a_i leaves no interval to average over.
    EXPECT_THROW(dlpSlope(-4, 0.5, -0.2, 0.5, 0.5), PackagingError);
}

TEST(PackagingTest, ImpossibleCalculationsAreRefused) {
    struct Case {
        const char* what;
        double h, aInitial, aOther, rhTest, t, area;
        bool chamberToo = true;  // the chamber test needs no testing humidity
    };
    // aOther is a_c for shelf life and the wanted-WVTR case, a_f for the chamber.
    const Case cases[] = {
        {"h equal to a_i", 0.30, 0.30, 0.60, 90, 30, 0.05},
        {"critical aw beyond the air humidity", 0.75, 0.30, 0.80, 90, 30, 0.05},
        {"critical aw equal to the air humidity", 0.75, 0.30, 0.75, 90, 30, 0.05},
        {"no testing humidity", 0.75, 0.30, 0.60, 0, 30, 0.05, false},
        {"no surface", 0.75, 0.30, 0.60, 90, 30, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            shelfLife(0.2, 100, 25, c.area, 5, c.h, c.aInitial, c.aOther, c.rhTest, 37.7);
            ADD_FAILURE();
        } catch (const PackagingError& e) {
            EXPECT_STREQ(e.what(), kShelfLifeImpossible);
        }
        if (!c.chamberToo) continue;
        try {
            packageConductance(37.7, 90, c.t, c.h, c.aInitial, c.aOther, 0.2, 100, 25, c.area);
            ADD_FAILURE();
        } catch (const PackagingError& e) {
            EXPECT_STREQ(e.what(), kWvtrImpossible);
        }
    }
    // A chamber test of no time, or one that ended where it began.
    EXPECT_THROW(packageConductance(37.7, 90, 0, 0.75, 0.30, 0.50, 0.2, 100, 25, 0.05),
                 PackagingError);
    EXPECT_THROW(packageConductance(37.7, 90, 30, 0.75, 0.30, 0.30, 0.2, 100, 25, 0.05),
                 PackagingError);
    // A critical aw below the initial one gives a negative shelf life, left to the caller.
    EXPECT_LT(shelfLife(0.2, 100, 25, 0.05, 5, 0.75, 0.30, 0.20, 90, 37.7).days, 0);
    EXPECT_THROW(waterActivityInPackage(0.2, 100, 25, 0.05, 0.75, 0.30, 30, 0), PackagingError);
    EXPECT_THROW(waterActivityInPackage(0, 100, 25, 0.05, 0.75, 0.30, 30, 0.8), PackagingError);
}

TEST(PackagingTest, RandomInputsMatchAnIndependentComputation) {
    std::mt19937 rng(20261215);
    std::uniform_real_distribution<double> u(0, 1);
    std::ostringstream script, expected;
    script << "import numpy as np\n"
              "nodes, weights = np.polynomial.legendre.leggauss(10)\n"
              "def psat(T): return 0.611*np.exp(17.502*T/(T+240.97))\n"
              "def alpha(b1, b2, b3, ai, h):\n"
              "    p, q, ha = (h, ai-0.01, ai) if h < ai else (ai, h-0.01, h)\n"
              "    xp, xq = np.log(-np.log(p)), np.log(-np.log(q))\n"
              "    x = (xp+xq)/2 + (xq-xp)/2*nodes\n"
              "    f = (b1 + 2*b2*x + 3*b3*x*x)/(ha - np.exp(-np.exp(x)))\n"
              "    return (xq-xp)/2*np.sum(weights*f)/np.log(abs((ha-p)/(ha-q)))\n"
              "rows = [\n";
    struct Row {
        double mass, area, tAmb, tTest, rh, h, ai, ac, af, w, b1, b2, b3, t, life;
    };
    std::vector<Row> rows;
    for (int i = 0; i < 40; ++i) {
        Row r{};
        r.mass = 10 + 490 * u(rng);
        r.area = 0.01 + 0.2 * u(rng);
        r.tAmb = 5 + 35 * u(rng);
        r.tTest = 25 + 15 * u(rng);
        r.rh = 50 + 45 * u(rng);
        r.h = 0.4 + 0.5 * u(rng);
        r.ai = 0.1 + 0.25 * u(rng);
        r.ac = r.ai + (r.h - r.ai) * (0.1 + 0.8 * u(rng));
        r.af = r.ai + (r.h - r.ai) * (0.1 + 0.8 * u(rng));
        r.w = 0.5 + 20 * u(rng);
        r.b1 = -6 + 4 * u(rng);
        r.b2 = -1 + 2 * u(rng);
        r.b3 = -0.5 + u(rng);
        r.t = 1 + 100 * u(rng);
        r.life = 30 + 700 * u(rng);
        if (i % 3 == 0) std::swap(r.h, r.ai), r.ac = r.ai - (r.ai - r.h) * 0.5;
        rows.push_back(r);
        script << " "
               << testsupport::pyList({r.mass, r.area, r.tAmb, r.tTest, r.rh, r.h, r.ai, r.ac, r.af,
                                       r.w, r.b1, r.b2, r.b3, r.t, r.life})
               << ",\n";
    }
    script
        << "]\n"
           "for M, A, Ta, Tt, rh, h, ai, ac, af, W, b1, b2, b3, t, L in rows:\n"
           "    s = alpha(b1, b2, b3, ai, h)/100\n"
           "    P = W/(rh/100*psat(Tt))\n"
           "    tau = s*M/(psat(Ta)*A*P)\n"
           "    life = -tau*np.log((h-ac)/(h-ai))\n"
           "    aw = h-(h-ai)*np.exp(-t/tau)\n"
           "    tc = t/-np.log((h-af)/(h-ai))\n"
           "    Pc = s*M/(psat(Ta)*A*tc)\n"
           "    tn = L/-np.log((h-ac)/(h-ai))\n"
           "    Pn = s*M/(psat(Ta)*A*tn)\n"
           "    print(' '.join('%.17g' % v for v in (s, life, aw, Pc, Pc*rh/100*psat(Tt), Pn)))\n";
    const auto r = testsupport::runPython(script.str());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::istringstream in(r.output);
    const auto near = [](double got, double want, double rel) {
        return std::abs(got - want) <= rel * std::abs(want) + 1e-300;
    };
    for (const Row& row : rows) {
        double s, life, aw, pc, wc, pn;
        ASSERT_TRUE(in >> s >> life >> aw >> pc >> wc >> pn);
        const DlpSlope slope = dlpSlope(row.b1, row.b2, row.b3, row.ai, row.h);
        // The rule's ten-decimal nodes against the exact ones.
        EXPECT_TRUE(near(slope.s, s, 1e-8)) << slope.s << " " << s;
        const double p = permeanceFromWvtr(row.w, row.tTest, row.rh / 100);
        const ShelfLife l = shelfLife(s, row.mass, row.tAmb, row.area, row.w, row.h, row.ai, row.ac,
                                      row.rh, row.tTest);
        EXPECT_TRUE(near(l.days, life, 1e-12)) << l.days << " " << life;
        EXPECT_TRUE(near(
            waterActivityInPackage(s, row.mass, row.tAmb, row.area, row.h, row.ai, row.t, p).aw, aw,
            1e-12));
        const Conductance c = packageConductance(row.tTest, row.rh, row.t, row.h, row.ai, row.af, s,
                                                 row.mass, row.tAmb, row.area);
        EXPECT_TRUE(near(c.permeance, pc, 1e-12)) << c.permeance << " " << pc;
        EXPECT_TRUE(near(c.wvtr, wc, 1e-12));
        const Conductance n = packageConductanceNeeded(row.life, row.tTest, row.rh, row.h, row.ai,
                                                       row.ac, s, row.mass, row.tAmb, row.area);
        EXPECT_TRUE(near(n.permeance, pn, 1e-12));
    }
}

}  // namespace
}  // namespace hyx
