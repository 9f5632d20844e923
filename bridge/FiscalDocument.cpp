/*
 * Sends a document to the lower driver as UTF-8 and turns its answer back to ANSI; the buffer must
 * still be alive when AnswerText runs.
 */
#include "bridge/FiscalDocument.h"

#include "bridge/Status.h"
#include "platform/Env.h"

// The entry point is called unchecked, so callers test it first, as ZdfkCreateOrder does.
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
