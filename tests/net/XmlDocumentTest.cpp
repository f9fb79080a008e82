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
  EXPECT_EQ(texts(doc, "ad", "adstorelink"),
            (std::vector<std::string>{"  https://a.example/x  ", "<none>", "ab<c>&d", "<none>"}));
}

TEST(XmlDocument, ReportsTheParserErrorAndEmptiesTheDocument) {
  XmlDocument doc;
  ASSERT_TRUE(doc.parse("<r><ad/></r>"));
  for (std::string_view bad : {"<r><ad></r>", "not xml at all", "<r>", "<a></b>"}) {
    EXPECT_FALSE(doc.parse(bad)) << bad;
    EXPECT_NE(doc.error().find("XML parse error"), std::string::npos) << doc.error();
    EXPECT_TRUE(doc.elementsByName("ad").empty());
  }
  EXPECT_TRUE(doc.parse("<r/>"));
  EXPECT_EQ(doc.error(), "");
}

}  // namespace
}  // namespace hf
