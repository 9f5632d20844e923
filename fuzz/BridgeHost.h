// The host and the lower driver of the bridge's fuzz targets.
//
// `StartBridge` loads the library the way a host does (the load hook, then Init) in a folder of its own under
// an Env that finds the library there, never sleeps, and answers the lower driver's and the marking-check
// library's entry points from `Answers`, which a target fills from its input before each call of an export.
// The driver is initialised once and stays so for the whole run.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bridge/driver/uKolfa_types.h"
#include "zolvane/Zolvane.h"

namespace zvfuzz {

struct DriverAnswers {
  int32_t Result = 0;          // every entry point's return value
  ZFKStatus Status{};          // copied into each record the bridge offers, `Size` excepted
  std::string Xml;             // the answer text: written into a buffer the bridge offers (cut to it), else
                               // pointed to by `XMLBuffer` (a zero byte follows); none when `XmlSet` is false
  bool XmlSet = false;
  int32_t XmlSize = 0;         // `XMLBufferSize` then
  ZFKLastLogicError LogicError{};
  std::string MarkingAnswer;   // the marking-check library's answer (a zero byte follows)
  bool MarkingAnswerSet = false;
};
extern DriverAnswers Answers;

// The next bytes of the input as a record of the driver's, zero bytes where the input ends.
template <typename T>
void TakeRecord(FuzzedDataProvider& In, T& Record) {
  std::vector<uint8_t> bytes = In.ConsumeBytes<uint8_t>(sizeof(T));
  bytes.resize(sizeof(T));
  std::memcpy(&Record, bytes.data(), sizeof(T));
}

// A status answer from the input: the record, every entry point's result, and whether and with which size
// the record points to the answer text (which the caller sets).
void TakeStatusAnswer(FuzzedDataProvider& In);

// Writes a file into the library's folder (a template the library reads, say).
void WriteHostFile(const std::string& Name, const std::string& Data);

// Once per process, from the targets' LLVMFuzzerInitialize (BridgeHost.cpp); later calls do nothing. The
// library's start-up makes that folder the current one.
void StartBridge();

}  // namespace zvfuzz
