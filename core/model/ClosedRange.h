// An inclusive range of values, for allowed settings and animation windows.
#pragma once

namespace vireko {

template <typename T>
struct ClosedRange {
    T lower;
    T upper;
    constexpr bool contains(T value) const { return value >= lower && value <= upper; }
    bool operator==(const ClosedRange&) const = default;
};

}  // namespace vireko
