#include "design/SpringMotion.h"

#include <QtMath>
#include <gtest/gtest.h>

namespace {

struct StepResponse
{
    double peak = 0; // the furthest point reached, as a share of the distance
    double peakSeconds = 0; // when it was reached
    double settledSeconds = 0; // from when it stays within 2 % of the target
};

// A move from 0 to 1 stepped the way Qt Quick's SpringAnimation steps it: every 16 ms the
// velocity gains spring × distance and loses damping × velocity, then the value moves.
StepResponse stepResponse(const SpringMotion::Parameters &p)
{
    StepResponse r;
    double x = 0, v = 0;
    for (int step = 1; step <= 500; ++step) {
        v += p.spring * (1 - x) - p.damping * v;
        x += v * 0.016;
        const double t = step * 0.016;
        if (x > r.peak + 1e-9) {
            r.peak = x;
            r.peakSeconds = t;
        }
        if (std::abs(1 - x) > 0.02)
            r.settledSeconds = t;
    }
    return r;
}

} // namespace

TEST(SpringMotion, SwingsAndSettlesLikeTheSpringItNames)
{
    struct Case
    {
        double response;
        double dampingFraction;
    };
    // The card's rows, the detail card and the lineup editor, the start action, the switch's knob,
    // and the dial's dot (9.5 % over).
    for (const Case c : {Case{0.3, 0.8}, Case{0.36, 0.9}, Case{0.45, 0.8}, Case{0.3, 0.62}, Case{0.25, 0.6}}) {
        SCOPED_TRACE(testing::Message() << c.response << " s, " << c.dampingFraction);
        const StepResponse r = stepResponse(SpringMotion::forResponse(c.response, c.dampingFraction));
        const double omega = 2 * M_PI / c.response;
        const double root = std::sqrt(1 - c.dampingFraction * c.dampingFraction);
        const double overshoot = std::exp(-c.dampingFraction * M_PI / root);
        EXPECT_NEAR(r.peak - 1, overshoot, 0.01);
        if (overshoot > 0.01) {
            const double peakSeconds = M_PI / (omega * root);
            EXPECT_NEAR(r.peakSeconds, peakSeconds, 0.1 * peakSeconds);
        }
        EXPECT_LT(r.settledSeconds, 1.5 * c.response);
        EXPECT_GT(r.settledSeconds, 0.3 * c.response);
    }
}

TEST(SpringMotion, CriticalAndHeavierDampingNeverOvershoot)
{
    for (const double fraction : {1.0, 1.5}) {
        const StepResponse r = stepResponse(SpringMotion::forResponse(0.3, fraction));
        EXPECT_LE(r.peak, 1.0 + 1e-6) << fraction;
        EXPECT_LT(r.settledSeconds, 1.0) << fraction;
    }
}

TEST(SpringMotion, NoResponseMeansNoSpring)
{
    for (const double response : {0.0, -1.0}) {
        const auto p = SpringMotion::forResponse(response, 0.8);
        EXPECT_EQ(p.spring, 0);
        EXPECT_EQ(p.damping, 0);
    }
}
