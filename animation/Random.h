#pragma once

#include <cstdint>
#include <random>

namespace velmira {

// A uniform random source in [0, 1). The window owns one, seeded from the clock at
// start-up; tests feed their own values through this interface.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual double next() = 0;
};

class SeededRandom final : public RandomSource {
public:
    explicit SeededRandom(std::uint64_t seed = 0) : engine_(seed) {}
    void seed(std::uint64_t value) { engine_.seed(value); }
    void seedFromClock();
    // 53 random bits scaled by 2^-53: never 1.0, which std::generate_canonical can return.
    double next() override { return double(engine_() >> 11) * 0x1.0p-53; }

private:
    std::mt19937_64 engine_;
};

}  // namespace velmira
