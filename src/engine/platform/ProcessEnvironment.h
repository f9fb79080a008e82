#pragma once
// The process's environment around the window's start. Two libraries under the window read a
// setting from the environment only, and on a default desktop spend time the game gets nothing
// for:
// - Xlib's input method reads the locale's whole compose table (thousands of lines, a character at
//   a time) to turn key sequences into text. The game reads keys, never text, so an empty table
//   (XCOMPOSEFILE=/dev/null) changes nothing it sees.
// - The desktop bus library, when the session names no bus and has none at its usual place, forks
//   the bus launcher; where no launcher is installed that fork can only fail, and a bus address
//   that fails at once (DBUS_SESSION_BUS_ADDRESS=disabled:) ends the same way without it.
// A setting the player made always wins: only unset names are set. Programs the game starts (the
// browser for a link) get the environment without what was set here.
#include <string>
#include <vector>

namespace hf {

// Sets, for this process, those of the settings above that the environment leaves unset and that
// apply here. Call at the start of a windowed run, before any other thread runs. Returns the names
// it set ("NAME=value").
std::vector<std::string> quietenWindowStart();

// The environment for a program the game starts: this process's, less what quietenWindowStart set.
std::vector<std::string> environmentForChildren();

}  // namespace hf
