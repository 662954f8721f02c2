#include "chart/pointer_state.h"

#include <cmath>

namespace hyx::chart {

void PointerState::press(PointD at) {
    state_ = State::Pressed;
    pressedAt_ = last_ = at;
}

PointerState::Motion PointerState::motion(PointD at, bool leftDown) {
    if (!leftDown || state_ == State::Rest) {
        state_ = State::Rest;
        return {Motion::Hover, at, at};
    }
    if (state_ == State::Pressed) state_ = mode_ == Mode::Box ? State::Boxing : State::Panning;
    if (state_ == State::Boxing) {
        last_ = at;
        return {Motion::BoxChanged, pressedAt_, at};
    }
    const PointD from = last_;
    last_ = at;
    return {Motion::Pan, from, at};
}

PointerState::Release PointerState::release(PointD at) {
    Release r;
    r.at = at;
    const bool moved = std::hypot(at.x - pressedAt_.x, at.y - pressedAt_.y) >= kClickSlop;
    if (state_ == State::Boxing && moved) r.box = Box2{pressedAt_, at};
    r.click = state_ != State::Rest && !moved;
    state_ = State::Rest;
    return r;
}

void PointerState::cancel() {
    state_ = State::Rest;
}

std::optional<Box2> PointerState::rubberBand() const {
    if (state_ != State::Boxing) return std::nullopt;
    return Box2{pressedAt_, last_};
}

}  // namespace hyx::chart
