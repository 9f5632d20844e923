#include "bridge/xml/XmlDocument.h"

#include <gtest/gtest.h>

#include <string>

#include "support/QELstr.h"

namespace {

std::string RoundTrip(const std::string& Text) {
  pugi::xml_document doc;
  LoadXmlDocument(doc, Text);
  return XmlDocumentText(doc);
}

TEST(XmlDocumentTest, WrittenOutWithoutDeclarationKeepingTextAndCData) {
  EXPECT_EQ(RoundTrip("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<A b='Ж &amp; 1'>Привет &#1046; <![CDATA[<x>]]> </A>\r\n"),
            "<A b=\"Ж &amp; 1\">Привет Ж <![CDATA[<x>]]> </A>");
  EXPECT_EQ(RoundTrip("<A>&#x4E2D;</A>"), "<A>?</A>") << "a character that windows-1251 lacks";
}

TEST(XmlDocumentTest, AnythingButOneWellFormedDocumentRaises) {
  for (const char* text : {"", "   ", "Hello", "<A>", "<A></B>", "<A/><B/>", "<A/>tail", "text<A/>", "<A x=1/>"}) {
    pugi::xml_document doc;
    EXPECT_THROW(LoadXmlDocument(doc, text), Exception) << text;
  }
  pugi::xml_document doc;
  EXPECT_NO_THROW(LoadXmlDocument(doc, " <!-- note --> <A/> \r\n"));
}

TEST(XmlDocumentTest, AnAnswerWithoutAnyElementIsADocumentWithoutRoot) {
  for (const char* text : {"", " \r\n ", "<?xml version=\"1.0\"?>", "<!-- note -->", "<?xml version=\"1.0\"?>\r\n<!-- a --><!-- b -->"}) {
    pugi::xml_document doc;
    EXPECT_FALSE(LoadXmlDocumentOrNone(doc, text)) << text;
    EXPECT_FALSE(doc.document_element()) << text;
    EXPECT_THROW(LoadXmlDocument(doc, text), Exception) << text;
  }
  for (const char* text : {"Hello", "<A>", "<A/><B/>", "<!-- x -->tail"}) {
    pugi::xml_document doc;
    EXPECT_THROW(LoadXmlDocumentOrNone(doc, text), Exception) << text;
  }
  pugi::xml_document doc;
  EXPECT_TRUE(LoadXmlDocumentOrNone(doc, "<!-- note --><A x=\"1\"/>"));
  EXPECT_EQ(XmlDocumentText(doc), "<A x=\"1\"/>");
}

TEST(XmlDocumentTest, GlobalIdOfTheRootsDocumentInfo) {
  struct Case {
    const char* Answer;
    bool Found;
    const char* Value;
  };
  const Case cases[] = {
      {R"(<Answer><DocumentInfo GlobalId="A-17" Other="x"/></Answer>)", true, "A-17"},
      {R"(<Any><X/><DocumentInfo GlobalId="Ж"/></Any>)", true, "Ж"},
      {R"(<Answer><DocumentInfo/></Answer>)", true, "dflt"},
      {R"(<Answer/>)", false, "untouched"},
      {R"(<Answer><Inner><DocumentInfo GlobalId="9"/></Inner></Answer>)", false, "untouched"},
      {R"(<DocumentInfo GlobalId="9"/>)", false, "untouched"},
  };
  for (const Case& c : cases) {
    pugi::xml_document doc;
    LoadXmlDocument(doc, c.Answer);
    std::string value = "untouched";
    EXPECT_EQ(DocumentInfoGlobalId(doc, "dflt", value), c.Found) << c.Answer;
    EXPECT_EQ(value, c.Value) << c.Answer;
  }
}

}  // namespace
