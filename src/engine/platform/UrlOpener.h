#pragma once
// Opening a link with the system (a store page opens the store app). Links may come from the
// network, so they are checked first: only the schemes the game uses (https, http, market) are
// opened; anything else is logged and refused. The world holds one opener as a service:
//   world.provide<hf::UrlOpener>(std::make_unique<hf::SystemUrlOpener>());   // a player's run
//   auto& opened = hf::RecordingUrlOpener::install(world);                    // tests, headless
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hf {

class World;

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  // True when the link was handed on; false (one log line) when it was refused or could not be opened.
  bool open(const std::string& url);
  // The scheme test: https, http or market (any case), ignoring the spaces a link may carry around it;
  // no control characters inside.
  static bool allowed(std::string_view url);
  // The world's opener. A world that was given none records links instead of launching anything.
  static UrlOpener& of(World& world);

 protected:
  virtual bool launch(const std::string& url) = 0;
};

// Launches the desktop's handler: xdg-open with the link as its one argument, no shell.
class SystemUrlOpener : public UrlOpener {
 protected:
  bool launch(const std::string& url) override;
};

// Keeps the links in order and logs each one (tests, headless runs).
class RecordingUrlOpener : public UrlOpener {
 public:
  static RecordingUrlOpener& install(World& world);
  const std::vector<std::string>& opened() const { return opened_; }
  void clear() { opened_.clear(); }

 protected:
  bool launch(const std::string& url) override;

 private:
  std::vector<std::string> opened_;
};

// Opens a link with the current world's opener.
bool openUrl(const std::string& url);

}  // namespace hf
