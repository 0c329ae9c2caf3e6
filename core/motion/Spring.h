// A damped spring toward a target, given by its response (the period of the undamped oscillation, in seconds)
// and its damping fraction (1 critically damped, below 1 under-damped, above 1 over-damped).
#pragma once

namespace vireko {

struct SpringParameters {
    double response = 0.5;
    double dampingFraction = 1.0;
    bool operator==(const SpringParameters&) const = default;
};

class Spring {
public:
    // Starts at `from` moving with `velocity` (units per second) at time `start` (seconds) toward `to`.
    // A response that is not positive and finite makes the spring stand at its target at once; a damping
    // fraction below 0 or not a number counts as 0.
    Spring(SpringParameters parameters, double from, double to, double velocity = 0, double start = 0);

    double position(double time) const;
    double velocity(double time) const;
    // Within `tolerance` of the distance the spring had to cover (or of the way its start velocity would
    // carry it in one radian of the cycle), in both position and velocity.
    bool isSettled(double time, double tolerance = 1e-3) const;
    // The same spring heading for a new target from where it is at `now`, keeping position and velocity.
    Spring retargeted(double target, double now) const;
    // As retargeted, with new parameters.
    Spring retargeted(double target, double now, SpringParameters parameters) const;

    SpringParameters parameters() const { return parameters_; }
    double from() const { return from_; }
    double target() const { return to_; }
    double startVelocity() const { return velocity_; }
    double start() const { return start_; }
    // 2π / response: the angular frequency of the undamped spring.
    double omega() const { return omega_; }

private:
    // Displacement from the target and its rate at `elapsed` seconds after the start.
    void state(double elapsed, double& displacement, double& rate) const;

    SpringParameters parameters_;
    double from_;
    double to_;
    double velocity_;
    double start_;
    double omega_;
    double zeta_;
};

}  // namespace vireko
