#include "tests/support/AiSignature.h"

#include <gtest/gtest.h>

using namespace orv::testing;

// The decisions of the signature game, as the benchmark prints them. A change here means the
// computer now plays differently: if that is meant, pin the new number and quote it in the
// commit message.
TEST(BenchSignature, HighStrengthDecisionsOfTheFixedGame) {
    EXPECT_EQ(SignatureGame().Positions.size(), 84u);
    EXPECT_EQ(EngineSignature(), 737384959u);
}
