// Transfer objects: one generic record type for every class, and the list that owns them.
//
// A List is a TListaX object together with every object reachable from it: the list allocates all
// its records and releases them all with itself, so an array holds plain pointers into the list. A
// missing list (a list method that found no rows, a JSON null upload) is a null
// std::unique_ptr<List>, distinct from an empty list.
//
//     auto lista = std::make_unique<transfer::List>(transfer::ClassId::TListaCliente);
//     transfer::Record& cliente = lista->add();
//     cliente.set(transfer::TCliente::FCd_Cliente, "1");
//     transfer::Record& endereco = lista->add(cliente, transfer::TCliente::FEnderecoCliente);
//     endereco.set(transfer::TEnderecoCliente::FCidade, "Recife");
//
// Field access checks the field belongs to the record's class and throws std::logic_error otherwise;
// that is a programming error, never a matter of input.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "transfer/schema.h"

namespace transfer {

class List;

class Record {
 public:
  // One field: its text, or its array of objects (a null pointer is an empty slot).
  struct Slot {
    std::string text;
    std::vector<Record*> items;
  };

  ClassId cls() const { return cls_; }
  const ClassDef& def() const { return ClassDefOf(cls_); }

  const std::string& Get(TextField f) const { return slots_[Check(f)].text; }
  std::string& text(TextField f) { return slots_[Check(f)].text; }
  void Set(TextField f, std::string_view value) { slots_[Check(f)].text.assign(value); }
  void Set(TextField f, std::string&& value) { slots_[Check(f)].text = std::move(value); }
  void Set(TextField f, const char* value) { Set(f, std::string_view(value)); }

  const std::vector<Record*>& items(ArrayField f) const { return slots_[Check(f)].items; }

  // Positional access by field index, for code that walks the class table.
  const Slot& slot(std::size_t index) const { return slots_[index]; }
  Slot& slot(std::size_t index) { return slots_[index]; }

  // The list that owns this record, and the record's number within it (0 is the list object).
  const List& owner() const { return *owner_; }
  std::uint32_t serial() const { return serial_; }

 private:
  friend class List;
  Record(const List* owner, ClassId cls, std::uint32_t serial);

  std::uint16_t Check(TextField f) const;
  std::uint16_t Check(ArrayField f) const;

  const List* owner_;
  ClassId cls_;
  std::uint32_t serial_;
  std::vector<Slot> slots_;
};

class List {
 public:
  // An empty list object of `listClass`, which must be a unit's list class (TListaX).
  explicit List(ClassId listClass);
  List(const List&) = delete;
  List& operator=(const List&) = delete;

  ClassId listClass() const { return root_->cls(); }
  // The list object itself (class TListaX) and its one array field FListaX.
  Record& root() { return *root_; }
  const Record& root() const { return *root_; }
  const std::vector<Record*>& items() const { return root_->slot(0).items; }

  // A new element of the list's element class appended to FListaX.
  Record& Add();
  // A new object of the field's element class appended to `parent`'s array field.
  Record& Add(Record& parent, ArrayField field);
  // Appends an existing object of this list (or an empty slot when `item` is null) to an array.
  void Append(Record& parent, ArrayField field, Record* item);
  // A new object of `cls` owned by this list but not yet in any array.
  Record& Create(ClassId cls);

  // Objects this list allocated, the list object included, by serial number.
  std::size_t objectCount() const { return records_.size(); }
  const Record& object(std::size_t serial) const { return records_[serial]; }

 private:
  std::deque<Record> records_;
  Record* root_;
};

}  // namespace transfer
