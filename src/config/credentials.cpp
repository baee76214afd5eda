/*
 * Holds the process's single credentials store, created on first use.
 */
#include "config/credentials.h"

namespace config {

CredentialsStore& ProcessCredentials() {
  static CredentialsStore store;
  return store;
}

}  // namespace config
