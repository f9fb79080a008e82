/*
 * Keeps setting values as text in one process-wide store, beside the list of declarations they are
 * checked against. Input from a file or an override runs through take(), which looks up the
 * declaration, tests the text with the same parse() functions that typed reads use, and only then
 * stores it. set() skips those checks. The store's mutex is held for one access at a time, so
 * callers get copies, and a check and its store are separate steps.
 */
#include "engine/core/Settings.h"

#include "engine/core/Log.h"
#include "engine/core/Spelling.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <limits>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace hf {
namespace {
struct Store {
  // Guards both containers. It is not recursive, so a Settings method that locks must not be
  // called while it is held.
  std::mutex mutex;
  // Holds only keys that were set; a missing key means the declared default. std::less<> lets a
  // string_view be looked up without building a string.
  std::map<std::string, std::string, std::less<>> values;
  std::vector<Settings::Declaration> decls;
};
// Built on first use, because Setting objects declare themselves from their constructors, which
// may run before main in any source file.
Store& store() {
  static Store s;
  return s;
}
}  // namespace

namespace {

std::optional<Settings::Declaration> declarationOf(std::string_view key) {
  // When a key is declared twice, the first declaration decides.
  for (auto& d : Settings::declarations())
    if (d.key == key) return d;
  return std::nullopt;
}

std::string unknownKey(const std::string& key) {
  std::vector<std::string> keys;
  for (auto& d : Settings::declarations()) keys.push_back(d.key);
  // The result is empty when no key is close enough, and the hint is then left out.
  const std::string nearest = nearestName(key, keys);
  if (nearest.empty()) return fmt::format("Unknown setting '{}'", key);
  return fmt::format("Unknown setting '{}' (did you mean '{}'?)", key, nearest);
}

// Whether `text` is a value of the declared kind inside its range.
bool fits(const Settings::Declaration& d, const std::string& text) {
  // Text takes anything; the numeric kinds must parse in full and lie within the range, ends
  // included.
  switch (d.kind) {
    case Settings::Kind::Text: return true;
    case Settings::Kind::Flag: {
      bool b = false;
      return settings_detail::parse(text, b);
    }
    case Settings::Kind::Whole: {
      int i = 0;
      return settings_detail::parse(text, i) && i >= d.range.min && i <= d.range.max;
    }
    case Settings::Kind::Number: {
      double v = 0;
      return settings_detail::parse(text, v) && v >= d.range.min && v <= d.range.max;
    }
  }
  return false;
}

// Stores `text` for `key` when a setting declares it and the value fits; else says why in `problems`.
// `shown` is the value as it was written (JSON keeps its quotes).
bool take(const std::string& key, const std::optional<std::string>& text, const std::string& shown,
          std::vector<std::string>* problems) {
  const auto d = declarationOf(key);
  auto complain = [&](std::string line) {
    if (problems) problems->push_back(std::move(line));
    return false;
  };
  if (!d) return complain(unknownKey(key));
  // A missing text means a JSON list, object or null. The message quotes the value in force: the
  // stored one, or else the default.
  if (!text || !fits(*d, *text)) {
    const std::string kept = Settings::raw(key).value_or(d->defaultText);
    return complain(fmt::format("Setting '{}' = {} is not {}; keeping {}", key, shown, Settings::accepts(*d), kept));
  }
  Settings::set(key, *text);
  return true;
}

}  // namespace

bool Settings::loadText(std::string_view text, std::vector<std::string>* problems) {
  // With exceptions turned off, a syntax error gives a discarded value instead of a throw.
  auto doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    if (problems) problems->push_back("Settings: not a JSON object; every setting keeps its default");
    return false;
  }
  for (auto& [k, v] : doc.items()) {
    // A scalar is read as its text ("0.5" and 0.5 alike); lists, objects and null fit no setting.
    std::optional<std::string> value;
    if (v.is_string())
      value = v.get<std::string>();
    else if (v.is_boolean())
      value = v.get<bool>() ? "true" : "false";
    else if (v.is_number())
      value = v.dump();
    // A number keeps its JSON form: 3.0 becomes "3.0", which a whole-number setting refuses. A
    // refused entry neither stops the loop nor changes the return value.
    take(k, value, v.dump(), problems);
  }
  return true;
}

bool Settings::loadFile(const std::string& path, std::vector<std::string>* problems) {
  std::ifstream in(path);
  if (!in) {
    if (problems) problems->push_back("Settings: cannot open " + path + "; every setting keeps its default");
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  // Collected apart first so that each line can be given the path in front.
  std::vector<std::string> found;
  const bool ok = loadText(ss.str(), &found);
  if (problems)
    for (auto& line : found) problems->push_back(path + ": " + line);
  return ok;
}

bool Settings::applyOverride(std::string_view a, std::vector<std::string>* problems) {
  // Split at the first '=', so a=b=c sets a to b=c, and KEY= gives an empty text.
  const auto eq = a.find('=');
  if (eq == std::string_view::npos || eq == 0) {
    if (problems) problems->push_back(fmt::format("Ignoring the setting '{}': expected KEY=VALUE", a));
    return false;
  }
  const std::string value(a.substr(eq + 1));
  return take(std::string(a.substr(0, eq)), value, "'" + value + "'", problems);
}

std::string Settings::accepts(const Declaration& d) {
  // An infinite bound means no limit on that side and is left out of the wording.
  const bool low = std::isfinite(d.range.min), high = std::isfinite(d.range.max);
  auto bounds = [&]() -> std::string {
    if (low && high) return fmt::format(" from {} to {}", d.range.min, d.range.max);
    if (low) return fmt::format(" of {} or more", d.range.min);
    if (high) return fmt::format(" of {} or less", d.range.max);
    return "";
  };
  switch (d.kind) {
    case Kind::Text: return "a text";
    case Kind::Flag: return "true or false";
    case Kind::Whole: return "a whole number" + bounds();
    case Kind::Number: return "a number" + bounds();
  }
  return "";
}

void Settings::set(const std::string& key, std::string value) {
  std::lock_guard lock(store().mutex);
  store().values[key] = std::move(value);
}

std::optional<std::string> Settings::raw(std::string_view key) {
  std::lock_guard lock(store().mutex);
  auto it = store().values.find(key);
  if (it == store().values.end()) return std::nullopt;
  return it->second;
}

void Settings::clear() {
  std::lock_guard lock(store().mutex);
  // Declarations stay, so settings fall back to their defaults.
  store().values.clear();
}

void Settings::declare(Declaration d) {
  std::lock_guard lock(store().mutex);
  store().decls.push_back(std::move(d));
}

// Returns a copy, so callers can walk it without holding the lock.
std::vector<Settings::Declaration> Settings::declarations() {
  std::lock_guard lock(store().mutex);
  return store().decls;
}

namespace settings_detail {
bool parse(const std::string& t, std::string& out) {
  out = t;
  return true;
}
bool parse(const std::string& t, bool& out) {
  // Case matters: True is refused.
  if (t == "true" || t == "1" || t == "yes" || t == "on") return out = true, true;
  if (t == "false" || t == "0" || t == "no" || t == "off") return out = false, true;
  return false;
}
bool parse(const std::string& t, int& out) {
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
  // The whole text must be used up: 12px and 1.5 stop early and are refused, and a number too
  // large for int sets ec.
  return ec == std::errc() && p == t.data() + t.size();
}
bool parse(const std::string& t, double& out) {
  // NaN and the infinities are no setting's value.
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
  return ec == std::errc() && p == t.data() + t.size() && std::isfinite(out);
}
bool parse(const std::string& t, float& out) {
  double d = 0;
  // Checked as a double first, since converting a value beyond float's range is undefined.
  if (!parse(t, d) || std::abs(d) > std::numeric_limits<float>::max()) return false;
  out = static_cast<float>(d);
  return true;
}
std::string show(const std::string& v) { return v; }
std::string show(bool v) { return v ? "true" : "false"; }
std::string show(int v) { return std::to_string(v); }
// Gives the shortest text that reads back as the same value, so 0.1f shows as 0.1.
std::string show(float v) { return fmt::format("{}", v); }
std::string show(double v) { return fmt::format("{}", v); }
}  // namespace settings_detail

}  // namespace hf
