#include "analysis/SortValues.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

namespace {

constexpr int kDigitBits = 11;
constexpr int kDigits = (64 + kDigitBits - 1) / kDigitBits;
constexpr std::uint64_t kDigitMask = (1u << kDigitBits) - 1;
// Below this a comparison sort is as quick and needs no counts.
constexpr std::size_t kRadixFrom = 1024;

// The bits of a double as an unsigned key in the same order: positive values have the sign bit set,
// negative ones all bits flipped.
std::uint64_t keyOf(double v)
{
    const auto bits = std::bit_cast<std::uint64_t>(v);
    return (bits >> 63) ? ~bits : bits | (std::uint64_t(1) << 63);
}

double valueOf(std::uint64_t key)
{
    return std::bit_cast<double>((key >> 63) ? key & ~(std::uint64_t(1) << 63) : ~key);
}

} // namespace

void sortValues(std::vector<double>& values)
{
    const std::size_t n = values.size();
    if (n < kRadixFrom) {
        std::sort(values.begin(), values.end());
        return;
    }
    // The keys are sorted in the values' own storage (copied in and out, any 64 bits being some
    // double) and one scratch column left uninitialised: at 100,000 rows every megabyte a call first
    // touches shows in its time.
    const auto keyAt = [](const double* column, std::size_t i) {
        std::uint64_t k;
        std::memcpy(&k, column + i, sizeof k);
        return k;
    };
    const auto setKey = [](double* column, std::size_t i, std::uint64_t k) {
        std::memcpy(column + i, &k, sizeof k);
    };

    std::vector<std::array<std::uint32_t, std::size_t(1) << kDigitBits>> counts(kDigits);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t k = keyOf(values[i]);
        setKey(values.data(), i, k);
        for (int d = 0; d < kDigits; ++d)
            ++counts[std::size_t(d)][(k >> (d * kDigitBits)) & kDigitMask];
    }
    const std::unique_ptr<double[]> scratch(new double[n]);
    double* from = values.data();
    double* to = scratch.get();
    for (int d = 0; d < kDigits; ++d) {
        auto& c = counts[std::size_t(d)];
        const int shift = d * kDigitBits;
        if (c[(keyAt(from, 0) >> shift) & kDigitMask] == n)
            continue;
        std::uint32_t at = 0;
        for (std::uint32_t& count : c)
            at += std::exchange(count, at);
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint64_t k = keyAt(from, i);
            setKey(to, c[(k >> shift) & kDigitMask]++, k);
        }
        std::swap(from, to);
    }
    for (std::size_t i = 0; i < n; ++i)
        values[i] = valueOf(keyAt(from, i));
}
