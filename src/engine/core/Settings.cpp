#include "engine/core/Settings.h"

#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace hf {
namespace {
struct Store {
  std::mutex mutex;
  std::map<std::string, std::string, std::less<>> values;
  std::vector<Settings::Declaration> decls;
};
Store& store() {
  static Store s;
  return s;
}
}  // namespace

bool Settings::loadText(std::string_view text, std::string* error) {
  auto doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    if (error) *error = "settings are not a JSON object";
    return false;
  }
  for (auto& [k, v] : doc.items()) {
    if (v.is_string())
      set(k, v.get<std::string>());
    else if (v.is_boolean())
      set(k, v.get<bool>() ? "true" : "false");
    else if (v.is_number())
      set(k, v.dump());
    else if (error)
      *error = "setting '" + k + "' is not a string, number or boolean";
  }
  return true;
}

bool Settings::loadFile(const std::string& path, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    if (error) *error = "cannot open " + path;
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return loadText(ss.str(), error);
}

bool Settings::applyOverride(std::string_view a) {
  const auto eq = a.find('=');
  if (eq == std::string_view::npos || eq == 0) return false;
  set(std::string(a.substr(0, eq)), std::string(a.substr(eq + 1)));
  return true;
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
  store().values.clear();
}

void Settings::declare(Declaration d) {
  std::lock_guard lock(store().mutex);
  store().decls.push_back(std::move(d));
}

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
  if (t == "true" || t == "1" || t == "yes" || t == "on") return out = true, true;
  if (t == "false" || t == "0" || t == "no" || t == "off") return out = false, true;
  return false;
}
bool parse(const std::string& t, int& out) {
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
  return ec == std::errc() && p == t.data() + t.size();
}
bool parse(const std::string& t, double& out) {
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
  return ec == std::errc() && p == t.data() + t.size();
}
bool parse(const std::string& t, float& out) {
  double d = 0;
  if (!parse(t, d)) return false;
  out = static_cast<float>(d);
  return true;
}
std::string show(const std::string& v) { return v; }
std::string show(bool v) { return v ? "true" : "false"; }
std::string show(int v) { return std::to_string(v); }
std::string show(float v) { return fmt::format("{}", v); }
std::string show(double v) { return fmt::format("{}", v); }
}  // namespace settings_detail

}  // namespace hf
