#pragma once
// db::Transaction: the unit of work of one call. Constructing it begins a transaction on the
// connection; it is rolled back when the object goes out of scope without Commit(), whatever left
// the scope (a return, a database error, a refused record).
//
//   db::Transaction transaction(module.FDConnection());
//   ... statements ...
//   transaction.Commit();
#include "db/connection.h"

namespace db {

class Transaction {
 public:
  // Begins a transaction; throws db::Error when one is already open on the connection.
  explicit Transaction(Connection& connection);
  // Rolls back unless committed; never throws (a failed rollback leaves the connection to be
  // rolled back or closed by its owner).
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  void Commit();
  // Rolls back now; the destructor then does nothing.
  void Rollback();
  bool Open() const { return open_; }

 private:
  Connection& connection_;
  bool open_ = false;
};

}  // namespace db
