// The quotation report's layout: title band, page header and footer on every page, item lines and
// the totals band, rendered to PDF bytes.
#pragma once

#include <string>

#include "db/value.h"
#include "orders/pdf/pdf_canvas.h"
#include "orders/pdf/quotation_statements.h"

namespace orders::pdf {

// Two decimals, Brazilian separators ("1.234,50", "-0,05"), half away from zero; null gives "".
std::string FormatMoney(const db::Value& value);

std::string RenderQuotation(const QuotationData& data, const FontFiles& fonts, const db::DateTime& printedAt);

}  // namespace orders::pdf
