/*
 * Checks how XmlDocument parses a text and how elements are then found and read. elementsByName()
 * searches the whole tree, child() looks only at direct children, and innerText() joins the text
 * of everything below an element. A refused text leaves an error message and no elements, and the
 * same document can be used to parse again.
 */
#include "engine/net/XmlDocument.h"

#include <gtest/gtest.h>

namespace hf {
namespace {

std::vector<std::string> texts(const XmlDocument& doc, std::string_view element, std::string_view child) {
  std::vector<std::string> out;
  for (const XmlElement& e : doc.elementsByName(element)) {
    XmlElement c = e.child(child);
    out.push_back(c ? c.innerText() : "<none>");
  }
  return out;
}

TEST(XmlDocument, FindsElementsAtAnyDepthInDocumentOrder) {
  XmlDocument doc;
  ASSERT_TRUE(doc.parse(R"(<feed>
      <ad><adstorelink>one</adstorelink></ad>
      <group><deeper><ad><adstorelink>two</adstorelink><ad><adstorelink>three</adstorelink></ad></ad></deeper></group>
      <other><ad><adstorelink>four</adstorelink></ad></other>
    </feed>)"));
  // Order follows the opening tags: the element holding "three" lies inside the one holding "two"
  // and comes after it. The outer one still yields "two", its own direct child.
  EXPECT_EQ(texts(doc, "ad", "adstorelink"), (std::vector<std::string>{"one", "two", "three", "four"}));
  EXPECT_TRUE(doc.elementsByName("nothing").empty());
}

TEST(XmlDocument, ChildIsTheFirstChildElementAndItsTextIsKeptAsWritten) {
  XmlDocument doc;
  ASSERT_TRUE(doc.parse(
      "<r>"
      "<ad><adstorelink>  https://a.example/x  </adstorelink><adstorelink>second</adstorelink></ad>"
      "<ad adstorelink=\"https://attr.example\"><adimagelink>p.png</adimagelink></ad>"
      "<ad><adstorelink>a<b>b</b><![CDATA[<c>]]>&amp;d</adstorelink></ad>"
      "<ad><x><adstorelink>grandchild</adstorelink></x></ad>"
      "</r>"));
  // Entry by entry: blanks are kept and the second sibling ignored; an attribute of the same name
  // is no child; "a", the nested "b", the CDATA "<c>", "&" and "d" join to "ab<c>&d"; a grandchild
  // is not found.
  EXPECT_EQ(texts(doc, "ad", "adstorelink"),
            (std::vector<std::string>{"  https://a.example/x  ", "<none>", "ab<c>&d", "<none>"}));
}

TEST(XmlDocument, RefusesWhatIsNotWellFormedWithTheParsersErrorInOneLine) {
  XmlDocument doc;
  // Parsed first so that the document holds an element which the first refusal has to drop.
  ASSERT_TRUE(doc.parse("<r><ad/></r>"));
  const struct {
    const char* text;
    const char* error;  // the parser's words for it
  } cases[] = {
      {"<r><ad></r>", "mismatched tag"},
      {"not xml at all", "syntax error"},
      {"<r>", "no element found"},
      {"<a></b>", "mismatched tag"},
      {"", "no element found"},
      // Faults a lenient reader lets through.
      {"<r><ad/></r>\n<r><ad/></r>", "junk after document element"},
      {"<r><ad><adstorelink>a&nbsp;b</adstorelink></ad></r>", "undefined entity"},
      {"<r><ad x=\"1\" x=\"2\"/></r>", "duplicate attribute"},
      {"<r><ad/></r>trailing words", "junk after document element"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(doc.parse(c.text)) << c.text;
    // rfind() with position 0 can match only at the very start, which makes this a prefix test.
    EXPECT_EQ(doc.error().rfind("XML parse error: ", 0), 0u) << doc.error();
    EXPECT_NE(doc.error().find(c.error), std::string::npos) << doc.error();
    EXPECT_NE(doc.error().find(" at line "), std::string::npos) << doc.error();
    EXPECT_EQ(doc.error().find('\n'), std::string::npos) << doc.error();
    EXPECT_TRUE(doc.elementsByName("ad").empty()) << c.text;
  }
  // A good text after the failures clears the old error message.
  EXPECT_TRUE(doc.parse("<r/>"));
  EXPECT_EQ(doc.error(), "");
}

TEST(XmlDocument, ReadsOnlyTheTextItIsGiven) {
  // Entities the document defines itself are read; one that names a file or address is not fetched.
  XmlDocument doc;
  ASSERT_TRUE(doc.parse("<!DOCTYPE r [<!ENTITY e \"v\"><!ENTITY x SYSTEM \"file:///etc/hostname\">]>"
                        "<r><ad><adstorelink>&e;&amp;&#x41;</adstorelink><adimagelink>[&x;]</adimagelink></ad></r>"));
  // The document's own entity gives "v", then come the predefined "&" and character 0x41, "A".
  EXPECT_EQ(texts(doc, "ad", "adstorelink"), std::vector<std::string>{"v&A"});
  // The reference to the outside entity yields nothing between the brackets, and the text still
  // parses.
  EXPECT_EQ(texts(doc, "ad", "adimagelink"), std::vector<std::string>{"[]"});
  // A document nested far deeper than any feed is read without running out of stack.
  std::string deep;
  // At 100000 levels, code that called itself once per level could exhaust the stack, in the
  // search as well as in parsing.
  for (int i = 0; i < 100000; ++i) deep += "<g>";
  deep += "<ad><adstorelink>deep</adstorelink></ad>";
  for (int i = 0; i < 100000; ++i) deep += "</g>";
  ASSERT_TRUE(doc.parse(deep)) << doc.error();
  EXPECT_EQ(texts(doc, "ad", "adstorelink"), std::vector<std::string>{"deep"});
  // The first match is the outermost element, so innerText() has to descend through all the levels
  // to reach the word.
  EXPECT_EQ(doc.elementsByName("g").front().innerText(), "deep");
}

}  // namespace
}  // namespace hf
