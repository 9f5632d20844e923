#include "bridge/xml/XmlDocument.h"

#include "platform/Env.h"
#include "support/QELstr.h"

namespace {

// Parsed as a fragment, the parser keeps text beside the elements at the top, so that the checks below
// can refuse it, as they refuse several top-level elements.
constexpr unsigned kParseOptions = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_ws_pcdata | pugi::parse_fragment;

struct StringWriter : pugi::xml_writer {
  std::string Text;
  void write(const void* Data, size_t Size) override { Text.append(static_cast<const char*>(Data), Size); }
};

}  // namespace

bool LoadXmlDocumentOrNone(pugi::xml_document& Doc, const std::string& Text) {
  std::string utf8 = zplat::GetEnv()->AnsiToUtf8(Text);
  pugi::xml_parse_result parsed = Doc.load_buffer(utf8.data(), utf8.size(),
                                                  kParseOptions,
                                                  pugi::encoding_utf8);
  if (!parsed)
    throw Exception(std::string("XML: ") + parsed.description() + " at offset " + std::to_string(parsed.offset));
  int roots = 0;
  for (pugi::xml_node n : Doc.children()) {
    if (n.type() == pugi::node_element) ++roots;
    if ((n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) && !TrimBlanks(n.value()).empty())
      throw Exception("XML: text outside the document element");
  }
  if (roots > 1) throw Exception("XML: more than one document element");
  return roots == 1;
}

void LoadXmlDocument(pugi::xml_document& Doc, const std::string& Text) {
  if (!LoadXmlDocumentOrNone(Doc, Text)) throw Exception("XML: no document element");
}

std::string XmlDocumentText(const pugi::xml_document& Doc) { return XmlNodeText(Doc.document_element()); }

std::string XmlNodeText(const pugi::xml_node& Node) {
  StringWriter out;
  Node.print(out, "", pugi::format_raw, pugi::encoding_utf8);
  return zplat::GetEnv()->Utf8ToAnsi(out.Text);
}

bool DocumentInfoGlobalId(const pugi::xml_document& Doc, const std::string& Default, std::string& Value) {
  pugi::xml_node info = Doc.document_element().child("DocumentInfo");
  if (!info) return false;
  pugi::xml_attribute id = info.attribute("GlobalId");
  Value = id ? zplat::GetEnv()->Utf8ToAnsi(id.value()) : Default;
  return true;
}
