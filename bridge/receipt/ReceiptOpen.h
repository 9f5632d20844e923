// The opening of a receipt, the first of its three calls: `BeginFiscalReceipt` registers the instance
// that the host names, clears the driver's receipt counters, decides the document type (sale, return or
// cancellation, cash deposit or withdrawal, debtor's invoice), gathers what the head needs from the host's
// parameter string, the driver settings and the host's database, and writes the head into the instance
// file. The items and the closing continue that text; the host command dispatcher opens cash deposits and
// withdrawals through the same body.
#pragma once

#include <cstdint>

class TFiscRegDriver;

// 0 when the head is written; 999 for a driver that is not initialised (nothing touched), a failed lookup
// (the message becomes the last result text) or a file that cannot be written (the pending error is set).
int32_t DoBeginFiscalReceipt(TFiscRegDriver* Driver, const char* ParamStr);
