// The host's general-purpose entry: `Command` and its dispatcher `DoCommand`.
//
// The host names the command with the key "CMD" of a parameter string in a buffer of its own; the
// commands that answer values write an updated string back into that buffer. The dispatcher is a table
// from command name to one small function each, with one shared epilogue (the print that CUTCHECK and
// BARCODE ask for, the removal of a receipt instance on "isFinalRequest" = 1, the closing log lines);
// the work itself belongs to the printing, the receipts, the order creation, the marking check and the
// status questions.
//
// The buffer: no size is passed. A string written back is written whole, with its zero byte; the host
// gives a buffer large enough for its own string plus the keys that the command sets. A value that comes
// from the register's answer (GlobalId, ORDERNUM, SERIALNUMBER, CHECKMARKING's Result and Message) is the
// one part the host cannot know: it is written back with at most kMaxRegisterValue characters, so that the
// host can size its buffer all the same.
#pragma once

#include <cstddef>
#include <cstdint>

class TFiscRegDriver;

// The most characters, as written (escaped), of one value from the register's answer: room for any real
// global id, order number, serial number or marking-check message.
inline constexpr size_t kMaxRegisterValue = 255;

// The control-tape requests, passed to `ZFKMenuOperation` as 8-bit text.
inline constexpr char kPrintControlTape[] =
    R"(<MENUOPERATION operationId="{ED78AB6A-A988-4693-BF20-73592E6B5FCC}" parameter="0"/>)";
inline constexpr char kShowControlTape[] =
    R"(<MENUOPERATION operationId="{0C3283CF-DCA6-482F-9A71-A981E9A9D115}" parameter="1"/>)";

// The command's result; 999 for a driver that is not initialised (or none: then nothing is logged and
// the buffer and the receipt list stay untouched) and when an error escapes the command's work.
int32_t DoCommand(TFiscRegDriver* Driver, char* ParamStr);
