// The transfer classes as data: units, classes, fields, element classes.
//
// Everything here is generated from classes.def, so the class list exists exactly once. Code that
// fills or reads objects names fields through compile-time constants:
//
//     rec.set(transfer::TCliente::FNome_Cliente, "Maria");
//     for (const Record* e : rec.items(transfer::TCliente::FEnderecoCliente)) ...
//
// Each class has a namespace of the same name holding `Class` (its ClassId), `FieldCount` and one
// constant per field: a TextField for text fields, an ArrayField for arrays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace transfer {

enum class ClassId : std::uint16_t {
#define TEXT(name)
#define ARRAY(name, elem)
#define TRANSFER_UNIT(x, direction)
#define TRANSFER_CLASS(unit, cls, fields) cls,
#include "transfer/classes.def"
#undef TRANSFER_CLASS
#undef TRANSFER_UNIT
#undef ARRAY
#undef TEXT
  None
};

inline constexpr std::size_t kClassCount = static_cast<std::size_t>(ClassId::None);

enum class FieldKind : std::uint8_t { Text, Array };

// A text field of one class.
struct TextField {
  ClassId cls;
  std::uint16_t index;
};

// An array field of one class, with the class of its elements.
struct ArrayField {
  ClassId cls;
  std::uint16_t index;
  ClassId element;
};

#define TEXT(name) name,
#define ARRAY(name, elem) name,
#define TRANSFER_UNIT(x, direction)
#define TRANSFER_CLASS(unit, cls, fields)                                                \
  namespace cls {                                                                        \
  inline constexpr ClassId Class = ClassId::cls;                                         \
  enum class Index : std::uint16_t { fields FieldCount };                                \
  inline constexpr std::size_t FieldCount = static_cast<std::size_t>(Index::FieldCount); \
  }
#include "transfer/classes.def"
#undef TEXT
#undef ARRAY

#define TEXT(name) inline constexpr TextField name{Class, static_cast<std::uint16_t>(Index::name)};
#define ARRAY(name, elem) \
  inline constexpr ArrayField name{Class, static_cast<std::uint16_t>(Index::name), ClassId::elem};
#undef TRANSFER_CLASS
#define TRANSFER_CLASS(unit, cls, fields) \
  namespace cls {                         \
  fields                                  \
  }
#include "transfer/classes.def"
#undef TRANSFER_CLASS
#undef TRANSFER_UNIT
#undef ARRAY
#undef TEXT

struct FieldDef {
  std::string_view name;  // as in the JSON form, leading "F" included
  FieldKind kind;
  ClassId element;  // class of the array's objects; None for text
};

struct ClassDef {
  ClassId id;
  std::string_view unit;  // "utCliente"
  std::string_view name;  // "TCliente"
  std::string_view type;  // "utCliente.TCliente", the envelope's "type"
  std::span<const FieldDef> fields;
};

enum class Direction : std::uint8_t { ToJson = 1, FromJson = 2, Both = 3 };

struct UnitDef {
  std::string_view name;  // "utCliente"
  ClassId list;           // TListaCliente
  Direction direction;    // which converters the unit offers
};

// Every class, in the order of classes.def; classes()[i].id == ClassId(i).
std::span<const ClassDef> Classes();
// Every unit, in the order of classes.def.
std::span<const UnitDef> Units();

const ClassDef& ClassDefOf(ClassId id);
// The class a "type" names ("utCliente.TCliente"), or None.
ClassId ClassByType(std::string_view type);
// The unit whose list class is `list`, or nullptr when `list` is no unit's list class.
const UnitDef* UnitOfList(ClassId list);
// The position of the field named `name` ("FQtd_Registro") in `cls`, for code that is generic over
// classes; code written for one class uses the field constants instead.
std::optional<std::size_t> FieldIndex(ClassId cls, std::string_view name);

}  // namespace transfer
