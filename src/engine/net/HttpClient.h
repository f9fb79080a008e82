#pragma once
// The world's web client: one background thread runs every transfer on libcurl (which that thread
// loads when the first client starts), so a frame never waits on the network. Certificates are always verified; `net.ca_file` names an extra CA bundle
// (a test server's) that replaces the system one.
#include "engine/core/Picture.h"
#include "engine/core/Settings.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace hf {

class World;

inline const Setting<std::string> kNetCaFile{
    "net.ca_file", "", "PEM file of the certificate authorities trusted for HTTPS (empty: the system's)"};

// One request, shared between the handle that asked for it and the client's thread.
struct RequestState {
  enum class Kind { Text, Picture };
  std::string url;
  Kind kind = Kind::Text;
  std::size_t limit = 0;  // bytes of body accepted
  std::string caFile;
  std::atomic<bool> done{false};
  std::atomic<bool> cancelled{false};
  // Tells the client's thread to look at `cancelled` now (safe after the client is gone).
  std::function<void()> wake;
  // Written by the client's thread before `done` is set, read only after it.
  bool networkError = false;
  bool httpError = false;
  long code = 0;
  std::string error;
  std::string text;
  PictureRef picture;
};

class HttpClient {
 public:
  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // The world's client, made on first use.
  static HttpClient& of(World& world);

  std::shared_ptr<RequestState> submit(std::string url, RequestState::Kind kind, std::size_t limit);
  // Requests handed in and not finished yet.
  std::size_t pending() const;

 private:
  struct Core;
  std::shared_ptr<Core> core_;
};

}  // namespace hf
