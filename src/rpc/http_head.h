#pragma once
// What the REST transport reads from a request's header fields, as text: the session of a Pragma
// field and the credentials of a Basic Authorization field.
#include <optional>
#include <string>
#include <string_view>

namespace rpc {

// The session id of a "Pragma: dssession=<id>,dssessionexpires=<ms>" field's value, if it names one.
std::optional<std::string> SessionIdOfPragma(std::string_view value);

struct BasicCredentials {
  std::string user;
  std::string password;
};

// The user and password of an Authorization field's value "Basic <Base64 of user:password>";
// nullopt when the value is not of that form.
std::optional<BasicCredentials> ParseBasicCredentials(std::string_view value);

}  // namespace rpc
