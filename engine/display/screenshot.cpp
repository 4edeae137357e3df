// Placeholder until screenshots land.
#include "engine/display/display.h"

void take_screenshot() {}
int write_screenshot(const char*) { return 0; }
