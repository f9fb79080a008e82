#pragma once
// An automation script: one command a line, '#' starts a comment. A word with spaces goes in double
// quotes; the texts of expect-text, expect-pref and expect-log are the rest of the line.
//
//   wait S | wait-real S              game seconds | real seconds
//   click PATH                        press and release the button at PATH (visible, interactable)
//   press PATH | release PATH         hold a pointer down on the widget at PATH | let go of it
//   drag PATH DX DY                   press, move by DX DY (1920x1080 reference pixels, +y down), release
//   key NAME down|up                  a key by name ("space", "w", "left shift"); an unknown name does not parse
//   slider PATH VALUE                 set the slider's value
//   expect-active PATH | expect-inactive PATH
//   expect-text PATH TEXT | expect-pref KEY VALUE | expect-log TEXT
//   screenshot FILE | dump-tree | quit   (a screenshot fails in a headless run: nothing is drawn)
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct ScriptCommand {
  int line = 0;                   // 1-based line of the script file
  std::string verb;
  std::vector<std::string> args;  // checked for count and form by parse()
  std::string text;               // the command as written, for messages
};

struct Script {
  std::string name;  // the file name, for messages
  std::vector<ScriptCommand> commands;

  // Fails on the first line that is not a valid command; `error` names the line.
  static std::optional<Script> parse(std::string_view source, std::string name, std::string* error);
  static std::optional<Script> load(const std::string& path, std::string* error);
};

// The value of a number argument that parse() accepted (seconds, pixels, a slider value).
double numberValue(const std::string& word);

}  // namespace app
