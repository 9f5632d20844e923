// The closing of a receipt, its third and last call: `EndFiscalReceipt` (and `ReturnGoods`, which only
// logs its arguments first) turns the host's five payment sums into integer payment elements, appends
// them and the closing tags (a single payment for a cash deposit or withdrawal), adds the cancellation
// block of a cancelling document, waits for the lower driver, puts the register's next receipt number into
// the head, sends the document, lets the cashier waive result 200 when section "error_handling" of
// zolvane.ini has an entry for it, keeps the lower driver's answer with the instance, opens the drawer
// after success when configured, and deletes the instance file in every case. The host command dispatcher
// closes its cash deposits and withdrawals with the same body.
#pragma once

#include <cstdint>

class TFiscRegDriver;

// The lower driver's code (200 may become 0 through the ignore question); 0 for a receipt without items
// (nothing sent); 999 for a driver that is not initialised or `CheckResultAlwaysWrong` (nothing touched)
// and for any failure inside the library.
int32_t DoEndFiscalReceipt(TFiscRegDriver* Driver, double CashSum, double CardSum1, double CardSum2,
                           double CardSum3, double CardSum4, const char* ParamStr);
// The same after six lines of its arguments.
int32_t DoReturnGoods(TFiscRegDriver* Driver, double CashSum, double CardSum1, double CardSum2, double CardSum3,
                      double CardSum4, const char* ParamStr);
// The ignore question for result 200 when "error_handling" has an entry for it: Yes turns it into 0.
void manualErrorHandling(TFiscRegDriver* Driver, int32_t& Result);
