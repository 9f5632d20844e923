#include "bridge/driver/FiscalDocument.h"

#include <algorithm>

#include "bridge/BridgeLog.h"
#include "bridge/driver/ErrorText.h"
#include "bridge/driver/Status.h"
#include "bridge/driver/Zolvane.h"
#include "platform/Env.h"
#include "support/QELstr.h"

using bridgelog::CaughtMessage;
using bridgelog::LogDetail;

int32_t SendFiscalDocument(TFiscRegDriver* Driver, const std::string& Document, ZFKStatus& Status,
                           TAnswerBuffer* Buffer, int32_t* FieldsFilled) {
  std::string utf8 = zplat::GetEnv()->AnsiToUtf8(Document);
  Status = NewZFKStatus();
  if (Buffer) {
    Status.XMLBuffer = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(Buffer->Data()));
    Status.XMLBufferSize = TAnswerBuffer::kSize;
  }
  int32_t fields = 0;
  return Driver->ZFKFiscalDocument(1, utf8.c_str(), &Status, FieldsFilled ? FieldsFilled : &fields);
}

std::string AnswerText(const ZFKStatus& Status) { return zplat::GetEnv()->Utf8ToAnsi(XMLBufferText(Status)); }

void SleepFRSleep(const TFiscRegDriver* Driver) {
  zplat::GetEnv()->SleepMs(static_cast<uint32_t>(std::max<int32_t>(Driver->FRSleep, 0)));
}

std::string NewGuidText() {
  zplat::Guid guid{};
  if (!zplat::GetEnv()->NewGuid(guid)) throw Exception("No GUID could be made");
  return zplat::GuidToString(guid);
}

void SendForAnswer(TFiscRegDriver* Driver, const std::string& Tag, const std::string& Document,
                   const std::function<void(const std::string& Answer)>& Read) {
  if (!Driver->ZFKFiscalDocument) return;
  TAnswerBuffer buffer;
  ZFKStatus status;
  SleepFRSleep(Driver);
  int32_t code = SendFiscalDocument(Driver, Document, status, &buffer);
  if (code != 0) {
    LogDetail(Tag + " : ErrorMessage = " + GetLastErrorText(Driver));
    return;
  }
  LogDetail(Tag + " : Buf CALL");
  LogDetail(Tag + " : XMLBufferSize=" + std::to_string(status.XMLBufferSize));
  if (status.XMLBufferSize > 0) {
    try {
      std::string answer = AnswerText(status);
      LogDetail(Tag + " : XMLBuffer=" + answer);
      Read(answer);
    } catch (...) {
      LogDetail(Tag + " : Error: " + CaughtMessage());
    }
  }
  LogDetail(Tag + " : Buf EXIT");
}
