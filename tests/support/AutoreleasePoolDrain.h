#pragma once
// Drains the auto-release pool when the test program ends, as the director
// does after every frame, so that objects handed out auto-released are freed.
// Including this header in any source of a test program registers it once.

#include <gtest/gtest.h>

#include "engine/Ref.h"

namespace testsupport {

class AutoreleasePoolDrain : public ::testing::Environment {
public:
    void TearDown() override { engine::AutoreleasePool::getInstance().drain(); }
};

inline ::testing::Environment* const autoreleasePoolDrain =
    ::testing::AddGlobalTestEnvironment(new AutoreleasePoolDrain);

} // namespace testsupport
