#pragma once
// Game settings: values authored for the shipped game (store links, ad unit ids, the feed host)
// that live in content/settings.json, overridable with --set KEY=VALUE.
//
// Each setting is declared once, next to the code that reads it:
//   inline const hf::Setting<std::string> kPromoHost{"promo.host", "https://...", "Promotion server"};
// and read with kPromoHost.get().
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hf {

class Settings {
 public:
  // Reads a flat JSON object of "key": value (strings, numbers, booleans). On failure `error` says why
  // and the values read so far stay.
  static bool loadFile(const std::string& path, std::string* error = nullptr);
  static bool loadText(std::string_view json, std::string* error = nullptr);
  // "KEY=VALUE"; false when there is no '='.
  static bool applyOverride(std::string_view assignment);
  static void set(const std::string& key, std::string value);
  static std::optional<std::string> raw(std::string_view key);
  static void clear();

  struct Declaration {
    std::string key;
    std::string defaultText;
    std::string meaning;
  };
  static void declare(Declaration d);
  static std::vector<Declaration> declarations();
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
}  // namespace settings_detail

template <class T>
class Setting {
 public:
  Setting(std::string key, T defaultValue, std::string meaning)
      : key_(std::move(key)), default_(std::move(defaultValue)) {
    Settings::declare({key_, settings_detail::show(default_), std::move(meaning)});
  }
  // The configured value, or the default when it is absent or does not parse as T.
  T get() const {
    if (auto text = Settings::raw(key_)) {
      T v{};
      if (settings_detail::parse(*text, v)) return v;
    }
    return default_;
  }
  const std::string& key() const { return key_; }
  const T& defaultValue() const { return default_; }

 private:
  std::string key_;
  T default_;
};

}  // namespace hf
