/*
 * Answers questions about a receipt from the host's database and builds the XML fragments that go
 * with it. A lookup takes its key from the host's parameter string, stops early when the key is
 * missing or zero, gets the connection from GetDB and runs its query in a transaction of its own.
 * Text lookups turn a failed query into an empty answer, but the debtor test raises, because a
 * wrong document type would follow. That error travels through GetDocType into GetOrderExtNo. The
 * custom properties need no database, only the ini files.
 */
#include "bridge/hostdb/DBLookups.h"

#include <memory>
#include <utility>
#include <vector>

#include "bridge/BridgeLog.h"
#include "bridge/BridgeState.h"
#include "bridge/driver/ErrorText.h"
#include "bridge/driver/Zolvane.h"
#include "bridge/hostdb/HostAttach.h"
#include "bridge/xml/XmlText.h"
#include "support/QELCase.h"
#include "support/QELFiles.h"
#include "support/QELParamStr.h"
#include "support/QELstr.h"

using bridgelog::CaughtMessage;
using bridgelog::LogDetail;
using bridgelog::LogError;

namespace {

// The queries. An id from the host's string is appended to the three that end in "= " only as the decimal
// text of an integer; every other host value goes in as a bound parameter.
const char kDebtorSettingSQL[] = "select strvalue from sp_get_defaultvalue('FISCREG_DEBTOR_FISCALCHECK_DOCTYPE',0)";
const char kDebtorGuestSQL[] = " select g.id, g.fullname, g.code,g.guesttype  from guests g where  g.id = ";
// The debtor type is part of the condition here, so a guest of another type gives no row and
// therefore no invoice tag.
const char kPayerSQL[] = " select g.id, g.fullname, g.code   from guests g where g.guesttype = 2  and g.id = ";
const char kReasonSQL[] = " select id, code,name from reason_delete rd where rd.id = ";
const char kInvoiceParamSQL[] =
    "select getnamedparamdef(i.paramstr, :ParamName, '') as FieldValue from invoices i where i.id = :InvoiceId";
const char kInvoiceOrderSQL[] = "select i.orderid from invoices i where i.id = :InvoiceId";
const char kOrderExtNoSQL[] = "select o.extno from orders o where o.id = :OrderId";

// The custom properties, each named by a fixed GUID.
const char kEmailPropHead[] = "<CustomProp><Name>{44727918-5294-40F8-9FF8-65270A8E2C9C}</Name><Data>";
const char kPhonePropHead[] = "<CustomProp><Name>{A598C6FD-E347-414C-8E40-E5B846973ACF}</Name><Data>";
const char kPropTail[] = "</Data></CustomProp>";
const char kWishProp[] = "<CustomProp><Name>{2A8EF470-821B-43B6-B16E-2517DDD1F768}</Name><Data>1</Data></CustomProp>";

// Tried in this order, so "810" stands before the "8" it begins with.
const std::pair<const char*, const char*> kBuiltInPhoneRules[] = {{"810", "+"}, {"8", "+7"}, {"9", "+79"}};


// One lookup's own transaction and query; the query is freed before its transaction, on every path.
struct TLookup {
  TLookup(TixDB& DB, const std::string& SQL)
      : Transaction(DB.CreateTransaction()), Query(DB.MakeQuery(SQL, Transaction.get())) {}
  // Must stay declared before Query: members are initialised in declaration order, and Query's
  // initialiser already takes this pointer.
  std::unique_ptr<TIBTransaction> Transaction;
  std::unique_ptr<TIBQuery> Query;
};

// Opens the query and hands it, on its first row, to Read. An error of either is logged with its message
// alone and answered as false, so the lookup keeps its empty answer.
template <typename TRead>
bool OpenAndRead(TLookup& L, TRead Read) {
  try {
    L.Query->Open();
    Read(*L.Query);
    return true;
  } catch (...) {
    LogError(CaughtMessage());
    return false;
  }
}

// The first column of a one-text lookup whose parameters Bind sets; "" when the query fails.
template <typename TBind>
std::string LookupText(const std::string& SQL, TBind Bind) {
  TixDB* db = GetDB();
  if (!db) return "";
  TLookup l(*db, SQL);
  Bind(*l.Query);
  std::string value;
  // A query without a row reads as an empty text here, so an unknown id gives "" without an error
  // being logged.
  OpenAndRead(l, [&value](TIBQuery& Q) { value = Q.Fields(0).AsString(); });
  return value;
}

}  // namespace

TixDB* GetDB() {
  if (WithOutDB()) return nullptr;
  TixDB& db = CreateGlobalDB();
  // Tested on every call, so a connection lost since the last lookup, for instance by a server
  // restart, is noticed before a query uses it.
  bool connected = db.CheckConnected();
  if (connected) return &db;

  const TBridgeState& state = BridgeState();
  const TForeignEntry<THostCallback>& callback = state.HostCallback;
  LogDetail(" | Addr(CallbackForm)=" + IntToHex8(static_cast<int32_t>(reinterpret_cast<uintptr_t>(callback.Address()))));
  if (callback) {
    intptr_t handle = callback("GET_DBHANDLE", 0);
    // Zero means the host has no handle to offer; the object is then left alone and the configured
    // connection gets its turn below.
    if (handle != 0) {
      db.SetDBHandle(reinterpret_cast<isc_db_handle>(handle));
      connected = db.CheckConnected();
    }
    LogDetail(" | _ixDB.SetDBHandle: DBHandle=" + std::to_string(static_cast<int32_t>(handle)) +
              "; Result=" + TrueFalseText(connected));
  }
  // The last resort, tried only when the host's handle did not give a working connection and a
  // database name is configured.
  if (!connected && !state.DBName.empty()) {
    if (db.ReConnectToDB(state.DBUser, state.DBPassword, state.DBName, state.DBCharSet)) db.CheckConnected();
    LogDetail("ReConnectToDB: dbname=" + state.DBName);
  }
  // Returned even when every attempt failed; the caller then learns of it from its own query,
  // whose error it handles.
  return &db;
}

bool IsDebtorInvoice(const std::string& ParamStr) {
  if (WithOutDB()) return false;
  try {
    TixDB* db = GetDB();
    if (!db) return false;
    std::string setting;
    {
      // The inner block ends this query and its transaction before the guest lookup starts its
      // own.
      TLookup l(*db, kDebtorSettingSQL);
      l.Query->Open();
      setting = l.Query->FieldByName("strvalue").AsString();
    }
    // An exact text comparison: " 1" or "Y" leaves the debtor's invoice switched off.
    if (setting != "1") return false;
    // Text that is not an integer, such as "1 or 1=1", reads as 0, so no guest query is made.
    int32_t payer = GetParamInt(ParamStr, "Payer", 0);
    if (payer == 0) return false;
    TLookup l(*db, kDebtorGuestSQL + std::to_string(payer));
    l.Query->Open();
    return l.Query->FieldByName("guesttype").AsInteger() == 2;
  } catch (...) {
    LogError(CaughtMessage());
    // The original message goes to the log only; the pending error and the exception both carry
    // the fixed text.
    SetNonFiscalError(kDBReadErrorText);
    throw Exception(kDBReadErrorText);
  }
}

std::string GetDocType(const TFiscRegDriver& Driver, const std::string& ParamStr) {
  std::string docType = "Receipt";
  try {
    // Decided first, so a cancelling document never runs the debtor test and cannot fail on the
    // database.
    if (GetParamInt(ParamStr, "typecheck", 0) == -1) {
      docType = Driver.DeleteDocType;
    } else {
      std::string cmd = TrimBlanks(GetParamStr(ParamStr, "CMD", ""));
      if (SameText(cmd, "CASHOUTPUT") || SameText(cmd, "CASHINPUT")) docType = "CashInOut";
      // Comes after the cash test so that an invoice overrides it: "Payer" of a debtor with
      // CMD=CASHINPUT gives "Invoice".
      if (IsDebtorInvoice(ParamStr)) docType = "Invoice";
    }
  } catch (...) {
    // Logs the type reached before the failure, for example "Receipt", and lets the error go on to
    // the caller.
    LogDetail("GetDocType: result=" + docType);
    throw;
  }
  LogDetail("GetDocType: result=" + docType);
  return docType;
}

std::string GetOldInvoiceCheckNum(const std::string& ParamStr, const std::string& Key) {
  if (WithOutDB()) return "";
  int32_t oldInvoice = GetParamInt(ParamStr, "OldInvoice", 0);
  if (oldInvoice <= 0) return "";
  return LookupText(kInvoiceParamSQL, [&](TIBQuery& Q) {
    Q.ParamByName("ParamName").SetString(Key);
    Q.ParamByName("InvoiceId").SetInteger(oldInvoice);
  });
}

std::string GetPayerInvoiceTag(const std::string& ParamStr) {
  if (WithOutDB()) return "";
  int32_t payer = GetParamInt(ParamStr, "Payer", 0);
  if (payer == 0) return "";
  TixDB* db = GetDB();
  if (!db) return "";
  TLookup l(*db, kPayerSQL + std::to_string(payer));
  std::string name, code;
  OpenAndRead(l, [&](TIBQuery& Q) {
    name = XmlEscape(Q.FieldByName("fullname").AsString());
    code = Q.FieldByName("code").AsString();
  });
  std::string tag;
  // Each piece brings its own blanks, hence the doubled ones: code 7701 alone gives ` <Invoice
  // INN="7701" /> `.
  if (!code.empty()) tag += " INN=\"" + code + "\" ";
  if (!name.empty()) tag += " Name=\"" + name + "\" ";
  return tag.empty() ? tag : " <Invoice " + tag + "/> ";
}

std::string GetInvoiceOrderId(const std::string& InvoiceId) {
  if (WithOutDB()) return "";
  // Bound as text and converted by the server, so "" or "10 or 1=1" is a logged conversion error
  // and the answer is "".
  return LookupText(kInvoiceOrderSQL, [&](TIBQuery& Q) { Q.ParamByName("InvoiceId").SetString(InvoiceId); });
}

std::string GetOrderExtNo(const TFiscRegDriver& Driver, const std::string& ParamStr) {
  if (WithOutDB()) return "";
  std::string docType = GetDocType(Driver, ParamStr);
  std::string orderId = GetParamStr(ParamStr, "OrderId", "");
  // A cancelling document names the order of the invoice it cancels, not the host's.
  if (docType == Driver.DeleteDocType) orderId = GetInvoiceOrderId(GetParamStr(ParamStr, "OldInvoice", ""));
  if (orderId.empty()) return "";
  return LookupText(kOrderExtNoSQL, [&](TIBQuery& Q) { Q.ParamByName("OrderId").SetString(orderId); });
}

std::string GetReasonTag(const std::string& ParamStr) {
  if (WithOutDB()) return "";
  int32_t reason = GetParamInt(ParamStr, "reason_delete", 0);
  if (reason <= 0) return "";
  TixDB* db = GetDB();
  if (!db) return "";
  TLookup l(*db, kReasonSQL + std::to_string(reason));
  std::string tag;
  OpenAndRead(l, [&tag](TIBQuery& Q) {
    // Also runs when no row matches, giving a tag with empty attributes; only a failed query
    // leaves the tag "".
    tag = "<Reason  Id=\"" + Q.FieldByName("id").AsString() + "\" Code=\"" + Q.FieldByName("code").AsString() +
          "\" Name=\"" + Q.FieldByName("name").AsString() + "\" />";
  });
  return tag;
}

std::string GetCustomProperties(const std::string& ParamStr) {
  std::string email = TrimBlanks(GetParamStr(ParamStr, "EMAIL", ""));
  std::string phone = TrimBlanks(GetParamStr(ParamStr, "Phone", ""));
  // The host's texts are escaped, so that no e-mail or phone can change the document's structure.
  std::string emailProp = email.empty() ? "" : kEmailPropHead + XmlEscape(email) + kPropTail;
  std::string phoneProp;
  if (!phone.empty()) {
    ReplacePhonePrefix(phone);
    // Tested again because a rule with an empty replacement can consume the whole number.
    if (!phone.empty()) phoneProp = kPhonePropHead + XmlEscape(phone) + kPropTail;
  }
  std::string wishProp;
  // The wish is added only beside an e-mail or phone; without either, the ini setting is not even
  // read.
  if ((!emailProp.empty() || !phoneProp.empty()) &&
      IniReadInteger(BridgeState().DLLIniFile, "CustomProp", "ElectronicCheckDesirable", 0) > 0)
    wishProp = kWishProp;
  return "<CustomProperties>" + emailProp + phoneProp + wishProp + "</CustomProperties>";
}

void ReplacePhonePrefix(std::string& Phone) {
  std::string phone;
  for (char c : Phone)
    if (c != ' ') phone += c;
  Phone = phone;
  if (Phone.empty()) return;

  std::vector<std::pair<std::string, std::string>> rules;
  std::vector<std::string> lines;
  IniReadSectionValues(BridgeState().FiscRegIniFileName, "ReplacePhonePrefix", lines);
  for (const std::string& line : lines) {
    size_t eq = line.find('=');
    // A line without "=" has no name and so replaces nothing.
    if (eq == std::string::npos) rules.emplace_back("", "");
    else rules.emplace_back(TrimBlanks(line.substr(0, eq)), TrimBlanks(line.substr(eq + 1)));
  }
  // One line in the section is enough to switch off all the built-in rules, even a line without
  // "=".
  if (lines.empty())
    for (const auto& [prefix, replacement] : kBuiltInPhoneRules) rules.emplace_back(prefix, replacement);

  for (const auto& [prefix, replacement] : rules) {
    // With the built-in rules "8916" becomes "+7916", "916" becomes "+7916" and "81049" becomes
    // "+49".
    if (!prefix.empty() && Phone.compare(0, prefix.size(), prefix) == 0) {
      Phone = replacement + Phone.substr(prefix.size());
      // Only the first match counts, so the order of the rules matters and a replaced prefix is
      // not rewritten by a later rule.
      break;
    }
  }
  // Covers numbers that no rule matched, such as "7916", and replacements written without the
  // plus.
  if (!Phone.empty() && Phone[0] != '+') Phone = "+" + Phone;
}
