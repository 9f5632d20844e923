// What the fault tests share: the receipt fixture with a shift at hand. A fault test arms a fault through the
// kit's Env, runs the calls it hits, and then checks the three things a host relies on after any fault:
// every export still answers (`EveryExportAnswers`, through the bodies the exports wrap), what was written
// before the fault is still there, and the next receipt goes through (`Receipt`).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bridge/Lifecycle.h"
#include "bridge/driver/ErrorText.h"
#include "bridge/driver/Status.h"
#include "bridge/driver/Zolvane.h"
#include "bridge/hostdb/HostAttach.h"
#include "bridge/print/Command.h"
#include "bridge/print/CorrectionReceipt.h"
#include "bridge/print/Reports.h"
#include "bridge/print/Unfiscal.h"
#include "bridge/receipt/ReceiptTestFixture_test.h"
#include "platform/Dialogs.h"
#include "platform/SharedHeap.h"

namespace faulttest {

class FaultTest : public receipttest::ReceiptTest {
 public:
  static std::string Guid(const std::string& Name) { return "&ReceiptInstanceGUID=" + Name; }

  int32_t Item(TFiscRegDriver* d, const std::string& Name, double Price = 1.0) {
    return DoPrintReceiptItem(d, "Блюдо", 1.0, Price, 1, "шт", 1, Guid(Name).c_str());
  }

  // A receipt of Items items under Name, paid in cash: the closing's result. Its opening and items must
  // go through.
  int32_t Receipt(TFiscRegDriver* d, const std::string& Name, int Items = 2) {
    EXPECT_EQ(DoBeginFiscalReceipt(d, Guid(Name).c_str()), 0) << d->LastResultText;
    for (int i = 0; i < Items; ++i) EXPECT_EQ(Item(d, Name), 0) << d->LastResultText;
    return DoEndFiscalReceipt(d, Items, 0, 0, 0, 0, Guid(Name).c_str());
  }

  // The number of items in the instance file.
  int ItemsIn(const std::string& Instance) {
    std::string doc = File(Instance);
    int n = 0;
    for (size_t at = doc.find("<Item "); at != std::string::npos; at = doc.find("<Item ", at + 1)) ++n;
    return n;
  }

  // The receipts that reached the register (the reports and print blocks of EveryExportAnswers aside).
  size_t ReceiptsSent() {
    size_t n = 0;
    for (const std::string& doc : Sent()) n += doc.find("<FiscalDocument DocType=\"Receipt\"") == 0;
    return n;
  }

  // The error text as the host reads it: its length first, then the text into a buffer of that size
  // (this reports a pending non-fiscal error once).
  std::string ErrorText() {
    int32_t n = DoGetLastErrorMessageEx(GetCurrentDriver(), nullptr);
    std::vector<char> buf(n > 0 ? n + 1 : 1, '\0');
    EXPECT_EQ(DoGetLastErrorMessageEx(GetCurrentDriver(), buf.data()), n);
    return buf.data();
  }

  // The body of every export but the receipt ones, on the current driver, with harmless arguments: none
  // may let an error out, and each answers one of its own values. The dialogs are answered here.
  void EveryExportAnswers() {
    TFiscRegDriver* d = GetCurrentDriver();
    zplat::ScopedDialogOperator nobody([](const zplat::DialogRequest&) { return 0; });
    char buf[4096];
    ZFKStatus status{};
    status.Size = sizeof(ZFKStatus);
    char* text = nullptr;
    const std::pair<const char*, std::function<void()>> bodies[] = {
        {"SetInstance", [&] { EXPECT_EQ(DoSetInstance("&x=1"), 0); }},
        {"GetPaperStatus", [&] { DoGetPaperStatus(d); }},
        {"GetLastDocNumberFromDrv", [&] { EXPECT_GE(DoGetLastDocNumberFromDrv(d), 0); }},
        {"GetLastWarningMessage", [&] { DoGetLastWarningMessage(d, buf); }},
        // The pass-through hands the driver's own error to its export, which answers 999 for it.
        {"GetZFKStatus", [&] { try { DoGetZFKStatus(d, 1, &status, 0); } catch (const Exception&) {} }},
        {"OpenDrawer", [&] { DoOpenDrawer(d, 1); }},
        {"GetLastErrorMessageEx", [&] { EXPECT_FALSE(ErrorText().empty()); }},
        {"GetErrorMessage", [&] { EXPECT_GT(DoGetErrorMessage(d, 0, buf), 0); }},
        {"GetLastErrorMessage", [&] { DoGetLastErrorMessage(d, &text); EXPECT_NE(text, nullptr); }},
        {"ShowError", [&] { EXPECT_TRUE(DoShowError(d, 0)); }},
        {"PrintLine", [&] { DoPrintLine(d, "строка", ""); }},
        {"PrintText", [&] { DoPrintText(d, "текст", ""); }},
        {"Disc_OR_Prem", [&] { DoDisc_OR_Prem(1.0, 0, "", "", ""); }},
        {"PrintXReport", [&] { PrintUniReport(d, rtX, ""); }},
        {"PrintCorrectionReceipt", [&] { DoPrintCorrectionReceipt(d, ""); }},
        {"ResetReceipt", [&] { EXPECT_EQ(DoResetReceipt(d, Guid("probe").c_str()), d && d->Initialized ? 0 : 999); }},
        {"PosInit", [&] { EXPECT_TRUE(DoPosInit(d, "")); }},
        {"Command", [&] {
           char command[256] = "&CMD=GETSERIALNUMBER";
           DoCommand(d, command);
         }},
    };
    for (const auto& [name, body] : bodies) EXPECT_NO_THROW(body()) << name;
    zplat::ReleaseHostString(&text);
  }
};

}  // namespace faulttest
