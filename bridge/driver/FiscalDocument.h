// Sending one fiscal document to the lower driver with `ZFKFiscalDocument`, as every document of the bridge
// goes: the 8-bit text converted to UTF-8, a fresh `ZFKStatus`, optionally an answer buffer of the caller's
// own, and `FieldsFilled`. Used by receipts, marking checks, reports, order creation and the correction
// receipt.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bridge/driver/uKolfa_types.h"

class TFiscRegDriver;

// An answer buffer of the caller's own: 512,000 blanks over exactly that size, then one zero byte that is
// not counted. It must outlive the call and the reading of the answer.
class TAnswerBuffer {
 public:
  static constexpr int32_t kSize = 512000;
  TAnswerBuffer() : Bytes_(kSize + 1, ' ') { Bytes_[kSize] = '\0'; }
  TAnswerBuffer(const TAnswerBuffer&) = delete;
  TAnswerBuffer& operator=(const TAnswerBuffer&) = delete;
  char* Data() { return Bytes_.data(); }

 private:
  std::vector<char> Bytes_;
};

// The lower driver's result code. Status comes back as the driver left it; with a Buffer its address and
// size go into the record first. FieldsFilled goes in as 0, or as the caller's value, which then comes
// back as the driver left it. The caller has made sure that the driver offers `ZFKFiscalDocument`.
int32_t SendFiscalDocument(TFiscRegDriver* Driver, const std::string& Document, ZFKStatus& Status,
                           TAnswerBuffer* Buffer = nullptr, int32_t* FieldsFilled = nullptr);

// The answer that the record names after the call, converted to 8-bit text: "" when it names none; read no
// further than `XMLBufferSize` when that is above 0, and never past the first zero byte.
std::string AnswerText(const ZFKStatus& Status);

// The pause "FRSleep" before a receipt, an order creation, a marking check or a print; a negative setting
// pauses 0 ms, where the system's sleep would take it for some 49 days.
void SleepFRSleep(const TFiscRegDriver* Driver);

// A GUID made for one document, in the platform's 38-character text form; raises `Exception` when the
// platform cannot make one.
std::string NewGuidText();

// The exchange that the order creation and the marking check share, with the log lines (detail level) they
// share under Tag: "FRSleep" is slept, the document goes out with an answer buffer of the library's own;
// a failure logs the error text for the host ("Tag : ErrorMessage = ..."); a success logs "Tag : Buf
// CALL", the answer's size and, when it is above 0, the answer ("Tag : XMLBuffer=..."), which goes to Read
// (an error of Read is logged as "Tag : Error: " and its message), then "Tag : Buf EXIT". Nothing happens
// without `ZFKFiscalDocument`.
void SendForAnswer(TFiscRegDriver* Driver, const std::string& Tag, const std::string& Document,
                   const std::function<void(const std::string& Answer)>& Read);
