// What the lab's measuring tests share, built once for each suite: the
// code's tables, the lab's code over them, the exact figures of the hard
// decoders and the bounds of maximum likelihood; and the limits of a
// count of misses over seeds.
#pragma once

#include <gtest/gtest.h>
#include <math.h>

#include <memory>

#include "bounds.h"
#include "code_tables.h"
#include "exact.h"
#include "linear_code.h"
#include "simulate.h"

// The program's code as --code program gives it.
inline codes::LinearCode program_code() {
    codes::LinearCode code;
    codes::named_code("program", code);
    return code;
}

struct LabTables : testing::Test {
    static void SetUpTestSuite() {
        code.reset(new lab::LabCode(program_code()));
        tables = code->tables;
        lab::enumerate_exact(*code, code->decoders, exact);
        bounds.reset(new lab::LinearCodeBounds(code->linear));
    }
    static void TearDownTestSuite() {
        code.reset();
        bounds.reset();
    }
    static inline lab::CodeTables tables;
    static inline std::unique_ptr<lab::LabCode> code;
    static inline lab::ExactTables exact;
    static inline std::unique_ptr<lab::LinearCodeBounds> bounds;
};

// P(X = k) for X binomial(n, q).
inline double binomial_probability(unsigned n, double q, unsigned k) {
    return exp(lgamma(n + 1.0) - lgamma(k + 1.0) - lgamma(n - k + 1.0) + k * log(q) + (n - k) * log1p(-q));
}
// The least L with P(X >= L) below `tail` for X binomial(n, q).
inline unsigned binomial_upper_limit(unsigned n, double q, double tail) {
    double above = 1.0;  // P(X >= L)
    for (unsigned L = 0; L <= n; ++L) {
        if (above < tail) return L;
        above -= binomial_probability(n, q, L);
    }
    return n + 1;
}
// The largest L with P(X <= L) below `tail` (-1: none).
inline int binomial_lower_limit(unsigned n, double q, double tail) {
    double at_most = 0;  // P(X <= L)
    for (unsigned L = 0; L <= n; ++L) {
        at_most += binomial_probability(n, q, L);
        if (at_most >= tail) return static_cast<int>(L) - 1;
    }
    return static_cast<int>(n);
}
