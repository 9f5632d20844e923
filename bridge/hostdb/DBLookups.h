// The database lookups that enrich the fiscal documents: the way to the host's database (`GetDB`), the
// decision of the document type with the debtor's invoice, the numbers of a cancelled receipt, the order's
// external number, the deletion reason, and the block of custom properties (e-mail, phone, the wish for an
// electronic receipt) that every receipt head carries.
//
// In database-less mode (HostAttach.h) no lookup touches a database: the debtor test answers false and the
// text lookups "". The mode is read afresh at every test of it, so it may change while a lookup runs (the
// host's callback, or any other writer of the ini, may switch it on): a lookup that then finds no database
// object gives that same empty answer. A lookup whose query fails logs the error and answers "" (`IsDebtorInvoice` raises
// instead). Host values reach a query only as integers or as bound parameters. Used by the receipt
// opening, items and closing, the marking check and the order creation. Texts are 8-bit windows-1251.
#pragma once

#include <string>

#include "database/uIxDB.h"

class TFiscRegDriver;

// The text of the error that a failed debtor lookup raises and leaves pending.
inline constexpr char kDBReadErrorText[] = "Ошибка получения данных из БД";

// The global database object, tested and if need be reattached through the host's callback or connected
// with the configured settings; nullptr in database-less mode. It may be left unconnected.
TixDB* GetDB();

// Whether the receipt is a debtor's invoice: the host's setting says so and "Payer" is a debtor guest.
// Raises `Exception` with kDBReadErrorText, left as the pending non-fiscal error, when the database fails.
bool IsDebtorInvoice(const std::string& ParamStr);
// "Receipt", "CashInOut", "Invoice" or the driver's `DeleteDocType`. May raise as `IsDebtorInvoice`.
std::string GetDocType(const TFiscRegDriver& Driver, const std::string& ParamStr);
// The value under Key ("RECEIPTNUM", "CHECKNUM") of the parameter string stored with the invoice
// "OldInvoice".
std::string GetOldInvoiceCheckNum(const std::string& ParamStr, const std::string& Key);
// ` <Invoice  INN="..."  Name="..." /> ` of the debtor "Payer", or "".
std::string GetPayerInvoiceTag(const std::string& ParamStr);
// The order of an invoice.
std::string GetInvoiceOrderId(const std::string& InvoiceId);
// The external number of the order "OrderId", or of the cancelled invoice's order for a cancelling
// document. May raise as `IsDebtorInvoice`.
std::string GetOrderExtNo(const TFiscRegDriver& Driver, const std::string& ParamStr);
// `<Reason  Id="..." Code="..." Name="..." />` of "reason_delete", or "".
std::string GetReasonTag(const std::string& ParamStr);
// The `CustomProperties` element, empty as "<CustomProperties></CustomProperties>".
std::string GetCustomProperties(const std::string& ParamStr);
// Blanks removed, the first matching prefix rule applied (section "ReplacePhonePrefix" of the driver file
// read last, else the built-in rules) and "+" put in front; "" stays "".
void ReplacePhonePrefix(std::string& Phone);
