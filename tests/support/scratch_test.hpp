#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "support/scratch_directory.hpp"

namespace ondalink::test_support {

// A test with a fresh scratch directory of its own, made before the rest of its
// set-up; a fixture that sets up more calls this first and stops on its failure:
//   ScratchTest::SetUp();
//   if (HasFatalFailure()) return;
class ScratchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto scratch = ScratchDirectory::create();
    ASSERT_TRUE(scratch) << scratch.error().message;
    scratch_.emplace(std::move(*scratch));
  }

  std::optional<ScratchDirectory> scratch_;
};

}  // namespace ondalink::test_support
