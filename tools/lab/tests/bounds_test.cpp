// The figures of coding theory against published values and against
// computations written here another way: the Shannon limits of
// binary-input AWGN at rates 1/2 and 1/3 as published, and with hard
// decisions by a separate solution and their limit at low rates; the sphere-packing
// bound by Shannon's own double integral over the angle and the radius; the
// bivariate normal tail by its closed form at 0 and a plain double
// integral; the union bound and de Caen's bound by their sums over every
// codeword and every pair, without the lab's grouping.
#include <gtest/gtest.h>
#include <math.h>

#include <map>
#include <tuple>
#include <vector>

#include "bounds.h"
#include "tables_fixture.h"
#include "channel.h"
#include "code_tables.h"

namespace {

double q_function(double x) { return 0.5 * erfc(x / sqrt(2.0)); }

TEST(ShannonLimit, BinaryInputAwgnAsPublished) {
    // 0.187 dB at rate 1/2 and -0.495 dB at rate 1/3 (e.g. Richardson and
    // Urbanke, Modern Coding Theory, 2008; Costello and Forney, 2007).
    EXPECT_NEAR(lab::binary_input_shannon_limit_db(0.5), 0.187, 0.0015);
    EXPECT_NEAR(lab::binary_input_shannon_limit_db(1.0 / 3), -0.495, 0.0015);
    // At the limit the capacity is the rate; 1 bit at high SNR, 0 at low.
    EXPECT_NEAR(lab::binary_input_capacity(lab::noise_sigma(lab::binary_input_shannon_limit_db(0.5), 0.5)), 0.5, 1e-9);
    EXPECT_NEAR(lab::binary_input_capacity(0.05), 1.0, 1e-12);
    EXPECT_LT(lab::binary_input_capacity(30.0), 1e-3);
}

// The hard-decision limits worked out another way: h(p) = 1 - R by
// Newton's method in natural logarithms (from the left, where the concave
// h never overshoots), Q(x) = p by Newton's method on erfc,
// Eb/N0 = x^2 / (2 R).
double independent_bsc_flip(double rate) {
    double p = 1e-3;
    for (int k = 0; k < 100; ++k) {
        const double h = -(p * log(p) + (1 - p) * log(1 - p)) / log(2.0), slope = log((1 - p) / p) / log(2.0);
        p -= (h - (1 - rate)) / slope;
    }
    return p;
}
double independent_hard_limit_db(double rate) {
    const double p = independent_bsc_flip(rate);
    double x = 1;
    for (int k = 0; k < 60; ++k) x += (q_function(x) - p) / (exp(-0.5 * x * x) / sqrt(2 * M_PI));
    return 10 * log10(x * x / (2 * rate));
}

TEST(ShannonLimit, HardDecisionsAndTheBinarySymmetricChannel) {
    // Capacity 1/2 at p = 0.110028 (h(0.11) = 0.49992), 1.7725 dB at R = 1/2.
    EXPECT_NEAR(lab::binary_symmetric_limit_flip(0.5), 0.110028, 1e-6);
    EXPECT_NEAR(independent_bsc_flip(0.5), 0.110028, 1e-6);
    EXPECT_NEAR(lab::hard_decision_shannon_limit_db(0.5), 1.7725, 1e-4);
    for (double rate : {0.5, 1.0 / 3, 0.8, 0.01}) {
        EXPECT_NEAR(lab::binary_symmetric_limit_flip(rate), independent_bsc_flip(rate), 1e-9) << rate;
        EXPECT_NEAR(lab::hard_decision_shannon_limit_db(rate), independent_hard_limit_db(rate), 1e-6) << rate;
        EXPECT_NEAR(lab::binary_symmetric_capacity(lab::binary_symmetric_limit_flip(rate)), rate, 1e-9) << rate;
    }
    // As the rate falls, hard decisions cost pi/2 in energy: the limit
    // tends to 10 log10(ln 2 pi / 2) = 0.37 dB, 1.96 dB above -1.59 dB.
    EXPECT_NEAR(lab::hard_decision_shannon_limit_db(1e-4), 10 * log10(log(2.0) * M_PI / 2), 0.005);
    // Hard decisions never beat soft ones; the limits the lab draws.
    const lab::ShannonLimits limits = lab::shannon_limits(0.5);
    EXPECT_DOUBLE_EQ(limits.soft_db, lab::binary_input_shannon_limit_db(0.5));
    EXPECT_DOUBLE_EQ(limits.hard_db, lab::hard_decision_shannon_limit_db(0.5));
    EXPECT_DOUBLE_EQ(limits.bsc_flip, lab::binary_symmetric_limit_flip(0.5));
    EXPECT_GT(limits.hard_db, limits.soft_db + 1.5);
    EXPECT_EQ(lab::binary_symmetric_capacity(0), 1.0);
    EXPECT_NEAR(lab::binary_symmetric_capacity(0.5), 0.0, 1e-15);
}

// The fraction of the sphere's surface within angle theta of a pole in n
// dimensions, integral_0^theta sin^(n-2), by Simpson's rule.
double cap_fraction(unsigned n, double theta) {
    auto integral = [&](double to) {
        const int intervals = 20000;
        double h = to / intervals, sum = 0;
        for (int k = 0; k <= intervals; ++k)
            sum += (k == 0 || k == intervals ? 1 : k % 2 ? 4 : 2) * pow(sin(k * h), n - 2.0);
        return sum * h / 3;
    };
    return integral(theta) / integral(M_PI);
}

// Shannon's form (1959, his equation for Q(theta)): the probability that
// the point received lies beyond the cone of half-angle theta, as a double
// integral over the angle phi from the codeword's direction and the radius
// s, here in logarithms (the inner integral scaled by its peak).
double shannon_double_integral(unsigned n, double theta, double amplitude) {
    const double log_constant = log(n - 1.0) - 0.5 * n * log(2.0) - 0.5 * log(M_PI) - lgamma(0.5 * (n + 1));
    // log of the inner integral over s at the angle phi, scaled by its peak.
    auto log_inner = [&](double phi) {
        const int s_intervals = 600;
        const double b = sqrt(n) * amplitude * cos(phi);
        const double peak = 0.5 * (b + sqrt(b * b + 4 * (n - 1.0)));
        auto log_integrand = [&](double s) {
            return (n - 1.0) * log(s) - 0.5 * (s * s + n * amplitude * amplitude - 2 * s * b);
        };
        const double from = fmax(1e-9, peak - 15), to = peak + 15, h = (to - from) / s_intervals;
        const double height = log_integrand(peak);
        double sum = 0;
        for (int j = 0; j <= s_intervals; ++j)
            sum += (j == 0 || j == s_intervals ? 1 : j % 2 ? 4 : 2) * exp(log_integrand(from + j * h) - height);
        const double sine = sin(phi);
        return sine > 0 ? log_constant + (n - 2.0) * log(sine) + height + log(sum * h / 3) : -INFINITY;
    };
    // The outer integral over phi by Simpson's rule on two pieces, the
    // first finely: at high SNR the integrand falls within 0.01 of theta.
    double log_total = -INFINITY;
    for (int piece = 0; piece < 2; ++piece) {
        const double from = piece == 0 ? theta : theta + 0.1, to = piece == 0 ? theta + 0.1 : M_PI;
        const int intervals = piece == 0 ? 8000 : 2000;
        const double h = (to - from) / intervals;
        std::vector<double> logs(intervals + 1);
        double top = -INFINITY;
        for (int k = 0; k <= intervals; ++k) top = fmax(top, logs[k] = log_inner(from + k * h));
        double sum = 0;
        for (int k = 0; k <= intervals; ++k) sum += (k == 0 || k == intervals ? 1 : k % 2 ? 4 : 2) * exp(logs[k] - top);
        const double log_piece = top + log(sum * h / 3);
        log_total = log_total == -INFINITY ? log_piece : fmax(log_total, log_piece) + log1p(exp(-fabs(log_total - log_piece)));
    }
    return exp(log_total);
}

TEST(SpherePacking, ShannonsBoundByHisOwnDoubleIntegral) {
    const unsigned n = 16;
    const double theta = lab::sphere_packing_half_angle(n, 256);
    EXPECT_NEAR(cap_fraction(n, theta), 1.0 / 256, 1e-9);
    for (double ebn0_db : {0.0, 3.0, 6.0, 9.0, 12.0, 18.0}) {
        const double amplitude = sqrt(2 * 0.5 * pow(10.0, ebn0_db / 10));  // A^2 = 2 R Eb/N0
        const double expected = shannon_double_integral(n, theta, amplitude);
        EXPECT_NEAR(lab::sphere_packing_bound(n, 256, 0.5, ebn0_db), expected, 1e-5 * expected) << ebn0_db << " dB";
    }
    // With no signal the point's direction is uniform: outside the cone
    // with probability 1 - 1/256.
    EXPECT_NEAR(lab::sphere_packing_bound(n, 256, 0.5, -40), 255.0 / 256, 1e-3);
    // Far in the tail, below 1e-150, it keeps its digits, and falls.
    const double at_19 = lab::sphere_packing_bound(n, 256, 0.5, 19), at_20 = lab::sphere_packing_bound(n, 256, 0.5, 20);
    EXPECT_LT(at_19, 1e-150);
    EXPECT_LT(at_20, at_19 * 1e-10);
    EXPECT_GT(at_20, 0);
}

// P(X > a, Y > b) for correlation rho, by a plain double integral of the
// bivariate density over a square beyond the corner.
double bivariate_by_double_integral(double a, double b, double rho) {
    const double s2 = 1 - rho * rho;
    const int intervals = 1200;
    const double width = 12, ha = width / intervals, hb = width / intervals;
    double sum = 0;
    for (int i = 0; i <= intervals; ++i)
        for (int j = 0; j <= intervals; ++j) {
            const double x = a + i * ha, y = b + j * hb;
            const double weight = (i == 0 || i == intervals ? 1 : i % 2 ? 4 : 2) * (j == 0 || j == intervals ? 1 : j % 2 ? 4 : 2);
            sum += weight * exp(-(x * x - 2 * rho * x * y + y * y) / (2 * s2));
        }
    return sum * ha * hb / 9 / (2 * M_PI * sqrt(s2));
}

TEST(BivariateNormal, ClosedFormAtZeroAndADoubleIntegralElsewhere) {
    for (double rho : {0.1, 0.4, 0.7, 0.95})
        EXPECT_NEAR(exp(lab::log_bivariate_normal_upper(0, 0, rho)), 0.25 + asin(rho) / (2 * M_PI), 1e-8) << rho;
    EXPECT_NEAR(lab::log_bivariate_normal_upper(3, 4, 0), log(q_function(3) * q_function(4)), 1e-12);
    struct Case {
        double a, b, rho;
    };
    for (const Case& c : {Case{1.5, 2.0, 0.45}, Case{3.2, 3.5, 0.2}, Case{6.0, 6.5, 0.6}}) {
        const double expected = bivariate_by_double_integral(c.a, c.b, c.rho);
        EXPECT_NEAR(exp(lab::log_bivariate_normal_upper(c.a, c.b, c.rho)), expected, 1e-6 * expected) << c.a;
    }
    // Far beyond where Q underflows, between its Slepian bounds.
    const double log_far = lab::log_bivariate_normal_upper(40, 41, 0.5);
    EXPECT_GT(log_far, lab::log_normal_upper_tail(40) + lab::log_normal_upper_tail(41));
    EXPECT_LT(log_far, lab::log_normal_upper_tail(41));
}

struct MlBounds : testing::Test {
    static void SetUpTestSuite() { lab::build_code_tables(tables); }
    static lab::CodeTables tables;
};
lab::CodeTables MlBounds::tables;

TEST_F(MlBounds, UnionAndDeCaenBySumsOverEveryCodewordAndPair) {
    const codes::LinearCodeTables program(program_code());
    const lab::LinearCodeBounds bounds(program);
    for (double ebn0_db : {0.0, 3.0, 7.0}) {
        const double sigma = lab::noise_sigma(ebn0_db, 0.5);
        double word = 0, bit = 0, p[256];
        for (unsigned c = 1; c < 256; ++c) {
            const unsigned w = __builtin_popcount(tables.codeword[c]);
            p[c] = q_function(sqrt(w) / sigma);
            word += p[c];
            bit += __builtin_popcount(c) / 8.0 * p[c];
        }
        EXPECT_NEAR(bounds.union_word(ebn0_db), word, 1e-12 * word) << ebn0_db;
        EXPECT_NEAR(bounds.union_bit(ebn0_db), bit, 1e-12 * bit) << ebn0_db;
        // de Caen: sum over c of P(A_c)^2 / sum over c' of P(A_c and A_c'),
        // each pair's probability (a pure function) worked out once.
        std::map<std::tuple<unsigned, unsigned, unsigned>, double> pair_probability;
        double lower = 0;
        for (unsigned c = 1; c < 256; ++c) {
            double pairs = 0;
            const unsigned w = __builtin_popcount(tables.codeword[c]);
            for (unsigned d = 1; d < 256; ++d) {
                const unsigned v = __builtin_popcount(tables.codeword[d]);
                const unsigned overlap = __builtin_popcount(tables.codeword[c] & tables.codeword[d]);
                if (c == d) {
                    pairs += p[c];
                    continue;
                }
                auto key = std::make_tuple(w, v, overlap);
                if (!pair_probability.count(key))
                    pair_probability[key] = exp(lab::log_bivariate_normal_upper(sqrt(w) / sigma, sqrt(v) / sigma,
                                                                                overlap / sqrt(double(w) * v)));
                pairs += pair_probability[key];
            }
            lower += p[c] * p[c] / pairs;
        }
        EXPECT_NEAR(bounds.de_caen_word(ebn0_db), lower, 1e-9 * lower) << ebn0_db;
        EXPECT_LT(lower, word);
    }
    // The two meet where single nearest-neighbour errors dominate.
    EXPECT_NEAR(bounds.de_caen_word(12) / bounds.union_word(12), 1.0, 0.01);
    EXPECT_LT(bounds.de_caen_word(2) / bounds.union_word(2), 0.7);
    // Far in the tail, still positive.
    EXPECT_GT(bounds.de_caen_word(24), 0);
    EXPECT_LT(bounds.de_caen_word(24), 1e-250);
}

}  // namespace
