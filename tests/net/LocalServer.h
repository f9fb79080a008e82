#pragma once
// Local web servers for the tests: HTTPS on 127.0.0.1 with a certificate made in-process (trusted
// through net.ca_file), plain HTTP, and a server that accepts connections and never answers.
#include "engine/core/World.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace httplib {
class Server;
}

namespace hf::test {

// PEM file of the test certificate (self-signed for 127.0.0.1 and localhost), made once per process.
const std::string& testCaFile();
// Sets net.ca_file to the test certificate.
void trustTestServer();

class LocalServer {
 public:
  enum class Scheme { Https, Http };
  explicit LocalServer(Scheme scheme = Scheme::Https);
  ~LocalServer();
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  // "https://127.0.0.1:PORT" followed by `path`.
  std::string url(std::string_view path = "") const;
  // Answers GET `path` with `body`; any path not served answers 404.
  void serve(const std::string& path, std::string body, std::string contentType = "text/xml", int status = 200);
  // Answers GET `from` with a 302 to `to` (a path on this server).
  void redirect(const std::string& from, const std::string& to);
  // Answers with `size` bytes sent in chunks, with no declared length.
  void serveChunked(const std::string& path, std::size_t size);
  // Requests received for `path`.
  int hits(const std::string& path) const;

 private:
  struct Route {
    int status = 200;
    std::string body;
    std::string contentType;
    std::string location;
    std::size_t chunkedSize = 0;
    bool chunked = false;
  };
  std::unique_ptr<httplib::Server> server_;
  std::string base_;
  mutable std::mutex mutex_;
  std::map<std::string, Route> routes_;
  std::map<std::string, int> hits_;
  std::function<void()> joinThread_;
};

// Listens on 127.0.0.1 and never accepts: a request to it never gets an answer.
class SilentServer {
 public:
  SilentServer();
  ~SilentServer();
  std::string url(std::string_view path = "") const;

 private:
  int fd_ = -1;
  int port_ = 0;
};

// Runs frames of 1/60 s until `done` holds or `wallSeconds` of real time have gone by.
bool runFramesUntil(World& world, const std::function<bool()>& done, double wallSeconds = 30.0);

// Small pictures in memory: a w x h PNG / JPEG / BMP whose pixel (x, y) is (x, y, 128, 255).
std::string makePng(int w, int h);
std::string makeJpeg(int w, int h);
std::string makeBmp(int w, int h);

}  // namespace hf::test
