/*
 * Builds the class and unit tables at compile time by including classes.def three times under
 * different macro definitions. The passes produce, in turn, each class's field array, the class
 * table pointing at those arrays, and the unit table. The static_assert ties each table position
 * to its ClassId, which lets ClassDefOf index directly. The lookups by type, list class and field
 * name search these tables.
 */
#include "transfer/schema.h"

#include <array>
#include <string>
#include <unordered_map>

namespace transfer {
namespace {

namespace fields {
#define TEXT(name) FieldDef{#name, FieldKind::Text, ClassId::None},
#define ARRAY(name, elem) FieldDef{#name, FieldKind::Array, ClassId::elem},
#define TRANSFER_UNIT(x, direction)
#define TRANSFER_CLASS(unit, cls, list) constexpr FieldDef cls[] = {list};
#include "transfer/classes.def"
#undef TRANSFER_CLASS
}  // namespace fields

constexpr ClassDef kClasses[] = {
#define TRANSFER_CLASS(unit, cls, list) ClassDef{ClassId::cls, #unit, #cls, #unit "." #cls, fields::cls},
#include "transfer/classes.def"
#undef TRANSFER_CLASS
#undef TRANSFER_UNIT
};

constexpr UnitDef kUnits[] = {
#define TRANSFER_UNIT(x, direction) UnitDef{"ut" #x, ClassId::TLista##x, Direction::direction##_DIR},
#define TRANSFER_CLASS(unit, cls, list)
#define TO_JSON_DIR ToJson
#define FROM_JSON_DIR FromJson
#define BOTH_DIR Both
#include "transfer/classes.def"
#undef BOTH_DIR
#undef FROM_JSON_DIR
#undef TO_JSON_DIR
#undef TRANSFER_CLASS
#undef TRANSFER_UNIT
#undef ARRAY
#undef TEXT
};

constexpr bool ClassesInIdOrder() {
  for (std::size_t i = 0; i < std::size(kClasses); ++i)
    if (static_cast<std::size_t>(kClasses[i].id) != i) return false;
  return true;
}
static_assert(std::size(kClasses) == kClassCount && ClassesInIdOrder());

}  // namespace

std::span<const ClassDef> Classes() { return kClasses; }
std::span<const UnitDef> Units() { return kUnits; }

const ClassDef& ClassDefOf(ClassId id) { return kClasses[static_cast<std::size_t>(id)]; }

ClassId ClassByType(std::string_view type) {
  // Built on the first call. Its string_view keys point into the constant class table, so they
  // stay valid.
  static const std::unordered_map<std::string_view, ClassId> byType = [] {
    std::unordered_map<std::string_view, ClassId> map;
    for (const ClassDef& c : kClasses) map.emplace(c.type, c.id);
    return map;
  }();
  auto found = byType.find(type);
  return found == byType.end() ? ClassId::None : found->second;
}

const UnitDef* UnitOfList(ClassId list) {
  for (const UnitDef& u : kUnits)
    if (u.list == list) return &u;
  return nullptr;
}

std::optional<std::size_t> FieldIndex(ClassId cls, std::string_view name) {
  const auto fields = ClassDefOf(cls).fields;
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (fields[i].name == name) return i;
  return std::nullopt;
}

}  // namespace transfer
