#include "core/display/StyleChange.h"

namespace vireko {

StyleChange::Action StyleChange::request(const DisplayStyleChoice& choice, bool showsAtRest, bool animate)
{
    target_ = choice;
    if (!animate) {
        if (choice == applied_ && !isLeaving_) return Action::none();
        applied_ = choice;
        isLeaving_ = false;
        return Action::apply(choice, false, ++generation_);
    }
    if (isLeaving_) {
        // Back to the style still showing: it rises again at once. Otherwise the running leave ends with
        // the new target.
        if (!(choice == applied_)) return Action::none();
        isLeaving_ = false;
        return Action::apply(choice, true, ++generation_);
    }
    if (choice == applied_) return Action::none();
    if (showsAtRest) {
        isLeaving_ = true;
        return Action::leave(++generation_);
    }
    applied_ = choice;
    return Action::apply(choice, true, ++generation_);
}

StyleChange::Action StyleChange::leaveEnded(std::int64_t generation)
{
    if (!isLeaving_ || generation != generation_) return Action::none();
    applied_ = target_;
    isLeaving_ = false;
    generation_ = generation + 1;
    return Action::apply(target_, true, generation_);
}

StyleChange::Action StyleChange::settle()
{
    if (!isLeaving_) return Action::none();
    applied_ = target_;
    isLeaving_ = false;
    return Action::apply(target_, false, ++generation_);
}

}  // namespace vireko
