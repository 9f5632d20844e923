// The Firebird client library behind the database components (IBX.h), and the errors they raise:
// `EIBInterBaseError` for what the server or the client library reports, `EIBClientError` for what the
// components find themselves.
//
// The client library (`zplat::kIBClientLibraryName`: gds32.dll, libfbclient.so.2) is loaded through the Env on first
// use and is never unloaded: it runs threads of its own. Its declarations come from ibase.h; nothing of it is
// linked. Texts pass through as bytes in the connection's character set, which is windows-1251 for the
// system's own connection.
#pragma once

#include <ibase.h>

#include <cstdint>
#include <string>

#include "support/ForeignCall.h"
#include "support/QELstr.h"

// ---- errors ----

class EIBError : public Exception {
 public:
  using Exception::Exception;
};

// A failure reported in a status vector: its message is the client's own interpretation of the vector, its
// parts joined by blanks, without a final full stop.
class EIBInterBaseError : public EIBError {
 public:
  EIBInterBaseError(int32_t SQLCode, int32_t IBErrorCode, const std::string& Msg)
      : EIBError(Msg), SQLCode(SQLCode), IBErrorCode(IBErrorCode) {}
  int32_t SQLCode;      // isc_sqlcode of the vector
  int32_t IBErrorCode;  // the vector's first error code
};

// A misuse that the components find before the server is asked, or a client library that cannot be loaded.
class EIBClientError : public EIBError {
 public:
  using EIBError::EIBError;
};

// ---- the client library ----

// The entry points used, resolved by name; each is called guarded (support/ForeignCall.h).
struct TIBClientLibrary {
  TForeignEntry<decltype(&::isc_attach_database)> isc_attach_database;
  TForeignEntry<decltype(&::isc_detach_database)> isc_detach_database;
  TForeignEntry<decltype(&::isc_database_info)> isc_database_info;
  TForeignEntry<decltype(&::isc_start_multiple)> isc_start_multiple;
  TForeignEntry<decltype(&::isc_commit_transaction)> isc_commit_transaction;
  TForeignEntry<decltype(&::isc_rollback_transaction)> isc_rollback_transaction;
  TForeignEntry<decltype(&::isc_dsql_allocate_statement)> isc_dsql_allocate_statement;
  TForeignEntry<decltype(&::isc_dsql_prepare)> isc_dsql_prepare;
  TForeignEntry<decltype(&::isc_dsql_sql_info)> isc_dsql_sql_info;
  TForeignEntry<decltype(&::isc_dsql_describe)> isc_dsql_describe;
  TForeignEntry<decltype(&::isc_dsql_describe_bind)> isc_dsql_describe_bind;
  TForeignEntry<decltype(&::isc_dsql_execute)> isc_dsql_execute;
  TForeignEntry<decltype(&::isc_dsql_execute2)> isc_dsql_execute2;
  TForeignEntry<decltype(&::isc_dsql_fetch)> isc_dsql_fetch;
  TForeignEntry<decltype(&::isc_dsql_free_statement)> isc_dsql_free_statement;
  TForeignEntry<decltype(&::isc_sqlcode)> isc_sqlcode;
  TForeignEntry<decltype(&::fb_interpret)> fb_interpret;
};

// The loaded library; raises EIBClientError when it cannot be loaded or lacks an entry point (and tries
// again on the next call).
const TIBClientLibrary& IBClient();

// Raises the EIBInterBaseError that a failed call's status vector describes.
[[noreturn]] void IBDataBaseError(const ISC_STATUS* Status);
