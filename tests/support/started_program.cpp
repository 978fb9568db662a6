// Built without RTTI, as App is (tests/CMakeLists.txt): ObservedApp's
// virtual table lives here, and with RTTI it would name App's type
// information, which the product does not have.
#include "support/started_program.h"

namespace orbiton::testing {

namespace {

// The point in the middle of the Setup button's picture.
constexpr int kSetupX = 47;
constexpr int kSetupY = 68;

intptr_t clientPoint(int x, int y) { return static_cast<intptr_t>((static_cast<uint32_t>(y) << 16) | static_cast<uint32_t>(x)); }

}  // namespace

void ObservedApp::onGesture(const GestureEvent& event) {
    if (gestureHook) gestureHook(event);
    else App::onGesture(event);
}

StartedProgram::StartedProgram(const Seeder& seed, const Start& start) {
    if (seed) seed(host);
    if (start.justBefore) start.justBefore(*this);
    started = startUp(app, kProgramInstance, start.previousInstance, start.showCommand);
    startLog = host.take();
    host.registryWriteLog.clear();
}

intptr_t StartedProgram::send(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    return panelProc(static_cast<App*>(&app), panel(), msg, wParam, lParam);
}

intptr_t StartedProgram::tick() { return send(WM_TIMER_, kTickTimerId, 0); }

void StartedProgram::clickSetup() {
    send(WM_LBUTTONDOWN_, 1, clientPoint(kSetupX, kSetupY));
    send(WM_LBUTTONUP_, 0, clientPoint(kSetupX, kSetupY));
}

void StartedProgram::minimise() { host.window(panel()).iconic = true; }

std::vector<std::string> StartedProgram::registry() const { return host.registryDump("Software\\ORBITON"); }

void installed(FakeHost& host) { host.setRegistryText("Software\\ORBITON\\ORBITON", "iniset", "1"); }

}  // namespace orbiton::testing
