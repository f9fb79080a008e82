#pragma once
// A parsed XML document from the network, read the way the promotion feeds are: elements by name at
// any depth, the first child element of a name, and the text inside an element.
#include <pugixml.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace hf {

class XmlElement {
 public:
  XmlElement() = default;
  explicit XmlElement(pugi::xml_node node) : node_(node) {}
  explicit operator bool() const { return static_cast<bool>(node_); }
  std::string name() const { return node_.name(); }
  // The first child element of that name; an empty element when there is none (attributes never count).
  XmlElement child(std::string_view name) const;
  // All text inside the element and its descendants, in document order, as it stands (not trimmed).
  std::string innerText() const;

 private:
  pugi::xml_node node_;
};

class XmlDocument {
 public:
  XmlDocument() = default;
  XmlDocument(const XmlDocument&) = delete;
  XmlDocument& operator=(const XmlDocument&) = delete;

  // Replaces the content with the parsed text. False when the text is not well-formed XML; error()
  // then holds the parser's message and the document is empty.
  bool parse(std::string_view text);
  const std::string& error() const { return error_; }
  // Every element of that name at any depth, in document order.
  std::vector<XmlElement> elementsByName(std::string_view name) const;

 private:
  pugi::xml_document doc_;
  std::string error_;
};

}  // namespace hf
