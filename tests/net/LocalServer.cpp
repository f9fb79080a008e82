/*
 * Answers the network code under test over loopback, from a thread of its own. The test fills a
 * table of paths and answers, and the request handler looks each GET up in it; one mutex guards
 * the table and the hit counts, so answers can change while the server runs. HTTPS servers share
 * one certificate, built on first use, whose PEM file must be named in the settings before a
 * client will accept it. A bare listening socket plays the peer that stays silent, and the
 * remaining helpers step a world against real time and encode gradient pictures.
 */
#include "net/LocalServer.h"

#include "engine/core/Settings.h"

#include <httplib.h>
#include <netinet/in.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stb/stb_image_write.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

namespace hf::test {
namespace {

// Builds a self-signed certificate and writes it out as PEM. Signing has to come after every field
// and extension, because the signature covers them all and a later change would make it invalid.
struct TestCertificate {
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  std::string pemPath;

  TestCertificate() {
    key = EVP_EC_gen("P-256");
    cert = X509_new();
    if (!key || !cert) throw std::runtime_error("cannot make the test certificate");
    // The field counts from zero, so 2 means X.509 version 3, the version that allows extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Starting an hour in the past tolerates small clock differences.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 7 * 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("Haulfield test server"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The certificate is its own issuer and subject. The "hash" extension is computed from the
    // subject's public key, so the key must already be set at this point.
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    // CA:TRUE lets this one certificate serve as its own trust anchor, and the alternative names
    // are what clients match against the address they connect to.
    const std::pair<int, const char*> extensions[] = {
        {NID_basic_constraints, "critical,CA:TRUE"},
        {NID_key_usage, "critical,digitalSignature,keyCertSign"},
        {NID_subject_key_identifier, "hash"},
        {NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost"},
    };
    for (auto [nid, value] : extensions) {
      X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
      if (!ext) throw std::runtime_error("cannot make a certificate extension");
      X509_add_ext(cert, ext, -1);
      // X509_add_ext stores a copy, so the extension made here is still ours to free.
      X509_EXTENSION_free(ext);
    }
    if (!X509_sign(cert, key, EVP_sha256())) throw std::runtime_error("cannot sign the test certificate");

    // mkstemp writes the unique name into this array, so it cannot be a string constant; test
    // processes running side by side get separate files.
    char path[] = "/tmp/haulfield-test-ca-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) throw std::runtime_error("cannot write the test certificate");
    FILE* f = fdopen(fd, "w");
    PEM_write_X509(f, cert);
    // Flushes the PEM text and closes fd too, so the file is complete before its path is handed
    // out.
    fclose(f);
    pemPath = path;
  }
  ~TestCertificate() {
    std::remove(pemPath.c_str());
    X509_free(cert);
    EVP_PKEY_free(key);
  }
};

// A function-local static is built once, on the first call, even when several threads call it, and
// is destroyed at process exit, which also removes the PEM file.
TestCertificate& certificate() {
  static TestCertificate c;
  return c;
}

// The stb writers may deliver a picture in several pieces, so each call appends to the string
// behind context.
void appendBytes(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

// Rows are packed without padding: in a picture 5 wide, pixel (4, 3) starts at byte (3 * 5 + 4) *
// 4 = 76. Coordinates wrap at 256, so column 256 is stored as 0 again.
std::vector<unsigned char> gradient(int w, int h) {
  std::vector<unsigned char> px(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      unsigned char* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
      p[0] = static_cast<unsigned char>(x);
      p[1] = static_cast<unsigned char>(y);
      p[2] = 128;
      p[3] = 255;
    }
  return px;
}

}  // namespace

const std::string& testCaFile() { return certificate().pemPath; }

void trustTestServer() { Settings::set("net.ca_file", testCaFile()); }

LocalServer::LocalServer(Scheme scheme) {
  if (scheme == Scheme::Https)
    server_ = std::make_unique<httplib::SSLServer>(certificate().cert, certificate().key);
  else
    server_ = std::make_unique<httplib::Server>();
  // One request per connection, so that stopping never waits on a client's idle connection.
  server_->set_keep_alive_max_count(1);
  server_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
    Route route;
    {
      // The lock covers only the count and the copy of the route; the answer is built from the
      // copy, so a test may replace the route meanwhile. Counting comes before the lookup, so
      // requests that end in 404 are counted as well.
      std::lock_guard lock(mutex_);
      ++hits_[req.path];
      auto it = routes_.find(req.path);
      if (it == routes_.end()) {
        res.status = 404;
        res.set_content("not found", "text/plain");
        return;
      }
      route = it->second;
    }
    res.status = route.status;
    if (!route.location.empty()) {
      res.set_header("Location", route.location);
    } else if (route.chunked) {
      const std::size_t total = route.chunkedSize;
      res.set_chunked_content_provider("application/octet-stream",
                                       [total, sent = std::size_t{0}](std::size_t, httplib::DataSink& sink) mutable {
                                         // Sends at most 64 KiB per call, and sent carries the
                                         // progress from one call to the next. A size of 150000
                                         // goes out as 65536, 65536 and 18928 bytes.
                                         const std::string chunk(std::min<std::size_t>(64 * 1024, total - sent), 'x');
                                         sent += chunk.size();
                                         sink.write(chunk.data(), chunk.size());
                                         if (sent >= total) sink.done();
                                         return true;
                                       });
    } else {
      res.set_content(route.body, route.contentType.c_str());
    }
  });
  // The system picks a free port, so the base address can only be put together after binding.
  const int port = server_->bind_to_any_port("127.0.0.1");
  if (port <= 0) throw std::runtime_error("cannot bind the test server");
  base_ = (scheme == Scheme::Https ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port);
  auto thread = std::make_shared<std::thread>([s = server_.get()] { s->listen_after_bind(); });
  // std::function needs a copyable target and std::thread cannot be copied, hence the shared
  // pointer.
  joinThread_ = [thread] { thread->join(); };
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LocalServer::~LocalServer() {
  // Stopping makes the listening call return; joining first would wait forever. The thread uses
  // server_ through a raw pointer, so it must have ended before the members are destroyed.
  server_->stop();
  joinThread_();
}

std::string LocalServer::url(std::string_view path) const { return base_ + std::string(path); }

// Serving a path again replaces its earlier answer, whatever kind that was.
void LocalServer::serve(const std::string& path, std::string body, std::string contentType, int status) {
  std::lock_guard lock(mutex_);
  routes_[path] = Route{status, std::move(body), std::move(contentType), {}, 0, false};
}

void LocalServer::redirect(const std::string& from, const std::string& to) {
  std::lock_guard lock(mutex_);
  // A non-empty location is what makes the handler send a redirect; url() turns the path into a
  // full address on this server.
  routes_[from] = Route{302, {}, {}, url(to), 0, false};
}

void LocalServer::serveChunked(const std::string& path, std::size_t size) {
  std::lock_guard lock(mutex_);
  routes_[path] = Route{200, {}, {}, {}, size, true};
}

int LocalServer::hits(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto it = hits_.find(path);
  return it == hits_.end() ? 0 : it->second;
}

// Port 0 lets the system choose, and getsockname reads the choice back. The system completes
// connections into the listen queue without an accept, so a client connects and then waits for a
// reply to its TLS greeting.
SilentServer::SilentServer() {
  fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 8) != 0 ||
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    throw std::runtime_error("cannot open the silent server");
  port_ = ntohs(addr.sin_port);
}

SilentServer::~SilentServer() {
  if (fd_ >= 0) ::close(fd_);
}

std::string SilentServer::url(std::string_view path) const {
  return "https://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

// The condition is tested before the first step, so one that already holds returns true without
// running a frame.
bool runFramesUntil(World& world, const std::function<bool()>& done, double wallSeconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    world.step(1.0 / 60.0);
    // Gives network threads time to work. Game time can run well ahead of real time here, as each
    // step adds about 16.7 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

std::string makePng(int w, int h) {
  std::string out;
  auto px = gradient(w, h);
  // The last argument is the length of a row in bytes.
  stbi_write_png_to_func(appendBytes, &out, w, h, 4, px.data(), w * 4);
  return out;
}

std::string makeJpeg(int w, int h) {
  std::string out;
  auto px = gradient(w, h);
  // JPEG at quality 95 is lossy and drops alpha, so decoded pixels only come close to the
  // gradient.
  stbi_write_jpg_to_func(appendBytes, &out, w, h, 4, px.data(), 95);
  return out;
}

std::string makeBmp(int w, int h) {
  std::string out;
  auto px = gradient(w, h);
  stbi_write_bmp_to_func(appendBytes, &out, w, h, 4, px.data());
  return out;
}

}  // namespace hf::test
