# The library's exports, each with its stdcall argument bytes and its fixed ordinal: the one list from which
# the Windows export file is made (bridge/CMakeLists.txt) and which the end-to-end tests read
# (tests/CMakeLists.txt). Their declarations are those of include/zolvane/Zolvane.h.
set(zv_exports
  GetZFKStatus@12:1 GetPaperStatus@0:2 PrintCorrectionReceipt@4:3 SetInstance@4:4 GetLastDocNumberFromDrv@0:5
  OpenDrawer@4:6 SetFiscReg@4:7 PrintText@8:8 PrintLine@8:9 Command@4:10 GetLastWarningMessage@4:11
  GetErrorMessage@8:12 GetLastErrorMessageEx@4:13 GetLastErrorMessage@4:14 ShowError@4:15
  PrintOpenShiftReport@4:16 PrintZReport@4:17 PrintXReport@4:18 ReturnGoods@44:19 EndFiscalReceipt@44:20
  Disc_OR_Prem@24:21 PrintReceiptItem@36:22 BeginFiscalReceipt@4:23 ResetReceipt@4:24 PosInit@4:25 Done@0:26
  Init@0:27)
