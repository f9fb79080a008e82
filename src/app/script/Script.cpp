/*
 * Turns the text of an automation script into a list of checked commands. load vets the path and
 * size of a file and hands its text to parse, which splits each line into a verb and arguments by
 * the verb's entry in a table of forms, then checks the values. The first bad line ends the parse,
 * so a script is accepted whole or not at all. Code that runs the commands can therefore index
 * their arguments and convert their numbers without checking again.
 */
#include "app/script/Script.h"

#include "engine/core/Spelling.h"
#include "engine/ui/Input.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <cmath>
#include <fmt/format.h>
#include <fstream>
#include <limits>
#include <sstream>

namespace app {
namespace {

// A script file larger than this is not a script (1 MiB).
constexpr std::size_t kMaxScriptBytes = 1 << 20;

// Dropping '\r' lets files with Windows line ends parse like the others.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The next word of `rest`, quoted or not; false at the end of the line or on an open quote.
bool nextWord(std::string_view& rest, std::string& word, std::string& error) {
  rest = trim(rest);
  if (rest.empty()) return false;
  if (rest.front() == '"') {
    auto end = rest.find('"', 1);
    // False has two meanings, told apart by `error`: filled here for an open quote, left as it was
    // at the end of the line. parse relies on this to choose its message.
    if (end == std::string_view::npos) {
      error = "a quote is not closed";
      return false;
    }
    word = std::string(rest.substr(1, end - 1));
    rest.remove_prefix(end + 1);
    return true;
  }
  // A quote inside an unquoted word is an ordinary character; only one at the start of a word
  // opens a quotation.
  auto end = rest.find_first_of(" \t");
  word = std::string(rest.substr(0, end));
  rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
  return true;
}

// The rest of the line as one text; surrounding quotes are taken off.
std::string restText(std::string_view rest) {
  rest = trim(rest);
  // Both ends must be quotes, and the length check keeps a lone quote from counting as both.
  // Quotes further in stay as they are, as there is no escape for them.
  if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"') rest = rest.substr(1, rest.size() - 2);
  return std::string(rest);
}

std::optional<double> toNumber(const std::string& s) {
  double v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole word must be consumed, so "5s" is refused. from_chars also reads "inf" and "nan",
  // which the last test turns away.
  if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

bool isNumber(const std::string& s) { return toNumber(s).has_value(); }

// Pixels and slider values are floats: a number beyond their range is not one.
bool isFloatNumber(const std::string& s) {
  // For example 1e39 is a valid double but lies above the largest float, about 3.4e38, so the
  // later cast to float would be undefined.
  auto v = toNumber(s);
  return v && std::abs(*v) <= std::numeric_limits<float>::max();
}

struct Form {
  const char* verb;
  int words;       // words after the verb
  bool restIsText; // one more argument: the rest of the line
  const char* usage;
};

// ScriptRunner::execute has a branch for each of these verbs. A verb added here alone would parse
// and then fail when it is run.
const Form kForms[] = {
    {"wait", 1, false, "wait SECONDS"},
    {"wait-real", 1, false, "wait-real SECONDS"},
    {"click", 1, false, "click PATH"},
    {"press", 1, false, "press PATH"},
    {"release", 1, false, "release PATH"},
    {"drag", 3, false, "drag PATH DX DY"},
    {"key", 2, false, "key NAME down|up"},
    {"slider", 2, false, "slider PATH VALUE"},
    {"expect-active", 1, false, "expect-active PATH"},
    {"expect-inactive", 1, false, "expect-inactive PATH"},
    {"expect-text", 1, true, "expect-text PATH TEXT"},
    {"expect-pref", 1, true, "expect-pref KEY VALUE"},
    {"expect-log", 0, true, "expect-log TEXT"},
    {"screenshot", 1, false, "screenshot FILE"},
    {"dump-tree", 0, false, "dump-tree"},
    {"quit", 0, false, "quit"},
};

// Why the arguments do not fit the command, or empty.
std::string checkArgs(const ScriptCommand& c) {
  auto number = [&](std::size_t i) { return i < c.args.size() && isNumber(c.args[i]); };
  auto floatNumber = [&](std::size_t i) { return i < c.args.size() && isFloatNumber(c.args[i]); };
  if (c.verb == "wait" || c.verb == "wait-real") {
    if (!number(0) || numberValue(c.args[0]) < 0) return "SECONDS must be a number of seconds, 0 or more";
  } else if (c.verb == "drag") {
    if (!floatNumber(1) || !floatNumber(2)) return "DX and DY must be numbers";
  } else if (c.verb == "slider") {
    if (!floatNumber(1)) return "VALUE must be a number";
  } else if (c.verb == "key") {
    // Checked while parsing, so a misspelt key is reported before the run starts rather than
    // halfway through it.
    if (!hf::Input::isKeyName(c.args[0])) {
      const std::string nearest = hf::nearestName(c.args[0], hf::Input::keyNames());
      return nearest.empty() ? fmt::format("unknown key '{}'", c.args[0])
                             : fmt::format("unknown key '{}' (did you mean '{}'?)", c.args[0], nearest);
    }
    if (c.args[1] != "down" && c.args[1] != "up") return "the key's state must be down or up";
  } else if (c.verb == "expect-log" && c.args[0].empty()) {
    // Only expect-log refuses an empty text; expect-text and expect-pref may compare with one.
    return "TEXT must not be empty";
  }
  return {};
}

}  // namespace

// The fallback of 0 is not reached for arguments that checkArgs accepted, so a 0 from a parsed
// script is a real 0.
double numberValue(const std::string& word) { return toNumber(word).value_or(0.0); }

std::optional<Script> Script::parse(std::string_view source, std::string name, std::string* error) {
  Script script;
  script.name = std::move(name);
  // Uses script.name because `name` has already been moved from.
  auto fail = [&](int line, const std::string& why) {
    if (error) *error = fmt::format("{}:{}: {}", script.name, line, why);
    return std::nullopt;
  };
  int lineNo = 0;
  std::size_t pos = 0;
  // With `<=`, a source that ends in a newline gets one more pass over an empty line, which is
  // skipped; `pos` then lies past the end and the loop stops. An empty source takes the same way
  // out and gives a script with no commands.
  while (pos <= source.size()) {
    auto end = source.find('\n', pos);
    if (end == std::string_view::npos) end = source.size();
    std::string_view line = trim(source.substr(pos, end - pos));
    pos = end + 1;
    ++lineNo;
    if (line.empty() || line.front() == '#') continue;

    ScriptCommand c;
    c.line = lineNo;
    c.text = std::string(line);
    std::string wordError;
    std::string_view rest = line;
    nextWord(rest, c.verb, wordError);
    const Form* form = nullptr;
    for (const auto& f : kForms)
      if (c.verb == f.verb) form = &f;
    if (!form) return fail(lineNo, fmt::format("unknown command '{}'", c.verb));
    for (int i = 0; i < form->words; ++i) {
      std::string w;
      if (!nextWord(rest, w, wordError))
        return fail(lineNo, wordError.empty() ? fmt::format("expected {}", form->usage) : wordError);
      c.args.push_back(std::move(w));
    }
    // The text is pushed even when nothing is left on the line, so these verbs have one argument
    // more than `words`: expect-text always gets two, the second possibly empty.
    if (form->restIsText) {
      c.args.push_back(restText(rest));
    } else if (!trim(rest).empty()) {
      return fail(lineNo, fmt::format("expected {}, found more after it", form->usage));
    }
    if (auto why = checkArgs(c); !why.empty()) return fail(lineNo, why);
    script.commands.push_back(std::move(c));
    if (end == source.size()) break;
  }
  return script;
}

std::optional<Script> Script::load(const std::string& path, std::string* error) {
  auto refuse = [&](const std::string& why) -> std::optional<Script> {
    if (error) *error = fmt::format("Cannot run the script {}: {}", path, why);
    return std::nullopt;
  };
  // Only a file is a script: a folder would read as nothing, and a pipe or device could block the start.
  std::error_code ec;
  // status follows symbolic links, so a link to a regular file is accepted.
  const auto status = std::filesystem::status(path, ec);
  if (ec) return refuse(ec.message());
  if (status.type() == std::filesystem::file_type::directory) return refuse("it is a folder, not a file");
  if (status.type() != std::filesystem::file_type::regular) return refuse("it is not a regular file");
  std::ifstream in(path, std::ios::binary);
  if (!in) return refuse(std::strerror(errno));
  std::string text;
  // One byte above the limit is asked for so that an oversized file shows itself: 1048576 bytes
  // pass, while a larger file fills all 1048577 and is refused below. The rest of it is never
  // read.
  text.resize(kMaxScriptBytes + 1);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file shorter than the buffer sets the end-of-file and fail bits on a normal read, so only
  // bad() means an error here.
  if (in.bad()) return refuse("it cannot be read");
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kMaxScriptBytes) return refuse(fmt::format("it is larger than {} bytes", kMaxScriptBytes));
  // When parse fails, its own message with the line number stays in `error`, and the empty result
  // is passed on.
  auto script = parse(text, path, error);
  // A script without a command would pass having checked nothing.
  if (script && script->commands.empty()) return refuse(text.empty() ? "it is empty" : "it has no commands");
  return script;
}

}  // namespace app
