#pragma once
// A parsed XML document from the network, read the way the promotion feeds are: elements by name at
// any depth, the first child element of a name, and the text inside an element.
//
// The reader is strict: a document that is not well-formed XML (two root elements, text after the
// root, an entity that is not defined, an attribute given twice, ...) is refused with the parser's
// error. It never reads anything but the text it is given: no external entities or DTDs, no network.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hf {

class XmlDocument;

// An element of a document; valid while the document lives and is not parsed again.
class XmlElement {
 public:
  XmlElement() = default;
  explicit operator bool() const { return doc_ != nullptr; }
  std::string name() const;
  // The first child element of that name; an empty element when there is none (attributes never count).
  XmlElement child(std::string_view name) const;
  // All text inside the element and its descendants, in document order, as it stands (not trimmed).
  std::string innerText() const;

 private:
  friend class XmlDocument;
  XmlElement(const XmlDocument* doc, std::uint32_t index) : doc_(doc), index_(index) {}
  const XmlDocument* doc_ = nullptr;
  std::uint32_t index_ = 0;
};

class XmlDocument {
 public:
  XmlDocument() = default;
  XmlDocument(const XmlDocument&) = delete;
  XmlDocument& operator=(const XmlDocument&) = delete;

  // Replaces the content with the parsed text. False when the text is not well-formed XML; error()
  // then holds the parser's message (one line, with the line and column) and the document is empty.
  bool parse(std::string_view text);
  const std::string& error() const { return error_; }
  // Every element of that name at any depth, in document order.
  std::vector<XmlElement> elementsByName(std::string_view name) const;

 private:
  friend class XmlElement;
  friend struct XmlBuilder;
  static constexpr std::uint32_t kNone = 0xffffffffu;
  // Elements in document order (the order of their start tags). An element's text is the slice
  // [textBegin, textEnd) of all the document's character data, so it holds its descendants' text too.
  struct Element {
    std::uint32_t nameBegin = 0, nameSize = 0;  // in names_
    std::uint32_t parent = kNone, firstChild = kNone, lastChild = kNone, nextSibling = kNone;
    std::size_t textBegin = 0, textEnd = 0;     // in text_
  };
  std::string_view nameOf(const Element& e) const { return std::string_view(names_).substr(e.nameBegin, e.nameSize); }
  void clear();

  std::vector<Element> elements_;
  std::string names_;
  std::string text_;
  std::string error_;
};

}  // namespace hf
