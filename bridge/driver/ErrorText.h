// The error texts that the host asks for after a failed export, and the pending non-fiscal error.
//
// `GetLastErrorText` builds the one text in a fixed order: "ФР не инициализирован" for a driver that is not
// initialised (or no driver at all); else a pending non-fiscal error, reported once; else the lower
// driver's last logic error (possibly replaced from section "Errors.FR" of the message file), or, for a
// driver without `ZFKGetLastLogicError`, the configured "ErrorText" with the last result text. The `Do...`
// bodies deliver it to the exports of exports.cpp; the marking check and the order creation call
// `GetLastErrorText` for their own answers. Texts are 8-bit windows-1251.
#pragma once

#include <cstdint>
#include <string>

class TFiscRegDriver;

inline constexpr char kNotInitializedText[] = "ФР не инициализирован";
inline constexpr char kNonFiscalErrorPrefix[] = "Не фискальная ошибка (Zolvane.dll): ";

// Sets the pending non-fiscal error (`NonFiscalErrorPending`, `NonFiscalErrorText` of the bridge state):
// when an instance file cannot be written, a debtor lookup fails, a committent lacks a taxpayer number or a
// marking check fails. Only `GetLastErrorText` reads and clears it.
void SetNonFiscalError(const std::string& Text);

std::string GetLastErrorText(TFiscRegDriver* Driver);

// The first step of every export but `GetLastErrorMessageEx`: the text that a size query kept is given up,
// so that only a buffered call right after its size query delivers it and any later one builds its own.
void BeginExportCall();

// The text as the host's counted string in the shared heap: *Result receives a new string (count 1) and
// the string it held before is released. Nothing is logged of its own.
void DoGetLastErrorMessage(TFiscRegDriver* Driver, char** Result);
// The text's length without the terminator; with a Dest, also the text and a zero byte copied there. -1
// when the text could not be built. A call without a Dest keeps the text it built, and a call with a Dest
// that follows it before any other export delivers exactly that text instead of building another.
int32_t DoGetLastErrorMessageEx(TFiscRegDriver* Driver, char* Dest);
// The same copy, Error only logged. A Dest of nullptr answers the length and copies nothing; -1 when the
// text could not be built (Dest untouched).
int32_t DoGetErrorMessage(TFiscRegDriver* Driver, int32_t Error, char* Dest);
// Shows the text in the plain message box, whatever the dialog switch says. Always true, also when
// building or showing the text failed (the log says why).
bool DoShowError(TFiscRegDriver* Driver, int32_t Error);
