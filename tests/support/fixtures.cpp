#include "support/fixtures.h"

#include <cmath>

namespace orbiton::testing {

const WorkedExample& workedExample() {
    static const WorkedExample example = {
        {104, 150},
        {
            {{100, 149}, 1, 0},  // up-left: the chain starts, corner 0
            {{70, 140}, 1, 1},
            {{52, 115}, 1, 2},
            {{50, 100}, 1, 3},
            {{51, 96}, 2, 3},    // up-right: corner 1
            {{70, 60}, 2, 4},
            {{96, 50}, 2, 5},
            {{100, 50}, 2, 6},   // right only: no progress
            {{104, 51}, 3, 6},   // down-right: corner 2
            {{130, 60}, 3, 7},
            {{148, 85}, 3, 8},
            {{150, 100}, 3, 9},
            {{149, 104}, 0, 9},  // down-left: three quarters, corner 3, complete
        },
        {{100, 149}, {51, 96}, {104, 51}, {149, 104}},
    };
    return example;
}

std::vector<Point> WorkedExample::samples() const {
    std::vector<Point> out;
    for (const ExampleStep& s : steps) out.push_back(s.sample);
    return out;
}

std::vector<Point> circlePath(Point centre, int radius, bool clockwise, double turns, int perTurn,
                              double startDeg) {
    std::vector<Point> out;
    const int n = static_cast<int>(std::lround(turns * perTurn));
    const double pi = 3.14159265358979323846;
    for (int i = 1; i <= n; ++i) {
        // On the screen y grows downward, so increasing angles run clockwise.
        const double a = (startDeg + (clockwise ? 1 : -1) * 360.0 * i / perTurn) * pi / 180.0;
        out.push_back({centre.x + static_cast<int32_t>(std::lround(radius * std::cos(a))),
                       centre.y + static_cast<int32_t>(std::lround(radius * std::sin(a)))});
    }
    return out;
}

}  // namespace orbiton::testing
