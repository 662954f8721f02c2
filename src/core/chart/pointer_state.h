// The pointer over a chart as a small state machine: at rest, pressed, panning, or drawing a
// selection box. It turns button and motion events into what the chart should do (restart the
// hover wait, pan by a step, show the box, select a box, a click) and knows nothing of ranges.
#pragma once

#include <optional>

#include "chart/painter.h"

namespace hyx::chart {

struct Box2 {
    PointD from, to;
};

class PointerState {
public:
    enum class Mode { Pan, Box };
    enum class State { Rest, Pressed, Panning, Boxing };

    // What a motion asks for.
    struct Motion {
        enum Kind { Hover, Pan, BoxChanged, None } kind = None;
        PointD from, to;  // the pan step, or the box
    };
    // What a release asks for: a click where the button went down and up, or a box.
    struct Release {
        bool click = false;
        std::optional<Box2> box;
        PointD at;
    };

    // Moves of less than this many pixels between press and release are a click.
    static constexpr double kClickSlop = 3;

    void setMode(Mode m) { mode_ = m; }
    Mode mode() const { return mode_; }
    State state() const { return state_; }

    void press(PointD at);
    Motion motion(PointD at, bool leftDown);
    Release release(PointD at);
    // The capture was lost or the pointer left while not dragging: back to rest.
    void cancel();
    // The box being drawn, in pixels.
    std::optional<Box2> rubberBand() const;

private:
    Mode mode_ = Mode::Pan;
    State state_ = State::Rest;
    PointD pressedAt_, last_;
};

}  // namespace hyx::chart
