// The chief header of bridge/xml/, the XML of the documents: here the text routines for documents built by
// joining strings; beside it whole documents read and written with the XML library (XmlDocument.h) and the
// time that every document carries (DocumentTime.h).
//
// The three routines that make host and configuration texts safe inside XML built by joining strings.
//
// The bridge never builds its documents and print blocks through an XML writer: `XmlEscape` prepares
// attribute values, `CDataWrap` free text inside an element, `StrToHexStr` byte strings for hexadecimal
// attribute values. Texts are 8-bit windows-1251; nothing here keeps state or raises.
#pragma once

#include <cstdint>
#include <string>

// "&", "<", ">", the double quote and the apostrophe, in this order, replaced by their entity references.
// Already escaped text is escaped again, so each value must pass here exactly once.
std::string XmlEscape(const std::string& S);

// "" for a text that is empty or holds only characters of code 32 and below; otherwise S as one CDATA
// section, each "]]>" split across two sections. Outer blanks stay inside.
std::string CDataWrap(const std::string& S);

// The bytes of S as upper-case hexadecimal, zeros in front up to MinLen characters; never shortened.
std::string StrToHexStr(const std::string& S, int32_t MinLen);
