#pragma once
// Game settings: values authored for the shipped game (store links, ad unit ids, the feed host)
// that live in content/settings.json, overridable with --set KEY=VALUE.
//
// Each setting is declared once, next to the code that reads it:
//   inline const hf::Setting<std::string> kPromoHost{"promo.host", "https://...", "Promotion server"};
//   const hf::Setting<double> kFillRate{"ads.fill_rate", 1.0, "Share of loads that fill", {0, 1}};
// and read with kPromoHost.get(). The declaration is what the file and --set are checked against.
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace hf {

// The values a number setting accepts, both ends included.
struct Range {
  double min = -std::numeric_limits<double>::infinity();
  double max = std::numeric_limits<double>::infinity();
};

class Settings {
 public:
  // What a setting holds, as its declaration says.
  enum class Kind { Text, Flag, Whole, Number };
  struct Declaration {
    std::string key;
    std::string defaultText;
    std::string meaning;
    Kind kind = Kind::Text;
    Range range;
  };

  // Outside input (content/settings.json, --set) goes through these. An entry that no setting
  // declares, or whose value is not of its setting's type and range, is left out and described in
  // one line in `problems` (the setting keeps what it had); the rest is taken.
  //
  // Reads a flat JSON object of "key": value (strings, numbers, booleans); false when the text is not
  // a JSON object (or the file cannot be read), which is one line in `problems` too.
  static bool loadFile(const std::string& path, std::vector<std::string>* problems = nullptr);
  static bool loadText(std::string_view json, std::vector<std::string>* problems = nullptr);
  // "KEY=VALUE"; false when it is not of that form or is left out as above.
  static bool applyOverride(std::string_view assignment, std::vector<std::string>* problems = nullptr);

  // Programmatic access (tests, the game's own code): no checks.
  static void set(const std::string& key, std::string value);
  static std::optional<std::string> raw(std::string_view key);
  static void clear();

  static void declare(Declaration d);
  static std::vector<Declaration> declarations();
  // What a declaration accepts, in words: "a number from 0 to 1", "true or false", "a text".
  static std::string accepts(const Declaration& d);
};

namespace settings_detail {
bool parse(const std::string& text, std::string& out);
bool parse(const std::string& text, bool& out);
bool parse(const std::string& text, int& out);
bool parse(const std::string& text, float& out);
bool parse(const std::string& text, double& out);
std::string show(const std::string& v);
std::string show(bool v);
std::string show(int v);
std::string show(float v);
std::string show(double v);
template <class T>
constexpr Settings::Kind kindOf() {
  if constexpr (std::is_same_v<T, bool>) return Settings::Kind::Flag;
  else if constexpr (std::is_integral_v<T>) return Settings::Kind::Whole;
  else if constexpr (std::is_floating_point_v<T>) return Settings::Kind::Number;
  else return Settings::Kind::Text;
}
}  // namespace settings_detail

template <class T>
class Setting {
 public:
  // `range` bounds a number setting; values outside it are refused like values of another type.
  Setting(std::string key, T defaultValue, std::string meaning, Range range = {})
      : key_(std::move(key)), default_(std::move(defaultValue)), range_(range) {
    Settings::declare({key_, settings_detail::show(default_), std::move(meaning), settings_detail::kindOf<T>(), range_});
  }
  // The configured value, or the default when it is absent, does not parse as T or is out of range.
  T get() const {
    if (auto text = Settings::raw(key_)) {
      T v{};
      if (settings_detail::parse(*text, v) && inRange(v)) return v;
    }
    return default_;
  }
  const std::string& key() const { return key_; }
  const T& defaultValue() const { return default_; }

 private:
  bool inRange(const T& v) const {
    if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
      return static_cast<double>(v) >= range_.min && static_cast<double>(v) <= range_.max;
    else
      return true;
  }
  std::string key_;
  T default_;
  Range range_;
};

}  // namespace hf
