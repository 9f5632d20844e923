#include "bridge/xml/XmlText.h"

#include "bridge/BridgeText.h"
#include "support/QELstr.h"

std::string XmlEscape(const std::string& S) {
  // Most texts (names, codes) hold none of the five characters and come back as they are.
  if (S.find_first_of("&<>\"'") == std::string::npos) return S;
  // One pass per character in this order: "&" first, so that the ampersands of later entities stay as
  // they are.
  std::string r = bridgetext::ReplaceEvery(S, "&", "&amp;");
  r = bridgetext::ReplaceEvery(r, "<", "&lt;");
  r = bridgetext::ReplaceEvery(r, ">", "&gt;");
  r = bridgetext::ReplaceEvery(r, "\"", "&quot;");
  return bridgetext::ReplaceEvery(r, "'", "&apos;");
}

std::string CDataWrap(const std::string& S) {
  if (TrimBlanks(S).empty()) return std::string();
  return "<![CDATA[" + bridgetext::ReplaceEvery(S, "]]>", "]]]]><![CDATA[>") + "]]>";
}

std::string StrToHexStr(const std::string& S, int32_t MinLen) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(S.size() * 2);
  for (unsigned char c : S) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  if (MinLen > 0 && hex.size() < static_cast<size_t>(MinLen)) hex.insert(0, static_cast<size_t>(MinLen) - hex.size(), '0');
  return hex;
}
