// The reading of a driver file and of the database settings: `InitFisc`, which makes one driver file
// ready (its object found or made, its settings read, its lower driver loaded, given its parameter XML and
// started), and the library's own file names it needs. Used by the lifecycle (Lifecycle.h) and, for the
// file names, by every part that reads a file beside the library.
//
// Settings that belong to the process rather than to one object (BridgeState.h) are set by every reading
// of a driver file, so the driver file read last decides them. The database settings come from section
// "database" of the library's own ini; the default user name is a deployment setting there as well: key
// "DefaultDBUser", "SYSDBA" when it is missing. The database password is never written to the log.
#pragma once

#include <cstdint>
#include <string>

inline constexpr char kDatabaseSection[] = "database";
inline constexpr char kDefaultDBUserKey[] = "DefaultDBUser";
inline constexpr char kShippedDefaultDBUser[] = "SYSDBA";

// The library's full file name, and that name with the extension ".ini".
std::string GetDllFileName();
std::string GetDllIniFileName();
// The library's folder without a closing separator.
std::string GetDllDirectory();
// The file's size; with a Buffer also its bytes. Raises `Exception` when the file cannot be read.
int32_t ReadWholeFile(const std::string& FileName, std::string* Buffer);

// True when the named driver file is initialised (now or before) and has become the current driver.
// Never raises. A driver object keeps at most one reference to its lower driver's library: a retry after a
// failed initialisation releases the one it loaded before.
bool InitFisc(const std::string& FileName);
