// The chief header of bridge/receipt/, a fiscal receipt from its opening to its closing: here the receipt
// instances and their files; beside it the opening (ReceiptOpen.h), the items (ReceiptItem.h) with their
// tag values (ItemTLV.h) and marking checks (Marking.h), the closing (ReceiptClose.h), the money
// (Money.h) and the head of every fiscal document (DocumentHead.h).
//
// Receipt instances and their files: the process-wide list of open receipts and the file in which each
// receipt's fiscal document grows between the host's calls.
//
// A receipt is named by the host's "ReceiptInstanceGUID" in every call of its life: the opening registers
// it (`GuidAdd`) and writes the document head, each item reads the whole file and writes it back, the
// closing sends it and deletes the file. The instance stays listed after its closing, holding the lower
// driver's answer in `ResultXML`, until a host command carrying "isFinalRequest" removes it or the driver
// shut-down frees the whole list.
//
// Instance files lie in the folder "tmp" beside the library (the library folder itself when "tmp" cannot
// be made), named by the instance name and ".xml", and hold the 8-bit document exactly as it was joined.
// An instance name holding "\", "/" or ":", or one that Windows takes for a device ("CON", "COM1.x",
// "lpt2 "), names no file at all, so nothing outside that folder is ever read, written or deleted.
//
// Locks: the list's own lock guards each search, addition and removal and is never held while a file is
// touched; the global lock (`GlobalLock` of BridgeState.h) is held only while one file is written. The
// two are never held together. `GuidFind` hands out an instance after the list's lock is released;
// callers use its `ResultXML` from the host's thread without a lock.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Mutex.h"

class TFiscRegDriver;

class TReceipt {
 public:
  explicit TReceipt(const std::string& AGUID) : GUID(AGUID) {}
  TReceipt(const TReceipt&) = delete;
  TReceipt& operator=(const TReceipt&) = delete;

  std::string GUID;       // the host's "ReceiptInstanceGUID" exactly as sent, compared byte for byte
  std::string ResultXML;  // the lower driver's answer to the last document sent for this instance
};

// The open instances in the order of their registration; the list owns them.
class TReceiptList {
 public:
  TReceiptList() = default;
  TReceiptList(const TReceiptList&) = delete;
  TReceiptList& operator=(const TReceiptList&) = delete;

  // The first instance whose GUID equals GUID exactly, or nullptr.
  TReceipt* GuidFind(const std::string& GUID);
  // Registers GUID unless it is open already; Instance is the GUID in both cases.
  void GuidAdd(const std::string& GUID, std::string& Instance);
  // Removes and frees the instance when it is open.
  void GuidDelete(const std::string& GUID);
  int32_t Count();

 private:
  zplat::Mutex Lock_;
  std::vector<std::unique_ptr<TReceipt>> Items_;  // guarded by Lock_
};

// The process-wide list, created on first use.
TReceiptList* GetReceiptList();
// Frees the list with every instance in it; the next use creates a new, empty one.
void FreeReceiptList();

// The value of "ReceiptInstanceGUID", "" when missing.
void GetGuidFromParamstr(const std::string& ParamStr, std::string& GUID);
// GUID when that instance is open, else "".
void GetInstanceReceipt(const std::string& GUID, std::string& Instance);

// Whether an instance name may name a file: it holds none of "\", "/" and ":", and its part before the
// first "." is, without trailing blanks and in any case, none of the device names CON, PRN, AUX, NUL,
// COM1 to COM9 and LPT1 to LPT9.
bool IsInstanceNameSafe(const std::string& Instance);
// The instance folder (made when missing), the separator, the instance name and ".xml". The name is used
// unchanged; check it with `IsInstanceNameSafe` first.
std::string GetFiscalXMLFileName(const std::string& Instance);

// The whole file up to its first zero byte; "" (and an error line in the log) on any failure.
void ReadFromFile(const std::string& FileName, std::string& Text);
// Creates or replaces the file with Text under the global lock: 0, or 999 with the pending non-fiscal
// error set to the system's message and the file name in parentheses.
int32_t WriteToFile(const std::string& FileName, const std::string& Text);

void GetFiscalXML(const std::string& Instance, std::string& Text);
// The file holds Text up to its first zero byte. ZeroFree: how long a beginning of Text is known to hold
// none (what GetFiscalXML read), which the write does not look through again.
int32_t SetFiscalXML(const std::string& Instance, const std::string& Text, size_t ZeroFree = 0);
// Deletes the instance file when there is one; a refused deletion leaves it without a message.
void DeleteFiscalXML(const std::string& Instance);

// `ResetReceipt`: deletes the instance file, leaves the instance listed and the counters as they are, and
// clears `PendingBills`. 999 when the driver is not initialised (nothing touched), else 0.
int32_t DoResetReceipt(TFiscRegDriver* Driver, const char* ParamStr);
