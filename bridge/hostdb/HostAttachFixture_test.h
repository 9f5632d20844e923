// The fixture of the host-attachment and lookup tests: the printing fixture (print/PrintingFixture_test.h),
// with the library's own ini (zolvane.ini of the folder) as the default ini and "kassa.ini" as the driver
// file read last; the bridge state, the host's attachment with it, is fresh at the start and freed at the
// end of a test.
#pragma once

#include <string>

#include "bridge/BridgeState.h"
#include "bridge/driver/DriverFile.h"
#include "bridge/hostdb/HostAttach.h"
#include "bridge/print/PrintingFixture_test.h"
#include "support/QELFiles.h"

class HostAttachTest : public PrintingTest {
 protected:
  void SetUp() override {
    PrintingTest::SetUp();
    SetDefaultIniFileName(GetDllIniFileName());
    BridgeState().FiscRegIniFileName = Folder.Path("kassa.ini");
  }
  void TearDown() override {
    PrintingTest::TearDown();
    ResetBridgeState();  // frees the database object
    SetDefaultIniFileName("");
  }

  // "DravelWithOutDB" of the library's own ini.
  void Dravel(const std::string& Value) { Folder.Write("zolvane.ini", "[Dravel]\r\nDravelWithOutDB=" + Value + "\r\n"); }
  // The driver file read last, with the given sections after "Main".
  void DriverFile(const std::string& Sections = "") { Folder.Write("kassa.ini", "[Main]\r\nDriverName=fr0\r\n" + Sections); }
};
