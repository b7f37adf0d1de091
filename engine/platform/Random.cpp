/*
 * Implements the 48-bit generator, one shared instance of it behind a mutex, and a clock that can
 * be pinned to a fixed time. Generator and clock have separate locks, so neither waits for the
 * other.
 */
#include "engine/platform/Random.h"

#include <chrono>

namespace eng {
namespace {
constexpr uint64_t kMultiplier = 0x5DEECE66DULL;
constexpr uint64_t kIncrement = 0xB;
constexpr uint64_t kMask = (1ULL << 48) - 1;

std::mutex gRandomMutex;
Rand48 gRandom;

std::mutex gClockMutex;
std::optional<double> gFixedSeconds;
}  // namespace

void Rand48::seed48(long seed) {
    // The low 32 bits of the seed become the upper part of the state: seed 1 gives 0x1330E.
    state_ = ((static_cast<uint64_t>(seed) & 0xFFFFFFFFULL) << 16) | 0x330E;
}

uint64_t Rand48::step() {
    state_ = (kMultiplier * state_ + kIncrement) & kMask;
    return state_;
}

long Rand48::nextLong() {
    // Dropping 17 of 48 bits leaves the top 31. After seed 1 the first result is 89400484.
    return static_cast<long>(step() >> 17);
}

double Rand48::nextDouble() {
    // Exact: a 48-bit integer fits a double's mantissa.
    return static_cast<double>(step()) / static_cast<double>(1ULL << 48);
}

void seedRandom48(long seed) {
    std::lock_guard<std::mutex> lock(gRandomMutex);
    gRandom.seed48(seed);
}

long lrand48Next() {
    std::lock_guard<std::mutex> lock(gRandomMutex);
    return gRandom.nextLong();
}

double drand48Next() {
    std::lock_guard<std::mutex> lock(gRandomMutex);
    return gRandom.nextDouble();
}

double Clock::nowSeconds() {
    {
        std::lock_guard<std::mutex> lock(gClockMutex);
        if (gFixedSeconds) return *gFixedSeconds;
    }
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

void Clock::setFixedSeconds(std::optional<double> seconds) {
    std::lock_guard<std::mutex> lock(gClockMutex);
    gFixedSeconds = seconds;
}

}  // namespace eng
