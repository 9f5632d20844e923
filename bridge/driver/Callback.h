// The lower driver's way back to the operator: `InterfaceCallbackProc`, which the bridge hands to the lower
// driver at initialisation, and the process-wide dialog switch `ShowMessages` (BridgeState.h).
//
// The lower driver calls back for a question with buttons (FuncID 1, a `DlgInfo`), a notice (FuncID 5) or a
// form that the bridge does not support. With dialogs on the operator answers in the platform's boxes
// (platform/Dialogs.h); with dialogs off the lower driver gets the Cancel answer after a second. Every call
// is traced in the process-wide log. No error leaves the callback: one raised inside it is logged at error
// level, and the lower driver gets its record as it then stands.
#pragma once

#include <cstdint>
#include <string>

#include "bridge/driver/uKolfa_types.h"

// The callback itself (the form of TInterfaceCallbackProc).
void ZFK_STDCALL InterfaceCallbackProc(int32_t ModuleHandle, int32_t Number, int32_t FuncID, int32_t ProtocolVersion,
                                       void* FuncParams);

// The log dump of a dialog record, nine lines joined with CR LF.
std::string DlgInfoToStr(const DlgInfo& Info);
// "[ Yes ] [ No ] " and so on, for the buttons of bits 0 to 10.
std::string DlgButtonsToStr(uint16_t Buttons);
