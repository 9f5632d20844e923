// The library's lifecycle and the choice of driver: the bodies of the exports `Init`, `Done`, `SetInstance`
// and `SetFiscReg`, one driver's shut-down, and the bridge's own part of loading and unloading, which the
// library's start-up and shut-down (LibMain.cpp) call.
#pragma once

#include <cstdint>

class TFiscRegDriver;

bool DoInit();
void DoDone();
void DoneDriver(TFiscRegDriver* Driver);
int32_t DoSetInstance(const char* ParamStr);
bool DoSetFiscReg(const char* NewFiscReg);

// The bridge's own start at load (after the log's), and its parts at unload: `LibDllProc(0)`, then
// `LibExitProc`, which closes the process-wide log unless the log's own shut-down, which follows, frees it
// with its closing banner.
void BridgeStart();
void LibDllProc(int32_t Reason);
void LibExitProc();
