#include "core/motion/Spring.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vireko {

namespace {

// Damping fractions this close to 1 use the critically damped solution: the under-damped one divides by a
// vanishing frequency there.
constexpr double criticalBand = 1e-6;

}  // namespace

Spring::Spring(SpringParameters parameters, double from, double to, double velocity, double start)
    : parameters_(parameters), from_(from), to_(to), velocity_(velocity), start_(start)
{
    const double response = parameters.response;
    omega_ = (response > 0 && std::isfinite(response)) ? 2 * std::numbers::pi / response : 0;
    zeta_ = parameters.dampingFraction > 0 ? parameters.dampingFraction : 0;
}

void Spring::state(double elapsed, double& displacement, double& rate) const
{
    const double delta = from_ - to_;
    const double v = velocity_;
    const double w = omega_;
    const double e = std::max(0.0, elapsed);
    if (w == 0) {
        displacement = 0;
        rate = 0;
        return;
    }
    if (std::abs(zeta_ - 1) < criticalBand) {
        const double b = w * delta + v;
        const double decay = std::exp(-w * e);
        displacement = (delta + b * e) * decay;
        rate = (v - w * b * e) * decay;
    } else if (zeta_ < 1) {
        const double wd = w * std::sqrt(1 - zeta_ * zeta_);
        const double b = (v + zeta_ * w * delta) / wd;
        const double decay = std::exp(-zeta_ * w * e);
        const double c = std::cos(wd * e);
        const double s = std::sin(wd * e);
        displacement = decay * (delta * c + b * s);
        rate = decay * ((b * wd - zeta_ * w * delta) * c - (delta * wd + zeta_ * w * b) * s);
    } else {
        const double root = std::sqrt(zeta_ * zeta_ - 1);
        const double r1 = -w * (zeta_ - root);
        const double r2 = -w * (zeta_ + root);
        const double c2 = (v - r1 * delta) / (r2 - r1);
        const double c1 = delta - c2;
        const double e1 = std::exp(r1 * e);
        const double e2 = std::exp(r2 * e);
        displacement = c1 * e1 + c2 * e2;
        rate = c1 * r1 * e1 + c2 * r2 * e2;
    }
}

double Spring::position(double time) const
{
    double displacement = 0;
    double rate = 0;
    state(time - start_, displacement, rate);
    return to_ + displacement;
}

double Spring::velocity(double time) const
{
    double displacement = 0;
    double rate = 0;
    state(time - start_, displacement, rate);
    return rate;
}

bool Spring::isSettled(double time, double tolerance) const
{
    if (omega_ == 0) return true;
    const double reach = std::max(std::abs(from_ - to_), std::abs(velocity_) / omega_);
    if (reach == 0) return true;
    double displacement = 0;
    double rate = 0;
    state(time - start_, displacement, rate);
    return std::abs(displacement) <= tolerance * reach && std::abs(rate) / omega_ <= tolerance * reach;
}

Spring Spring::retargeted(double target, double now) const
{
    return retargeted(target, now, parameters_);
}

Spring Spring::retargeted(double target, double now, SpringParameters parameters) const
{
    return Spring(parameters, position(now), target, velocity(now), now);
}

}  // namespace vireko
