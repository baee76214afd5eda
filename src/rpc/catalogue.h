#pragma once
// The published methods of the session module, in publication order, with their arguments and
// result kinds. Dispatch, argument conversion and result encoding are driven by this table.
#include <string>
#include <string_view>
#include <vector>

namespace rpc {

enum class ArgType {
  Text,     // string
  Integer,  // 32-bit Integer (the paging bounds)
  Boolean,
  Int64,   // only as an out argument
  Json,    // TJSONValue: a JSON-valued input
  Object,  // an in-process object (connection, data set, sender): remote callers pass null
};

enum class ResultKind {
  None,
  Text,
  Boolean,
  Json,          // a JSON value sent unchanged
  TransferList,  // a transfer list object, sent in its JSON form
  Stream,        // bytes
  DataSets,      // the data-set container in its JSON form
};

struct ArgSpec {
  std::string name;
  ArgType type;
  bool out = false;
};

struct MethodSpec {
  std::string name;
  std::vector<ArgSpec> args;
  ResultKind result;
  std::string resultType;  // the declared result type, e.g. "TListaCliente"

  std::size_t inputCount() const;
  std::size_t outCount() const;
};

// All published methods of TServerMethods1, in publication order.
const std::vector<MethodSpec>& Catalogue();

// Case-insensitive lookup; nullptr when the name is not published.
const MethodSpec* FindMethod(std::string_view name);

// The class remote callers name with every published method.
inline constexpr std::string_view kPublishedClass = "TServerMethods1";

// The method a remote call names as <className>.<methodName>, both without regard to case; nullptr
// when the class is not the published one or the method is not published. Both transports look calls
// up here, so a call reaches the same method whichever way it comes.
const MethodSpec* FindPublishedMethod(std::string_view className, std::string_view methodName);

enum class Transport { kHttp, kTcp };

// The error text for a call FindPublishedMethod found nothing for. Each transport keeps the text it
// has always answered with: HTTP says whether the class or the method is unknown, TCP names the call.
std::string MethodNotFoundMessage(std::string_view className, std::string_view methodName, Transport transport);

// Index of the method in the catalogue (0-based); the method must come from catalogue().
std::size_t MethodIndex(const MethodSpec& method);

const char* ArgTypeName(ArgType type);

}  // namespace rpc
