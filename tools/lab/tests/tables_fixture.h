// What the lab's measuring tests share, built once for each suite: the
// code's tables, the lab's code over them, the exact figures of the hard
// decoders and the bounds of maximum likelihood.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "bounds.h"
#include "code_tables.h"
#include "exact.h"

struct LabTables : testing::Test {
    static void SetUpTestSuite() {
        lab::build_code_tables(tables);
        code.reset(new lab::LabCode(tables));
        lab::enumerate_exact(tables, code->decoders, exact);
        bounds.reset(new lab::MaximumLikelihoodBounds(tables));
    }
    static void TearDownTestSuite() {
        code.reset();
        bounds.reset();
    }
    static inline lab::CodeTables tables;
    static inline std::unique_ptr<lab::LabCode> code;
    static inline lab::ExactTables exact;
    static inline std::unique_ptr<lab::MaximumLikelihoodBounds> bounds;
};
