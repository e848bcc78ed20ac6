#pragma once
#include <cstdint>

namespace stackel {

constexpr int kClusterCount = 3;        // clusters 0, 3 and 6
constexpr int kCodewordValues = 929;    // code words 0 to 928
constexpr int kModulesPerCodeword = 17;

// Eight widths in octal digits, first bar at the most significant digit.
extern const std::uint32_t kClusterPatterns[kClusterCount][kCodewordValues];

}  // namespace stackel
