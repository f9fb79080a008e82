#pragma once
// A GET of a text document or of a picture over HTTPS or HTTP. The HttpClient runs it off the main
// thread; a routine waits for it once per frame and then reads the results on the main thread:
//
//   hf::WebRequest request = hf::WebRequest::get(url);
//   co_await hf::WaitUntil([&request] { return request.isDone(); });
//   if (request.isNetworkError() || request.isHttpError()) hf::log(request.error());
//
// Dropping the handle (or dispose()) aborts a request that has not finished.
#include "engine/core/Picture.h"

#include <cstddef>
#include <memory>
#include <string>

namespace hf {

class World;
struct RequestState;

class WebRequest {
 public:
  // Largest body accepted, in bytes; a longer one ends the request with an error text.
  static constexpr std::size_t kTextLimit = std::size_t{8} << 20;
  static constexpr std::size_t kPictureLimit = std::size_t{16} << 20;

  // Sent at once through the current world's HttpClient.
  static WebRequest get(std::string url);
  // The body is decoded as a PNG or JPEG picture before the request counts as done.
  static WebRequest getPicture(std::string url);
  static WebRequest get(World& world, std::string url);
  static WebRequest getPicture(World& world, std::string url);

  WebRequest() = default;
  WebRequest(WebRequest&&) noexcept = default;
  WebRequest& operator=(WebRequest&& other) noexcept;
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;
  ~WebRequest();

  // Finished, whatever the outcome. The other results read as empty until then.
  bool isDone() const;
  // No answer could be had: no connection, a refused certificate, too many redirects, a body over the bound.
  bool isNetworkError() const;
  // The server answered with a status of 400 or more.
  bool isHttpError() const;
  long responseCode() const;
  // Why it failed ("HTTP/1.1 404 Not Found", "Could not resolve host: ..."); empty on success.
  const std::string& error() const;
  // The body of a text request (also of an HTTP error answer).
  const std::string& text() const;
  // The decoded picture of a picture request; null when the body was not a picture.
  PictureRef picture() const;
  const std::string& url() const;

  // Aborts the request if it is still running and lets its results go.
  void dispose();

 private:
  explicit WebRequest(std::shared_ptr<RequestState> state) : state_(std::move(state)) {}
  const RequestState* finished() const;
  std::shared_ptr<RequestState> state_;
};

}  // namespace hf
