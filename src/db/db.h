#pragma once
// The ERP data-access layer in one include: connections, queries, stored procedures, values, errors
// and the SQL text helpers (docs/database.md).
#include "db/connection.h"
#include "db/cursor.h"
#include "db/error.h"
#include "db/query.h"
#include "db/sql_text.h"
#include "db/statement_recorder.h"
#include "db/stored_proc.h"
#include "db/value.h"
