#include "bridge/print/Reports.h"

#include "bridge/BridgeLog.h"
#include "bridge/driver/FiscalDocument.h"
#include "bridge/driver/Status.h"
#include "bridge/driver/Zolvane.h"
#include "bridge/receipt/DocumentHead.h"
#include "support/QELTemplate.h"
#include "support/QELstr.h"

using bridgelog::CaughtMessage;
using bridgelog::LogError;
using bridgelog::LogInfo;

namespace {

const char* const kReportTypeNames[] = {"X",           "Z",        "BriefByDate", "DetailByDate", "BriefByNumber",
                                        "LastShift",   "ByArticul", "ZeroCheck",  "OFDStatus",    "OpenShiftReport"};

constexpr char kReportDocument[] =
    R"(<FiscalDocument DocType="Report"><Header><Restaurant Code="«ObjCode»" Name="«ObjName»"/><Operator Id="«Id»" Code="«Code»" Name="«Name»"/><Station Id="«StationId»" Code="«StationCode»" Name="«StationName»"/><Unfiscal><TextBlock>«TextHeader»</TextBlock></Unfiscal></Header><Report ReportType="«ReportTypeName»"/></FiscalDocument>)";

std::string ReportDocument(TFiscRegDriver* Driver, const std::string& Name, const std::string& ParamStr) {
  TOperatorValues op = GetOperatorValues(Driver, ParamStr);
  return FillTemplate(kReportDocument, {{"ObjCode", Driver->ObjCode},
                                        {"ObjName", Driver->ObjName},
                                        {"Id", op.Id},
                                        {"Code", op.Code},
                                        {"Name", op.Name},
                                        {"StationId", Driver->StationId},
                                        {"StationCode", Driver->StationCode},
                                        {"StationName", Driver->StationName},
                                        {"TextHeader", Driver->TextHeader},
                                        {"ReportTypeName", Name}});
}

}  // namespace

int32_t PrintUniReport(TFiscRegDriver* Driver, TReportType ReportType, const char* ParamStr) {
  const std::string name = TrimBlanks(kReportTypeNames[ReportType <= rtOpenShiftReport ? ReportType : rtX]);
  const std::string tag = "[PrintUniReport " + name + "]";
  int32_t result = 999;
  if (!Driver || !Driver->Initialized) return result;
  const bool openDrawerAfter = Driver->OpenCashDrawerAfterEndFiscal && (ReportType == rtX || ReportType == rtZ);
  const std::string params = ParamStr ? ParamStr : "";
  try {
    LogInfo(tag + ": ParamStr = " + params);
    WaitBusyOrRaise(Driver, "PrintUniReport " + name);
    if (!Driver->ZFKFiscalDocument) return result;
    ZFKStatus status;
    int32_t code = SendFiscalDocument(Driver, ReportDocument(Driver, name, params), status);
    LogInfo(tag + ": ZFKFiscalDocumentResult = " + std::to_string(code));
    Driver->LastResultText = std::to_string(code);
    if (!status.NotReady) result = ReportType == rtOpenShiftReport && code == 205 ? 0 : code;
    if (openDrawerAfter && result == 0) DoOpenDrawer(Driver, Driver->CashDrawerNumber);
    LogInfo(tag + ": result = " + std::to_string(result));
  } catch (...) {
    std::string msg = CaughtMessage();
    LogError(tag + ": " + msg);
    Driver->LastResultText = msg;
  }
  return result;
}
