/*
 * Builds a flat element table from expat's events and answers name, child and text queries from
 * it. parse() feeds the text in pieces, and the callbacks reach an XmlBuilder that appends to
 * three shared stores: elements, names and character data. Elements refer to each other by index
 * and to their strings by offset, so the stores can grow while parsing. An XmlElement is just a
 * document pointer and an index, so clearing or parsing again invalidates it.
 */
#include "engine/net/XmlDocument.h"

#include <expat.h>
#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <memory>

namespace hf {

// Gathers the elements and text of a document from the parser's events.
struct XmlBuilder {
  XmlDocument& doc;
  std::uint32_t open = XmlDocument::kNone;  // the innermost element not yet closed

  static void onStart(void* self, const XML_Char* name, const XML_Char**) {
    static_cast<XmlBuilder*>(self)->start(name);
  }
  static void onEnd(void* self, const XML_Char*) { static_cast<XmlBuilder*>(self)->end(); }
  // The text comes with a length and no terminator, and one run may arrive over several calls, so
  // it is appended.
  static void onText(void* self, const XML_Char* s, int len) {
    static_cast<XmlBuilder*>(self)->doc.text_.append(s, static_cast<std::size_t>(len));
  }

  void start(std::string_view name) {
    XmlDocument::Element e;
    e.nameBegin = static_cast<std::uint32_t>(doc.names_.size());
    e.nameSize = static_cast<std::uint32_t>(name.size());
    e.parent = open;
    e.textBegin = doc.text_.size();
    doc.names_ += name;
    const auto index = static_cast<std::uint32_t>(doc.elements_.size());
    if (open != XmlDocument::kNone) {
      XmlDocument::Element& parent = doc.elements_[open];
      // lastChild lets a new child be linked without walking its siblings.
      if (parent.lastChild == XmlDocument::kNone)
        parent.firstChild = index;
      else
        doc.elements_[parent.lastChild].nextSibling = index;
      parent.lastChild = index;
    }
    // Pushed only after the links are set, since growth may move the elements and leave `parent`
    // dangling.
    doc.elements_.push_back(e);
    open = index;
  }

  // Closing fixes the end of the text slice: for <a>x<b>y</b>z</a> the text is "xyz", b holds [1,
  // 2) and a holds [0, 3).
  void end() {
    XmlDocument::Element& e = doc.elements_[open];
    e.textEnd = doc.text_.size();
    open = e.parent;
  }
};

namespace {

struct ParserFree {
  void operator()(XML_Parser p) const { XML_ParserFree(p); }
};

// The parser is handed the text in pieces of this size (its length argument is an int).
constexpr std::size_t kChunk = 1 << 20;

}  // namespace

std::string XmlElement::name() const { return doc_ ? std::string(doc_->nameOf(doc_->elements_[index_])) : ""; }

XmlElement XmlElement::child(std::string_view name) const {
  if (!doc_) return {};
  for (auto c = doc_->elements_[index_].firstChild; c != XmlDocument::kNone; c = doc_->elements_[c].nextSibling)
    if (doc_->nameOf(doc_->elements_[c]) == name) return XmlElement(doc_, c);
  return {};
}

std::string XmlElement::innerText() const {
  if (!doc_) return {};
  const auto& e = doc_->elements_[index_];
  return doc_->text_.substr(e.textBegin, e.textEnd - e.textBegin);
}

// Leaves error_ alone, so parse() can empty the document after storing its message.
void XmlDocument::clear() {
  elements_.clear();
  names_.clear();
  text_.clear();
}

bool XmlDocument::parse(std::string_view text) {
  clear();
  error_.clear();
  if (text.size() >= std::numeric_limits<std::uint32_t>::max()) {
    error_ = "XML parse error: the document is larger than 4 GiB";
    return false;
  }
  // No namespace processing and no external entities: the parser reads this text and nothing else.
  std::unique_ptr<XML_ParserStruct, ParserFree> parser(XML_ParserCreate(nullptr));
  if (!parser) {
    error_ = "XML parse error: out of memory";
    return false;
  }
  XML_Parser p = parser.get();
  XmlBuilder builder{*this};
  XML_SetUserData(p, &builder);
  XML_SetElementHandler(p, &XmlBuilder::onStart, &XmlBuilder::onEnd);
  XML_SetCharacterDataHandler(p, &XmlBuilder::onText);
  XML_SetParamEntityParsing(p, XML_PARAM_ENTITY_PARSING_NEVER);

  std::size_t pos = 0;
  XML_Status status = XML_STATUS_OK;
  // Runs at least once, so that empty text also reaches the parser as a final piece and is refused
  // for having no root element.
  do {
    const std::size_t n = std::min(kChunk, text.size() - pos);
    // Only the final flag lets expat report elements left open. Text of 2.5 MiB goes in as 1, 1
    // and 0.5 MiB, with the flag on the third.
    const bool last = pos + n == text.size();
    const char* piece = text.empty() ? "" : text.data() + pos;
    status = XML_Parse(p, piece, static_cast<int>(n), last ? XML_TRUE : XML_FALSE);
    pos += n;
  } while (status == XML_STATUS_OK && pos < text.size());

  if (status != XML_STATUS_OK) {
    // Expat counts columns from 0 and lines from 1, hence the + 1.
    error_ = fmt::format("XML parse error: {} at line {}, column {}", XML_ErrorString(XML_GetErrorCode(p)),
                         XML_GetCurrentLineNumber(p), XML_GetCurrentColumnNumber(p) + 1);
    clear();
    return false;
  }
  return true;
}

std::vector<XmlElement> XmlDocument::elementsByName(std::string_view name) const {
  std::vector<XmlElement> out;
  for (std::uint32_t i = 0; i < elements_.size(); ++i)
    if (nameOf(elements_[i]) == name) out.push_back(XmlElement(this, i));
  return out;
}

}  // namespace hf
