// Every class goes through the writer and back through the reader unchanged.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "transfer/converters.h"

namespace {

using namespace transfer;

// Fills every field of `record`: distinct text, and two nested objects plus an empty slot per
// array (self-nesting classes stop after a few levels).
void Fill(List& list, Record& record, int depth, int& counter, std::set<ClassId>& seen) {
  // Records each class reached, so the last check can tell whether filling from every unit's root
  // touched every class.
  seen.insert(record.cls());
  const auto fields = record.def().fields;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].kind == FieldKind::Text) {
      // Non-ASCII letters, a quote, a tab and a trailing space exercise both escape modes and
      // whitespace keeping, while the counter makes every value distinct.
      record.slot(i).text = std::string(fields[i].name) + " " + std::to_string(++counter) + " São Paulo \"x\"\t ";
      continue;
    }
    // Arrays stop at depth 4, since self-nesting classes such as TEscalonadoItens would otherwise
    // recurse forever; deeper arrays stay empty.
    if (depth >= 4) continue;
    const ArrayField field{record.cls(), static_cast<std::uint16_t>(i), fields[i].element};
    // Adds two filled children and then a null slot, so every array carries an empty entry through
    // the round trip.
    for (int n = 0; n < 2; ++n) Fill(list, list.Add(record, field), depth + 1, counter, seen);
    list.Append(record, field, nullptr);
  }
}

// Compares contents, not addresses, and requires null slots in the same positions.
void ExpectSame(const Record& a, const Record& b) {
  ASSERT_EQ(a.cls(), b.cls());
  for (std::size_t i = 0; i < a.def().fields.size(); ++i) {
    const std::string where = std::string(a.def().name) + "." + std::string(a.def().fields[i].name);
    EXPECT_EQ(a.slot(i).text, b.slot(i).text) << where;
    ASSERT_EQ(a.slot(i).items.size(), b.slot(i).items.size()) << where;
    for (std::size_t j = 0; j < a.slot(i).items.size(); ++j) {
      const Record* x = a.slot(i).items[j];
      const Record* y = b.slot(i).items[j];
      ASSERT_EQ(x == nullptr, y == nullptr) << where;
      if (x != nullptr) ExpectSame(*x, *y);
    }
  }
}

TEST(TransferRoundTrip, EveryClassOfEveryUnit) {
  std::set<ClassId> seen;
  for (const UnitDef& unit : Units()) {
    SCOPED_TRACE(std::string(unit.name));
    List written(unit.list);
    int counter = 0;
    Fill(written, written.root(), 0, counter, seen);
    for (Escape escape : {Escape::Utf8, Escape::Ascii}) {
      const std::string json = ToJSON(&written, escape);
      auto read = ReadJSON(json, unit.list);
      ASSERT_NE(read, nullptr);
      ExpectSame(written.root(), read->root());
      // Writing what was read must give back the same bytes.
      EXPECT_EQ(ToJSON(read.get(), escape), json);
    }
  }
  // Holds only if every class in the table was reached from some unit's list root within the depth
  // limit.
  EXPECT_EQ(seen.size(), Classes().size());
}

// The converters the upload methods use read what the list methods' converters write.
TEST(TransferRoundTrip, UnitsWithBothConverters) {
  std::set<ClassId> seen;
  int counter = 0;
  List ordens(ClassId::TListaOrdemServico);
  Fill(ordens, ordens.root(), 0, counter, seen);
  auto ordensBack = JSONToOrdemServico(OrdemServicoToJSON(&ordens));
  ExpectSame(ordens.root(), ordensBack->root());

  List entregas(ClassId::TListaLogistica);
  Fill(entregas, entregas.root(), 0, counter, seen);
  auto entregasBack = JSONToLogistica(LogisticaToJSON(&entregas, Escape::Ascii));
  ExpectSame(entregas.root(), entregasBack->root());
}

}  // namespace
