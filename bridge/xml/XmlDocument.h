// Reading and writing whole XML documents with the XML library: a prepared print block of the host's, the
// lower driver's answers, and the marking-check library's request and answer (the bridge builds its other
// documents by joining texts).
//
// Texts are the library's 8-bit windows-1251; the library's parser sees them in UTF-8, so that character
// references outside ASCII come back as the library's own characters (a character that windows-1251 lacks
// becomes "?"). Used by the non-fiscal printing, the order creation, the host commands and the marking checks.
#pragma once

#include <pugixml.hpp>

#include <string>

// Text as one well-formed document with a single root element; raises `Exception` naming the fault
// otherwise (an empty text included). Whitespace-only text and CDATA sections are kept.
void LoadXmlDocument(pugi::xml_document& Doc, const std::string& Text);
// The same for an answer that may hold no element at all (nothing, blanks, a declaration, comments): such a
// text is a document without a root element, not a fault. True when the document has its root element.
bool LoadXmlDocumentOrNone(pugi::xml_document& Doc, const std::string& Text);

// The document element as the library writes it: no declaration, nothing beside the root, no indentation,
// 8-bit text.
std::string XmlDocumentText(const pugi::xml_document& Doc);
// One node with everything in it, written the same way.
std::string XmlNodeText(const pugi::xml_node& Node);

// The attribute "GlobalId" of the root's child element "DocumentInfo": false when the root has no such
// child (Value untouched); true otherwise, with Value the attribute, or Default when it has none.
bool DocumentInfoGlobalId(const pugi::xml_document& Doc, const std::string& Default, std::string& Value);
