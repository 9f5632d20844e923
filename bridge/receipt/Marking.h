// The marking checks: the permit-mode check of a marking code by the optional marking-check library, and
// the CHECKMARKING fiscal document by which the lower driver checks a code.
//
// The item writer calls `CheckMarkingAccessMode` for each marked item of a sale receipt; the host command
// CHECKMARKING calls `CheckMarking`. The marking-check library (`kTrueMarkLibraryName`, beside this
// library's own file, never looked for in the current folder) is loaded at the first check that has
// marking data, and stays loaded until `DoneDriver` frees it, so only the first driver shut-down of `Done`
// does. A load that fails is tried again at the next check; a library without `CheckAccessModeXMLCall`
// stays loaded and the check stays off until it is freed. The library's handle and entry and
// `MarkingErrorCode` are process-wide (BridgeState.h) and taken without a lock: checks come from the
// host's thread one at a time. Texts are 8-bit windows-1251.
#pragma once

#include <cstdint>
#include <string>

#include "bridge/driver/uKolfa_types.h"

class TFiscRegDriver;

#if defined(_WIN32)
inline constexpr char kTrueMarkLibraryName[] = "TrueMarkCheckAccessMode.dll";
#else
inline constexpr char kTrueMarkLibraryName[] = "TrueMarkCheckAccessMode.so";
#endif

inline constexpr char kAccessModeRefusedText[] = "Проверка разрешительного режима не пройдена!";

// Loads the library when none is loaded yet and looks up its entry.
void LoadTrueMarkCheckLibrary();
// Frees the library, if loaded, and forgets its handle and entry.
void FreeTrueMarkCheckLibrary();

// The request for one code: the declaration, then CheckCodesRequest / Codes / Item with the attributes
// MarkingData (the Base64 text of the code) and Description, escaped by the XML writer.
std::string MakeCheckCodesRequest(const std::string& MarkData, const std::string& Description);

// The raw TLV fragment that the library's approval adds to the item, or "" (also when MarkData is empty or
// there is no library or entry: the check is skipped). A refusal or an answer that cannot be read sets the
// pending non-fiscal error and raises `Exception` with its message; a refusal also sets `MarkingErrorCode`.
std::string CheckMarkingAccessMode(const std::string& MarkData, const std::string& Description);

// The CHECKMARKING command's check of the host's "trueMarkData" by the lower driver: a "CheckMarking" fiscal
// document with the code's Base64 text goes to `ZFKFiscalDocument` with an answer buffer, and the driver's
// `CheckMarkingInfo` verdict becomes Out. Out is replaced by a parameter string of "Result" and "Message"
// only: "0" and "" unless the driver answered a verdict, and always when "CheckMarkingAlwaysOK" is set. A
// code not longer than `GtinLen` is not sent. Only the log tells the driver's failures apart; a failure of
// the busy wait before the document raises.
void CheckMarking(TFiscRegDriver* Driver, const std::string& ParamStr, std::string& Out);
