// The database components of the connection component `TixDB` (uIxDB.h), over the client library's ISC API:
// the client library and the errors (IBClient.h), a connection and its transactions (IBDatabase.h) and a
// query with its bound parameters and its columns (IBQuery.h). They hold exactly what the connection
// component and the fiscal bridge's lookups use.
#pragma once

#include "database/IBClient.h"
#include "database/IBDatabase.h"
#include "database/IBQuery.h"
