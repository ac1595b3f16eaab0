#pragma once
// Seeded random edits of text files for fuzz tests of the readers: bit flips,
// inserted and deleted bytes, splices from other files, deep nesting, numbers
// out of every range, NaN-like words, swapped tokens and truncation. The same
// seed gives the same edits.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace testsupport {

class Mutator {
public:
    explicit Mutator(uint64_t seed) : rng_(seed) {}

    // A copy of `input` with a few edits (at least one). `others` are texts
    // that splices may take pieces from; it may be empty.
    std::string mutate(const std::string& input, const std::vector<std::string>& others = {});

    // One edit of each kind, by number (0 .. kinds()-1), for tests of the mutator.
    void edit(std::string& text, int kind, const std::vector<std::string>& others = {});
    static int kinds();

    // A value in [0, n).
    size_t below(size_t n) { return n ? std::uniform_int_distribution<size_t>(0, n - 1)(rng_) : 0; }
    std::mt19937_64& rng() { return rng_; }

private:
    std::mt19937_64 rng_;
};

}  // namespace testsupport
