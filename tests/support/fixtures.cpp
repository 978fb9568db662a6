#include "support/fixtures.h"

#include <cmath>

namespace orbiton::testing {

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
