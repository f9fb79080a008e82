#include "engine/net/XmlDocument.h"

#include <fmt/format.h>

namespace hf {
namespace {

// Walks the subtree below `root` in document order without recursion (feeds come from the network
// and may nest deeply).
template <class Fn>
void forEachDescendant(pugi::xml_node root, Fn&& fn) {
  pugi::xml_node node = root.first_child();
  while (node) {
    fn(node);
    if (node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (node && node != root && !node.next_sibling()) node = node.parent();
    if (!node || node == root) break;
    node = node.next_sibling();
  }
}

}  // namespace

XmlElement XmlElement::child(std::string_view name) const {
  for (pugi::xml_node c = node_.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && name == c.name()) return XmlElement(c);
  return {};
}

std::string XmlElement::innerText() const {
  std::string out;
  forEachDescendant(node_, [&](pugi::xml_node n) {
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) out += n.value();
  });
  return out;
}

bool XmlDocument::parse(std::string_view text) {
  error_.clear();
  // Whitespace text is kept so that an element's text reads exactly as it was written.
  const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata;
  pugi::xml_parse_result result = doc_.load_buffer(text.data(), text.size(), options, pugi::encoding_auto);
  if (!result) {
    error_ = fmt::format("XML parse error: {} at offset {}", result.description(), result.offset);
    doc_.reset();
    return false;
  }
  return true;
}

std::vector<XmlElement> XmlDocument::elementsByName(std::string_view name) const {
  std::vector<XmlElement> out;
  forEachDescendant(doc_, [&](pugi::xml_node n) {
    if (n.type() == pugi::node_element && name == n.name()) out.emplace_back(n);
  });
  return out;
}

}  // namespace hf
