#pragma once
// The platform's 48-bit linear congruential generator (x' = 0x5DEECE66D * x + 0xB
// mod 2^48), with our own state so that a given seed gives the same sequence on
// every host, independent of the C library.
#include <cstdint>
#include <mutex>
#include <optional>

namespace eng {

class Rand48 {
public:
    Rand48() = default;  // the customary unseeded state
    explicit Rand48(long seed) { seed48(seed); }
    // Uses the low 32 bits of seed, as the classic srand48 does.
    void seed48(long seed);
    long nextLong();      // [0, 2^31)
    double nextDouble();  // [0, 1), all 48 bits
    uint64_t state() const { return state_; }

private:
    uint64_t step();
    uint64_t state_ = 0x1234ABCD330EULL;
};

// The shared generator the game uses (safe to call from any thread).
void seedRandom48(long seed);
long lrand48Next();
double drand48Next();

class Clock {
public:
    // Seconds since the epoch, or the fixed value while one is set.
    static double nowSeconds();
    // A headless host fixes the clock for reproducible runs; nullopt restores the wall clock.
    static void setFixedSeconds(std::optional<double> seconds);
};

}  // namespace eng
