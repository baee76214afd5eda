#pragma once
// The arguments of one list call: the list form chosen by vTipo, the page bounds, and the text
// arguments by name (vData, vCd_Operador or vCd_Transportadora, any extra selector such as
// vCd_Cliente) that statement fragments may splice in.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rpc {
class Call;
}

namespace lists {

// vTipo "T" counts, "I" returns one page, anything else (also "t", "i" and "") returns all rows.
enum class Form { Count, Page, All };
Form FormOf(std::string_view vTipo);

struct ListArgs {
  std::string vTipo;
  std::int32_t vInicio = 0;
  std::int32_t vFim = 0;
  std::vector<std::pair<std::string, std::string>> texts;  // argument name -> value

  Form form() const { return FormOf(vTipo); }
  // The named text argument; throws std::logic_error when the call has none of that name (a list
  // definition that names an argument its method does not take).
  const std::string& text(std::string_view name) const;
  bool has(std::string_view name) const;

  // Every text argument of the call by its published name; vTipo, vInicio and vFim when the
  // method has them.
  static ListArgs FromCall(const rpc::Call& call);
};

}  // namespace lists
