#pragma once
// The automated driver's runs: one level (its phases, outcome and the countdown's time left) or
// every level one after another in one process, as a table.
#include "app/App.h"
#include "autoplay/Driver.h"

#include <string>

namespace app {

// The level file of mode `mode`, number `number`, read as the driver reads its route hint.
levels::LevelLayout autoplayLayout(const std::string& contentDir, const std::string& mode, int number);

// The driver for the level just booted in `world`; headless it prints a line for each phase.
autoplay::Driver& startDriver(hf::World& world, const AppOptions& options, const std::string& contentDir);

// The driver's last line: the outcome (and what ended a level not completed: its cause and game
// time, where the tractor and the load stood) and the time left. Returns the exit code (0: completed).
int reportDriver(const autoplay::Driver& driver, const hf::World& world);

// Plays every level of every mode headless and prints the table; non-zero when any is not completed.
int runAutoplayAll(const AppOptions& options);

}  // namespace app
