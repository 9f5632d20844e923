// The folder of an end-to-end test laid out as a host's folder, named for the running test: the registers
// copied in under the library suffix, the driver files, the parameter file and the bridge library under the
// name a host loads it by, loaded from there as a host loads it. The end-to-end tests of tests/ share it;
// each writes its own scenarios and zolvane.ini.
//
//     zvtest::HostFolder folder;
//     folder.InstallRegister(ZV_SIMFR_PATH);                    // fr.so or fr.dll
//     folder.WriteDriverFile("fr.ini", "fr" + std::string(zvtest::kLibSuffix), "FRSleep=0\r\n");
//     folder.Write("paramxml.xml", zvtest::kEmptyParamXml);
//     std::unique_ptr<simfr::Module> library = folder.LoadBridgeLibrary(ZV_ZOLVANE_PATH);
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "standins/simfr/Module.h"
#include "tests/kit/HostLibrary.h"
#include "tests/kit/TestFolder.h"

namespace zvtest {

// A parameter file without parameters.
inline constexpr char kEmptyParamXml[] = "<xmlConfig></xmlConfig>";

class HostFolder : public TestFolder {
 public:
  HostFolder() : TestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name()) {}

  // A register: the build's Built copied in as Name + the library suffix; answers its path.
  std::string InstallRegister(const std::string& Built, const std::string& Name = "fr") const {
    return Install(Built, Name + kLibSuffix);
  }
  // A driver file naming the lower driver DriverName and the parameter file paramxml.xml, followed by
  // More: further lines of its "Main" section and its other sections.
  void WriteDriverFile(const std::string& File, const std::string& DriverName, const std::string& More = "") const {
    Write(File, "[Main]\r\nDriverName=" + DriverName + "\r\nParamXMLFile=paramxml.xml\r\n" + More);
  }
  // The bridge library: the build's Built copied in under the name a host loads it by; answers its path.
  std::string InstallBridgeLibrary(const std::string& Built) const { return Install(Built, kLibraryName); }
  // The same, then loaded from there (the caller checks that it loaded).
  std::unique_ptr<simfr::Module> LoadBridgeLibrary(const std::string& Built) const {
    return std::make_unique<simfr::Module>(InstallBridgeLibrary(Built));
  }
};

}  // namespace zvtest
