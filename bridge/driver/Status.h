// Status questions to the lower driver, the busy wait before documents, and the cash drawer.
//
// The lower driver reports its state through one packed `ZFKStatus` record (uKolfa_types.h). Every
// question takes a fresh record of its own and names the wanted fields by a mask; the driver's answer code
// is never looked at, only the record. A driver without `ZFKGetStatus` is never asked: the questions then
// answer 0 (or nothing). The `Do...` bodies serve the exports (exports.cpp) with the current driver, which
// may be nullptr (no driver at all: treated as a driver that is not initialised and has no entry points);
// the receipt, report and command code calls the bodies and the inner questions with its own driver.
#pragma once

#include <cstdint>
#include <string>

#include "bridge/driver/uKolfa_types.h"

class TFiscRegDriver;

// The field masks of the questions.
inline constexpr int32_t kMaskBusy = 0x0002;
inline constexpr int32_t kMaskPaperStatus = 0x0020;
inline constexpr int32_t kMaskLastDocNum = 0x0800;
inline constexpr int32_t kMaskLastReceiptNum = 0x1000;
inline constexpr int32_t kMaskOFD = 0x4000;
inline constexpr int32_t kMaskSerialNum = 0x4200;

// A fresh record: `Size` 108, every other byte 0, so no answer buffer is offered.
void InitZFKStatus(ZFKStatus& Status);
ZFKStatus NewZFKStatus();


// The zero-terminated text that `XMLBuffer` points to, "" when it is 0. With `XMLBufferSize` above 0 no
// byte beyond that size is read, so a buffer without a zero byte still ends.
std::string XMLBufferText(const ZFKStatus& Status);

// The 23-line dump of a record for the log. A `ShiftState` outside the three known values shows as its
// number.
std::string ZFKStatusToStr(const ZFKStatus& Status);

// Polls the busy flag at most ten times, one second apart; the caller then goes on in any case. Never
// raises: a failure becomes the driver's last result text.
void WaitBusy(TFiscRegDriver* Driver);
// The text of a failure that escaped a guarded call into the lower driver.
inline constexpr char kLowerDriverBugText[] = "Bug in the lower dirver";
// `WaitBusy`; should anything still escape, logs it under "[CallerTag]" and raises `kLowerDriverBugText`.
void WaitBusyOrRaise(TFiscRegDriver* Driver, const std::string& CallerTag);
// `WaitBusyOrRaise` framed by the caller's tag; raises `kLowerDriverBugText` should anything still escape.
void WaitForBusy(TFiscRegDriver* Driver, const std::string& CallerTag);

// The number queries answer 0 on failure (the message becomes the last result text) and without the entry
// point.
int32_t GetLastReceiptNumberFromDrv(TFiscRegDriver* Driver);
int32_t DoGetLastDocNumberFromDrv(TFiscRegDriver* Driver);
// "" without the entry point. Errors reach the caller.
void GetFiscalSerialNum(TFiscRegDriver* Driver, std::string& SerialNum);
// Errors reach the caller.
int32_t GetOFDUnsentCount(TFiscRegDriver* Driver);
// Days since the oldest unsent document (today's day number minus its date), 0 when there is none.
int32_t GetOFDOldestUnsent(TFiscRegDriver* Driver);

// The paper state as the lower driver codes it; 0 when `PaperStatusAlwaysOK` is set, without the entry
// point, and when the status call fails (the message then becomes the last result text).
int32_t DoGetPaperStatus(TFiscRegDriver* Driver);
// 0 after writing the OFD warning into Dest (at most 90 characters and a zero byte); 999 when there is
// nothing to warn about, on any failure, and for a Dest of nullptr (nothing is written then).
int32_t DoGetLastWarningMessage(TFiscRegDriver* Driver, char* Dest);
// The lower driver's answer to opening the drawer; 999 without the entry point or on failure.
int32_t DoOpenDrawer(TFiscRegDriver* Driver, int32_t DrawerNum);
// The host's three values handed to `ZFKGetStatus` unchanged and its answer returned. Without a driver or
// without the entry point: 999, the host's record left as it was.
int32_t DoGetZFKStatus(TFiscRegDriver* Driver, int32_t Number, ZFKStatus* Status, int32_t Fields);
