// The receipt fixtures against the test server of tools/firebird.sh (OnTestServer): the database access started,
// database-less mode off, and the library's own connection ended with each test. Linux only: there is no
// Firebird client under Wine.
#pragma once

#include <gtest/gtest.h>

#include "bridge/BridgeState.h"
#include "bridge/driver/Zolvane.h"
#include "database/IBX.h"
#include "database/uIxDB.h"
#include "standins/host/ServerSettings.h"

template <class Base>
class OnTestServer : public Base {
 public:
  // The client library is loaded by the real Env, which the fixture's fake one does not forward to.
  static void SetUpTestSuite() { IBClient(); }
  void SetUp() override {
    Base::SetUp();
    ASSERT_TRUE(server_.loaded) << "no server settings: run through ctest, which starts the server";
    DatabaseStartUp();
    this->Write("zolvane.ini", "[Dravel]\r\nDravelWithOutDB=0\r\n");
  }
  void TearDown() override {
    ResetBridgeState();  // the library's own connection ends with the test
    DatabaseShutDown();
    Base::TearDown();
  }
  // The fall-back connection to the test server, as a driver file's reading leaves it.
  void ConnectByName() {
    BridgeState().DBName = server_.Dsn();
    BridgeState().DBUser = server_.user;
    BridgeState().DBPassword = server_.password;
  }

  const standin::ServerSettings& server_ = standin::ServerSettings::Get();
};

// Starts a stopped test server again at the end of its scope, whatever happened in it.
struct ServerBack {
  const standin::ServerSettings& Server;
  ~ServerBack() { EXPECT_TRUE(Server.Control("resume")); }
};
