// The graphics driver a renderer loads (Mesa's *_dri.so), seen from the SDL host.
#pragma once

namespace platform {

// SDL host, after creating a renderer: in a sanitizer build the driver stays loaded until the
// process ends, so that the leak check at exit can name it and the suppressions match what it
// keeps for good; the driver would otherwise be unloaded with the renderer and its allocations
// reported as from an unknown module. Does nothing in other builds.
void keep_graphics_driver_loaded();

}  // namespace platform
