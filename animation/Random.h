#pragma once

#include <array>
#include <cstdint>

namespace velmira {

// A uniform random source in [0, 1). The window owns one, seeded from the clock at
// start-up; tests feed their own values through this interface.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual double next() = 0;
};

// xoshiro256** seeded through splitmix64: a small, fast generator of good quality. A
// scatter's first frame takes 540 values, and this engine gives them at a fraction of the
// cost of a Mersenne twister.
class SeededRandom final : public RandomSource {
public:
    explicit SeededRandom(std::uint64_t seed = 0) { this->seed(seed); }
    void seed(std::uint64_t value) {
        for (std::uint64_t& word : state_) {
            value += 0x9E3779B97F4A7C15ull;
            std::uint64_t z = value;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            word = z ^ (z >> 31);
        }
    }
    void seedFromClock();
    // 53 random bits scaled by 2^-53: never 1.0, which std::generate_canonical can return.
    double next() override { return double(nextBits() >> 11) * 0x1.0p-53; }

private:
    static std::uint64_t rotate(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::uint64_t nextBits() {
        const std::uint64_t result = rotate(state_[1] * 5, 7) * 9;
        const std::uint64_t t = state_[1] << 17;
        state_[2] ^= state_[0];
        state_[3] ^= state_[1];
        state_[1] ^= state_[2];
        state_[0] ^= state_[3];
        state_[2] ^= t;
        state_[3] = rotate(state_[3], 45);
        return result;
    }

    std::array<std::uint64_t, 4> state_{};
};

}  // namespace velmira
