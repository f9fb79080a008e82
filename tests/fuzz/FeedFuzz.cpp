// Feeds come from the network: whatever the body, reading it the way the promotion manager and
// its views do must neither crash nor hang, a refusal must be the parser's one line, and every
// advert must give back its links, each a part of the advert's own text.
#include "engine/net/XmlDocument.h"
#include "engine/platform/UrlOpener.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  hf::XmlDocument xml;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!xml.parse(text)) {
    const std::string& error = xml.error();
    if (error.rfind("XML parse error: ", 0) != 0) std::abort();
    if (error.find('\n') != std::string::npos) std::abort();
    if (!xml.elementsByName("ad").empty()) std::abort();
    return 0;
  }
  if (!xml.error().empty()) std::abort();
  for (const hf::XmlElement& ad : xml.elementsByName("ad")) {
    if (ad.name() != "ad") std::abort();
    const std::string all = ad.innerText();
    for (const char* name : {"adstorelink", "adimagelink"}) {
      const hf::XmlElement child = ad.child(name);
      if (!child) continue;
      if (child.name() != name) std::abort();
      const std::string link = child.innerText();
      if (all.find(link) == std::string::npos) std::abort();
      (void)hf::UrlOpener::allowed(link);
    }
  }
  return 0;
}
