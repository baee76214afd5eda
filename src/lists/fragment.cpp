// Statement fragments: building the choices and splicing a run of fragments into a statement's text.
#include "lists/fragment.h"

#include <ctime>
#include <limits>
#include <stdexcept>

#include "db/sql_text.h"

namespace lists {
namespace {

// Today in the Brazilian short date form, by the server's clock.
std::string TodayText() {
  // localtime_r writes into the caller's tm, so concurrent calls share no buffer. The dd/mm/yyyy
  // text is ten characters plus its terminator, which fits the 16-byte buffer.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%d/%m/%Y", &local);
  return text;
}

// Builds a Choice fragment whose text holds the tested value's name or parameter key, and whose
// value is what selects then.
Fragment Choice(Fragment::Test test, std::string_view name, std::string_view value, std::vector<Fragment> then,
                std::vector<Fragment> otherwise) {
  Fragment choice(Fragment::Kind::Choice, name);
  choice.test = test;
  choice.value = value;
  choice.then = std::move(then);
  choice.otherwise = std::move(otherwise);
  return choice;
}

// Throws std::logic_error when the frame gave no parameter reader, instead of calling an empty
// std::function.
std::string Parameter(const FragmentValues& values, std::string_view key) {
  if (!values.parameter) throw std::logic_error("statement reads an ERP parameter its frame does not offer");
  return values.parameter(key);
}

}  // namespace

Fragment IfEquals(std::string_view name, std::string_view value, std::vector<Fragment> then,
                  std::vector<Fragment> otherwise) {
  return Choice(Fragment::Test::ValueEquals, name, value, std::move(then), std::move(otherwise));
}

Fragment WhenParameter(std::string_view key, std::string_view value, std::vector<Fragment> then,
                       std::vector<Fragment> otherwise) {
  return Choice(Fragment::Test::ParameterEquals, key, value, std::move(then), std::move(otherwise));
}

Fragment IfStartsWith(std::string_view name, std::string_view prefix, std::vector<Fragment> then,
                      std::vector<Fragment> otherwise) {
  return Choice(Fragment::Test::ValueStartsWith, name, prefix, std::move(then), std::move(otherwise));
}

Fragment IfAboveZero(std::string_view name, std::vector<Fragment> then, std::vector<Fragment> otherwise) {
  return Choice(Fragment::Test::ValueAboveZero, name, "", std::move(then), std::move(otherwise));
}

std::vector<Fragment> Joined(std::initializer_list<std::vector<Fragment>> runs) {
  std::vector<Fragment> joined;
  for (const std::vector<Fragment>& run : runs) joined.insert(joined.end(), run.begin(), run.end());
  return joined;
}

// Skips leading blanks and one sign, then adds up digits. The loop stops once the magnitude passes
// INT_MAX+1, so the long long cannot overflow. It throws when no digit follows ("", "-", "  "),
// when anything trails the digits ("12 ", "1.5"), or when the result is outside int. For example,
// "-2147483648" gives magnitude 2147483648, which negates to INT_MIN and is accepted; the same
// digits without a sign exceed INT_MAX and throw.
int StrToInt(std::string_view text) {
  std::size_t at = text.find_first_not_of(' ');
  if (at == std::string_view::npos) at = text.size();
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  const std::size_t digits = at;
  long long magnitude = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    magnitude = magnitude * 10 + (text[at] - '0');
    if (magnitude > static_cast<long long>(std::numeric_limits<int>::max()) + 1) break;
  }
  const long long result = negative ? -magnitude : magnitude;
  if (at == digits || at != text.size() || result > std::numeric_limits<int>::max() ||
      result < std::numeric_limits<int>::min()) {
    throw std::invalid_argument("'" + std::string(text) + "' is not a valid integer value");
  }
  return static_cast<int>(result);
}

// Values are read each time a choice is reached. ValueAboveZero can throw std::invalid_argument
// through StrToInt, and ParameterEquals can throw std::logic_error through Parameter.
const std::vector<Fragment>& Chosen(const Fragment& choice, const FragmentValues& values) {
  bool holds = false;
  switch (choice.test) {
    case Fragment::Test::ValueEquals:
      holds = values.value(choice.text) == choice.value;
      break;
    case Fragment::Test::ParameterEquals:
      holds = Parameter(values, choice.text) == choice.value;
      break;
    case Fragment::Test::ValueStartsWith:
      holds = std::string_view(values.value(choice.text)).starts_with(choice.value);
      break;
    case Fragment::Test::ValueAboveZero:
      holds = StrToInt(values.value(choice.text)) > 0;
      break;
  }
  return holds ? choice.then : choice.otherwise;
}

// A Choice recurses into its chosen run, so nested choices splice in place. Bare leaves the number
// check to db::BareNumber, and Unchanged appends the value exactly as received.
void AppendFragments(const std::vector<Fragment>& fragments, const FragmentValues& values, std::string& sql) {
  for (const Fragment& fragment : fragments) {
    switch (fragment.kind) {
      case Fragment::Kind::Sql:
        sql += fragment.text;
        break;
      case Fragment::Kind::Quoted:
        sql += db::QuotedStr(values.value(fragment.text));
        break;
      case Fragment::Kind::Bare:
        sql += db::BareNumber(values.value(fragment.text));
        break;
      case Fragment::Kind::Unchanged:
        sql += values.value(fragment.text);
        break;
      case Fragment::Kind::Today:
        sql += db::QuotedStr(TodayText());
        break;
      case Fragment::Kind::QuotedParameter:
        sql += db::QuotedStr(Parameter(values, fragment.text));
        break;
      case Fragment::Kind::Choice:
        AppendFragments(Chosen(fragment, values), values, sql);
        break;
    }
  }
}

}  // namespace lists
