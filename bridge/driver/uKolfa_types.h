// The lower fiscal-register driver's side of the boundary: its packed records and its entry points.
//
// The lower driver is a separate library loaded at run time; the bridge calls it through the `ZFK` entry
// points with the standard Windows calling convention, and it calls the bridge back through
// `InterfaceCallbackProc`. The records below cross that boundary byte for byte, so their layout is fixed
// (packed, little-endian, 32-bit addresses) and checked at compile time. The simulated register of the
// tests includes this header too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The calling convention and the status record, which the host receives as they are.
#include "zolvane/Zolvane.h"

#pragma pack(push, 1)

// A text of one length byte followed by up to N - 1 characters.
template <size_t N>
struct ShortString {
  uint8_t Length;
  char Chars[N - 1];
};

struct ZFKLastLogicError {
  uint32_t Size;  // 520
  int32_t LogicError;
  ShortString<256> AnsiText;
  ShortString<256> Utf8Text;
};

struct DlgInfo {
  int32_t Size;
  ShortString<256> Message;
  ShortString<256> Header;
  uint8_t DlgType;
  uint8_t ShowHere;
  uint16_t Buttons;
  int32_t Result;
  uint32_t Timeout;
};

// The notice of callback FuncID 5: only the text address at offset 8 is read.
struct DlgNotice {
  uint32_t Reserved0;
  uint32_t Reserved1;
  uint32_t Text;  // address of a zero-terminated 8-bit text
  uint32_t Reserved3;
  uint32_t Reserved4;
};

#pragma pack(pop)

static_assert(sizeof(void*) == 4, "the lower-driver records carry 32-bit addresses");
static_assert(sizeof(ZFKStatus) == 108);
static_assert(offsetof(ZFKStatus, NotReady) == 4);
static_assert(offsetof(ZFKStatus, Busy) == 5);
static_assert(offsetof(ZFKStatus, CannotPrintUnfiscal) == 6);
static_assert(offsetof(ZFKStatus, QueueSize) == 7);
static_assert(offsetof(ZFKStatus, DrawerOpened) == 11);
static_assert(offsetof(ZFKStatus, ShiftState) == 12);
static_assert(offsetof(ZFKStatus, SerialNum) == 13);
static_assert(offsetof(ZFKStatus, LastShiftNum) == 49);
static_assert(offsetof(ZFKStatus, LastDocNum) == 51);
static_assert(offsetof(ZFKStatus, LastReceiptNum) == 55);
static_assert(offsetof(ZFKStatus, SaledValue) == 59);
static_assert(offsetof(ZFKStatus, CashRegValue) == 67);
static_assert(offsetof(ZFKStatus, PaperStatus) == 75);
static_assert(offsetof(ZFKStatus, XMLBuffer) == 79);
static_assert(offsetof(ZFKStatus, XMLBufferSize) == 83);
static_assert(offsetof(ZFKStatus, EKLZNearEnd) == 87);
static_assert(offsetof(ZFKStatus, OFDUnsentCount) == 88);
static_assert(offsetof(ZFKStatus, OFDOldestUnsent) == 92);
static_assert(offsetof(ZFKStatus, OFDOldestUnsentTime) == 96);
static_assert(offsetof(ZFKStatus, InternalDate) == 100);
static_assert(offsetof(ZFKStatus, InternalTime) == 104);

static_assert(sizeof(ZFKLastLogicError) == 520);
static_assert(offsetof(ZFKLastLogicError, LogicError) == 4);
static_assert(offsetof(ZFKLastLogicError, AnsiText) == 8);
static_assert(offsetof(ZFKLastLogicError, Utf8Text) == 264);

static_assert(sizeof(DlgInfo) == 528);
static_assert(offsetof(DlgInfo, Message) == 4);
static_assert(offsetof(DlgInfo, Header) == 260);
static_assert(offsetof(DlgInfo, DlgType) == 516);
static_assert(offsetof(DlgInfo, ShowHere) == 517);
static_assert(offsetof(DlgInfo, Buttons) == 518);
static_assert(offsetof(DlgInfo, Result) == 520);
static_assert(offsetof(DlgInfo, Timeout) == 524);

static_assert(sizeof(DlgNotice) == 20);
static_assert(offsetof(DlgNotice, Text) == 8);

// The callback the bridge hands to the lower driver.
using TInterfaceCallbackProc = void(ZFK_STDCALL*)(int32_t ModuleHandle, int32_t Number, int32_t FuncID,
                                                   int32_t ProtocolVersion, void* FuncParams);

// The lower driver's entry points, in the bridge's order.
using TZFKInit = int32_t(ZFK_STDCALL*)(int32_t Number, const char* Params, TInterfaceCallbackProc Callback,
                                       int32_t Reserved);
using TZFKInitXML = int32_t(ZFK_STDCALL*)(int32_t Number, const char* ParamsXml, TInterfaceCallbackProc Callback,
                                          int32_t Reserved, char* Answer);
using TZFKStarted = int32_t(ZFK_STDCALL*)(int32_t Number);
using TZFKUnfiscalPrint = int32_t(ZFK_STDCALL*)(int32_t Number, const char* Block, int32_t Reserved);
using TZFKFiscalDocument = int32_t(ZFK_STDCALL*)(int32_t Number, const char* Document, ZFKStatus* Status,
                                                 int32_t* FieldsFilled);
using TZFKGetLastLogicError = int32_t(ZFK_STDCALL*)(int32_t Number, ZFKLastLogicError* Error);
using TZFKMenuOperation = int32_t(ZFK_STDCALL*)(int32_t Number, const char* OperationXml, int32_t* Param);
using TZFKOpenDrawer = int32_t(ZFK_STDCALL*)(int32_t Number, int32_t DrawerNum);
using TZFKGetStatus = int32_t(ZFK_STDCALL*)(int32_t Number, ZFKStatus* Status, int32_t Fields);
using TZFKDone = int32_t(ZFK_STDCALL*)(int32_t Number);
using TZFKPosInit = int32_t(ZFK_STDCALL*)(const char* ParamStr);

// Reads a length-prefixed text without ever reading past its field: a length byte beyond the field is cut
// to the field. Any record field of a length byte and its characters (`ShortString`, the status's
// `SerialNum`).
template <typename S>
inline std::size_t ShortStringLength(const S& s) {
  constexpr std::size_t kChars = sizeof(S::Chars);
  return s.Length <= kChars ? s.Length : kChars;
}
// The text of such a field, read by the same rule.
template <typename S>
std::string ShortStringText(const S& Field) {
  return std::string(Field.Chars, ShortStringLength(Field));
}
