/*
 * Compares the engine's 48-bit random generator with the C library's, draw by draw, and checks
 * that the clock can be frozen and released.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include "engine/platform/Random.h"

using namespace eng;

namespace {

TEST(Random48, MatchesThePosixGeneratorForTheSameSeed) {
    // For the last seed only 0x3456789A counts.
    for (long seed : {0L, 1L, 42L, -1L, 1367400000L, 0x123456789AL /* only the low 32 bits count */}) {
        SCOPED_TRACE(seed);
        ::srand48(seed);
        seedRandom48(seed);
        for (int i = 0; i < 1000; ++i) {
            // Two integer draws, then one double. Both kinds advance the same state, so an error
            // in either shows up in the draws after it.
            if (i % 3 == 2) {
                ASSERT_EQ(drand48Next(), ::drand48()) << "draw " << i;
            } else {
                ASSERT_EQ(lrand48Next(), ::lrand48()) << "draw " << i;
            }
        }
    }
}

TEST(Random48, RangesAndIndependentInstances) {
    Rand48 a(7), b(7);
    for (int i = 0; i < 10000; ++i) {
        long l = a.nextLong();
        ASSERT_GE(l, 0);
        ASSERT_LT(l, 1L << 31);
        double d = a.nextDouble();
        ASSERT_GE(d, 0.0);
        ASSERT_LT(d, 1.0);
    }
    // By now a has made 20000 draws, yet b must still give the first number of a fresh generator
    // with seed 7.
    EXPECT_EQ(b.nextLong(), Rand48(7).nextLong()) << "instances share no state";
}

TEST(Clock, CanBeFixedForHeadlessRuns) {
    double wall = Clock::nowSeconds();
    EXPECT_GT(wall, 1.5e9);  // after 2017
    Clock::setFixedSeconds(1234.5);
    EXPECT_EQ(Clock::nowSeconds(), 1234.5);
    // Without a value the real clock is back, so the time is again at or after the first reading.
    Clock::setFixedSeconds(std::nullopt);
    EXPECT_GE(Clock::nowSeconds(), wall);
}

}  // namespace
