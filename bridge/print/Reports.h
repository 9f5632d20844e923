// The fiscal register's reports: X, Z and the shift-opening report.
//
// The exports `PrintXReport`, `PrintZReport` and `PrintOpenShiftReport` run `PrintUniReport` on the current
// driver with their report type. It sends a short `FiscalDocument` of type "Report" with
// `ZFKFiscalDocument` (no answer buffer, no pause before it) and turns the answer into the result: the lower
// driver's code, except that a device reporting itself not ready gives 999 and the shift-opening report
// takes 205 (shift already open) for success. After a successful X or Z report the drawer opens when the
// driver is configured so. No receipt instance or database is involved; no error leaves it.
#pragma once

#include <cstdint>

class TFiscRegDriver;

// The report types; the names that go into the document are in Reports.cpp.
enum TReportType : uint8_t {
  rtX = 0,
  rtZ = 1,
  rtBriefByDate = 2,
  rtDetailByDate = 3,
  rtBriefByNumber = 4,
  rtLastShift = 5,
  rtByArticul = 6,
  rtZeroCheck = 7,
  rtOFDStatus = 8,
  rtOpenShiftReport = 9,
};

// 0 for success, the lower driver's code, or 999 (a driver that is not initialised or none, no
// `ZFKFiscalDocument`, a device not ready, any failure inside the library).
int32_t PrintUniReport(TFiscRegDriver* Driver, TReportType ReportType, const char* ParamStr);
