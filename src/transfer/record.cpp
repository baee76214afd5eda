/*
 * Keeps every record in the list's deque, which does not move existing elements on push_back. So
 * the Record pointers held in arrays, and root_, stay valid as records are added. Each record's
 * serial is its position in the deque, and 0 is the list object the constructor creates first.
 * Field access goes through Check. Append refuses records of another list, or of a class other
 * than the field's element class.
 */
#include "transfer/record.h"

#include <stdexcept>

namespace transfer {

Record::Record(const List* owner, ClassId cls, std::uint32_t serial)
    : owner_(owner), cls_(cls), serial_(serial), slots_(ClassDefOf(cls).fields.size()) {}

std::uint16_t Record::Check(TextField f) const {
  if (f.cls != cls_)
    throw std::logic_error("field of " + std::string(ClassDefOf(f.cls).name) + " used on a " + std::string(def().name));
  return f.index;
}

std::uint16_t Record::Check(ArrayField f) const { return Check(TextField{f.cls, f.index}); }

List::List(ClassId listClass) {
  if (UnitOfList(listClass) == nullptr)
    throw std::logic_error(std::string(ClassDefOf(listClass).name) + " is not a list class");
  root_ = &Create(listClass);
}

Record& List::Create(ClassId cls) {
  if (cls >= ClassId::None) throw std::logic_error("no such transfer class");
  records_.push_back(Record(this, cls, static_cast<std::uint32_t>(records_.size())));
  return records_.back();
}

Record& List::Add() {
  const ClassDef& def = root_->def();
  // The list's elements go into field 0 of the root's class, which is taken as the list's one
  // array field.
  return Add(*root_, ArrayField{def.id, 0, def.fields[0].element});
}

Record& List::Add(Record& parent, ArrayField field) {
  Record& item = Create(field.element);
  Append(parent, field, &item);
  return item;
}

void List::Append(Record& parent, ArrayField field, Record* item) {
  if (parent.owner_ != this || (item != nullptr && item->owner_ != this))
    throw std::logic_error("transfer object of another list");
  if (item != nullptr && item->cls_ != field.element)
    throw std::logic_error("a " + std::string(item->def().name) + " where a " +
                           std::string(ClassDefOf(field.element).name) + " belongs");
  parent.slots_[parent.Check(field)].items.push_back(item);
}

}  // namespace transfer
