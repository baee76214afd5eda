/*
 * A scoped transaction: building it begins one, refusing when one is already open; Commit or
 * Rollback ends it; destruction rolls back whatever is still open.
 */
#include "db/transaction.h"

#include "db/error.h"

namespace db {

Transaction::Transaction(Connection& connection) : connection_(connection) {
  if (connection_.inTransaction()) throw Error("A transaction is already open on this connection.");
  connection_.Begin();
  open_ = true;
}

Transaction::~Transaction() {
  if (!open_) return;
  try {
    connection_.Rollback();
  } catch (...) {
  }
}

void Transaction::Commit() {
  if (!open_) throw Error("No open transaction to commit.");
  // Cleared before committing, so a failed commit does not lead to a rollback from the destructor.
  open_ = false;
  connection_.Commit();
}

void Transaction::Rollback() {
  if (!open_) return;
  open_ = false;
  connection_.Rollback();
}

}  // namespace db
