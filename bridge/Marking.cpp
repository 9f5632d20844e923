// The permit-mode check through the marking-check library, and the CHECKMARKING document.
#include "bridge/Marking.h"

#include <pugixml.hpp>

#include "bridge/BridgeLog.h"
#include "bridge/BridgeText.h"
#include "bridge/ErrorText.h"
#include "platform/Env.h"
#include "support/DesX.h"
#include "support/QELParamStr.h"
#include "support/QELstr.h"

using bridgelog::CaughtMessage;

namespace {

// Texts go through pugixml as they are: both directions are declared UTF-8, which pugixml passes on
// unchanged, so windows-1251 bytes stay windows-1251.
struct TStringWriter : pugi::xml_writer {
  std::string Text;
  void write(const void* data, size_t size) override { Text.append(static_cast<const char*>(data), size); }
};

std::string NodeText(const pugi::xml_node& Node) {
  TStringWriter w;
  Node.print(w, "", pugi::format_raw, pugi::encoding_utf8);
  return w.Text;
}

}  // namespace

void LoadTrueMarkCheckLibrary() {
  if (BridgeState().TrueMarkCheckLibrary) return;
  std::string own = GetDllFileName();
  std::string path = own.substr(0, bridgetext::FileNameStart(own)) + kTrueMarkLibraryName;
  zplat::Env* env = zplat::GetEnv();
  BridgeState().TrueMarkCheckLibrary = env->LoadModule(path);
  if (BridgeState().TrueMarkCheckLibrary)
    BridgeState().CheckAccessModeXMLCall =
        reinterpret_cast<TCheckAccessModeXMLCall>(env->FindSymbol(BridgeState().TrueMarkCheckLibrary, "CheckAccessModeXMLCall"));
}

void FreeTrueMarkCheckLibrary() {
  if (!BridgeState().TrueMarkCheckLibrary) return;
  zplat::GetEnv()->UnloadModule(BridgeState().TrueMarkCheckLibrary);
  BridgeState().TrueMarkCheckLibrary = nullptr;
  // Must go together with the handle: `CheckMarkingAccessMode` tests only this pointer and would
  // otherwise call into an unloaded library.
  BridgeState().CheckAccessModeXMLCall = nullptr;
}

std::string MakeCheckCodesRequest(const std::string& MarkData, const std::string& Description) {
  pugi::xml_document doc;
  pugi::xml_node decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "windows-1251";
  pugi::xml_node item = doc.append_child("CheckCodesRequest").append_child("Codes").append_child("Item");
  item.append_attribute("MarkingData") = Base64Encode(MarkData).c_str();
  item.append_attribute("Description") = Description.c_str();
  TStringWriter w;
  doc.save(w, "", pugi::format_raw, pugi::encoding_utf8);
  return w.Text;
}

std::string CheckMarkingAccessMode(const std::string& MarkData, const std::string& Description) {
  if (MarkData.empty()) return std::string();
  LoadTrueMarkCheckLibrary();
  if (!BridgeState().CheckAccessModeXMLCall) return std::string();
  std::string request = MakeCheckCodesRequest(MarkData, Description);
  try {
    const char* answer = nullptr;
    BridgeState().CheckAccessModeXMLCall(0, request.c_str(), &answer);
    // No answer reads as an empty one, which the XML reader rejects.
    std::string text = answer ? answer : "";
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) throw Exception(parsed.description());
    pugi::xml_node root = doc.document_element();
    if (!root) throw Exception("No document element found");

    pugi::xml_attribute code = root.attribute("ErrorCode");
    // A code that does not read as a number is a refusal without a code, never a pass.
    int32_t Code = code ? ParamStrToInt(code.value(), -1) : -1;
    pugi::xml_attribute msg = root.attribute("ErrorMsg");
    std::string Msg = msg ? std::string(msg.value()) : Description + ": " + kAccessModeRefusedText;
    if (Code != 0) {
      BridgeState().MarkingErrorCode = Code;
      throw Exception(Msg);
    }
    pugi::xml_node fragment = root.child("Codes").child("Item").child("RawItemTag").first_child();
    return fragment ? NodeText(fragment) : std::string();
  } catch (...) {
    std::string message = CaughtMessage();
    SetNonFiscalError(message);
    throw Exception(message);
  }
}
