#include "shell/turn_tip.h"

namespace orbiton {

void TurnTip::afterSample(const CircleTracker&, Point, const ConfigModel&) {}

void TurnTip::hide() {}

}  // namespace orbiton
