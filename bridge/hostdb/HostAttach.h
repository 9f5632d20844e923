// The chief header of bridge/hostdb/, the bridge's side of the host's database: here the host's attachment;
// beside it the database lookups (DBLookups.h).
//
// The host's attachment to the library and the database-less mode.
//
// `PosInit` hands over the host's callback (the "callback" key: the address of a stdcall function that
// answers the host's database connection handle for the name "GET_DBHANDLE") and the host's open
// connection handle ("DBHandle"), and passes its string on to the lower driver's `ZFKPosInit`. The first
// `PosInit` (or the first database lookup, DBLookups.h) creates the global database object, which lives
// until an unload that the process outlives (on Windows until the process ends) and is never detached at
// the process end (BridgeState.h); `Done` resets neither it nor the callback. In database-less mode ("DravelWithOutDB"
// = 1 in section "Dravel" of the library's own ini, read afresh at every call) no database object is made
// and no lookup touches a database. The callback and the database object are members of the bridge state
// (BridgeState.h). Used by the exports and by the database lookups.
#pragma once

#include <cstdint>
#include <string>

#include "bridge/driver/uKolfa_types.h"
#include "database/uIxDB.h"

class TFiscRegDriver;

inline constexpr char kDravelSection[] = "Dravel";
inline constexpr char kDravelWithOutDBKey[] = "DravelWithOutDB";

// The global database object (`_ixDB` of the bridge state), created when it does not exist yet.
TixDB& CreateGlobalDB();

// Whether "DravelWithOutDB" of the library's own ini is exactly 1.
bool IsDravelWithOutDB();
// The same answer in Flag and as the result, with its debug line.
bool AlwaysTrueWhenDravelWithOutDB(bool& Flag);
bool WithOutDB();

// The body of the export `PosInit` on Driver (nullptr when there is none). Always true; never raises.
bool DoPosInit(TFiscRegDriver* Driver, const char* ParamStr);
