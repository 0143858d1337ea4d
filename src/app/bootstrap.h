#pragma once

namespace velmora {

// The process entry: builds the application, runs the start-up sequence and the event loop.
int runApplication(int argc, char **argv);

} // namespace velmora
