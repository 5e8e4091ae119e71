#pragma once

#include "report/ReportDocument.h"

#include <QString>

#include <memory>

class Connection;

// The insurance inventory (Reports > Insurance Inventory, --export-pdf inventory): every book
// with its front cover, condition, binding, what was paid for it and what it is worth, location
// by location, with each location's totals and the whole collection's.
//
// What a book is worth is its sell price where one is recorded, else its buy price (the price
// the collection's value is reckoned by elsewhere). Its cover is its first picture of the kind
// "front cover", else its first picture. Books with no location recorded come last.
namespace InsuranceInventory {

// The locations' row set, each location's books under "InventoryBooks". Throws DbError.
RowSet read(const Connection& connection);

// The report, its heading and totals filled, money shown in `moneyFormat` (a display format,
// as CurrentCatalogue::reportMoneyFormatFor gives). Throws DbError.
std::unique_ptr<Report::ReportDocument> prepare(const Connection& connection, const QString& moneyFormat);

} // namespace InsuranceInventory
