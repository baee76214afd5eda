// The quotation report's two statements: the header (quotation, client, address, payment, company
// and the proposal total) and the printable items.
#pragma once

#include <string_view>

#include "db/connection.h"
#include "db/query.h"

namespace orders::pdf {

extern const std::string_view kHeaderStatement;  // QPedido, parameter COD
extern const std::string_view kItemsStatement;   // QItensPedido, parameter COD

struct QuotationData {
  explicit QuotationData(db::Connection& connection) : header(connection), items(connection) {}
  db::Query header;  // QPedido: one row
  db::Query items;   // QItensPedido: one row per item, in sequence
};

// Opens both statements for the quotation vCodigo (digits only). Throws std::runtime_error with a
// clear message when the code is not a number or the header yields no row: a quotation missing, or
// one whose address, payment form or type or company is not registered, is not printed headless.
void OpenQuotation(QuotationData& data, std::string_view vCodigo);

}  // namespace orders::pdf
