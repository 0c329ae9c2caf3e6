// Timing curves as cubic Béziers from (0, 0) to (1, 1): the share of the change made at a share of the time.
#pragma once

namespace vireko {

class TimingCurve {
public:
    constexpr TimingCurve(double x1, double y1, double x2, double y2) : x1_(x1), y1_(y1), x2_(x2), y2_(y2) {}

    static constexpr TimingCurve linear() { return {0, 0, 1, 1}; }
    static constexpr TimingCurve easeIn() { return {0.42, 0, 1, 1}; }
    static constexpr TimingCurve easeOut() { return {0, 0, 0.58, 1}; }
    static constexpr TimingCurve easeInOut() { return {0.42, 0, 0.58, 1}; }

    // The curve's value at a share of the time, which is limited to 0 … 1.
    double value(double time) const;
    // The slope d value / d time at a share of the time: 1 for a linear curve.
    double slope(double time) const;

    double x1() const { return x1_; }
    double y1() const { return y1_; }
    double x2() const { return x2_; }
    double y2() const { return y2_; }
    bool operator==(const TimingCurve&) const = default;

private:
    // The curve's parameter at which its x coordinate reaches x.
    double parameterFor(double x) const;

    double x1_, y1_, x2_, y2_;
};

}  // namespace vireko
