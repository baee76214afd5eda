#pragma once
// The database user, password and database that sessions connect with. Start-up writes them (and may
// rewrite them while it retries the connection, with listeners already up); sessions read them from
// any thread. A reader always gets one consistent snapshot of all three: the store swaps an immutable
// snapshot under a lock, so no one ever sees a half-written value.
#include <memory>
#include <mutex>
#include <string>

namespace config {

struct ConnectionCredentials {
  std::string user;      // vUsuario
  std::string password;  // vSenha
  std::string database;  // vDataBase: an Oracle net service name, or a full ODBC connection string
};

class CredentialsStore {
 public:
  CredentialsStore() : current_(std::make_shared<const ConnectionCredentials>()) {}

  // The three values as they are now; the snapshot never changes afterwards.
  std::shared_ptr<const ConnectionCredentials> Snapshot() const {
    std::lock_guard guard(lock_);
    return current_;
  }

  void Replace(ConnectionCredentials credentials) {
    auto next = std::make_shared<const ConnectionCredentials>(std::move(credentials));
    std::lock_guard guard(lock_);
    current_ = std::move(next);
  }

 private:
  mutable std::mutex lock_;
  std::shared_ptr<const ConnectionCredentials> current_;
};

// The store of the running process, filled by start-up.
CredentialsStore& ProcessCredentials();

}  // namespace config
