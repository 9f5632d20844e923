/*
 * Runs the database components against a server whose tables hold known rows, and checks values,
 * errors and transaction ends. The fixture gives each test its own connection and one transaction
 * that its `Query` calls share; opening or executing a query starts that transaction when needed.
 * A second transaction on the same connection shows what others see of uncommitted work. Changes
 * to test_rows are rolled back or deleted again with a commit, so expected counts depend on each
 * test finishing its cleanup.
 */
#include "database/IBX.h"

#include <gtest/gtest.h>

#include "database/DBFixture_test.h"
#include "database/uIxDB.h"

namespace {

class IBXTest : public dbtest::ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so without this check
    // the code would go on to connect after a failed preparation.
    if (HasFatalFailure()) return;
    db = Connect();
    t = db->CreateTransaction();
  }
  std::unique_ptr<TIBQuery> Query(const std::string& sql) { return db->MakeQuery(sql, t.get()); }
  // The argument is pasted after "from", so it may carry a condition, as in "test_rows where id =
  // 2". The count runs in `t` and therefore includes that transaction's own uncommitted rows.
  int Count(const std::string& table) {
    auto q = Query("select count(*) from " + table);
    q->Open();
    return q->Fields(0).AsInteger();
  }

  // Declared before `t` and so destroyed after it: a transaction still active at the end of a test
  // finishes while its connection exists.
  std::unique_ptr<TixDB> db;
  std::unique_ptr<TIBTransaction> t;
};

TEST_F(IBXTest, ReadsColumnsAsTextAndIntegerByNameAndIndex) {
  auto q = Query("select id, fullname, code, guesttype, cast(null as varchar(5)) as nothing, "
                 "cast(12.50 as numeric(9,2)) as money, cast(-0.05 as numeric(9,2)) as small, "
                 "cast(1.5 as double precision) as dbl, cast(7 as bigint) as big "
                 "from guests where id = 1");
  q->Open();
  ASSERT_FALSE(q->Eof());
  EXPECT_EQ(q->FieldCount(), 9);
  EXPECT_EQ(q->FieldByName("ID").AsInteger(), 1);
  EXPECT_EQ(q->FieldByName("id").AsString(), "1");
  // Text comes as the connection's windows-1251 bytes.
  EXPECT_EQ(q->FieldByName("FullName").AsString(), "Иванов Иван Иванович");
  EXPECT_EQ(q->Fields(2).AsString(), "");
  // Guest 1 has an empty code, not a null one; the text is "" for both, and only IsNull tells them
  // apart.
  EXPECT_FALSE(q->Fields(2).IsNull());
  EXPECT_EQ(q->Fields(3).AsInteger(), 1);
  // The server stores unquoted names in upper case, and FieldName gives them so, although lookups
  // ignore case.
  EXPECT_EQ(q->Fields(3).FieldName(), "GUESTTYPE");
  EXPECT_TRUE(q->FieldByName("nothing").IsNull());
  EXPECT_EQ(q->FieldByName("nothing").AsString(), "");
  EXPECT_EQ(q->FieldByName("nothing").AsInteger(), 0);
  // numeric(9,2) holds 12.50 as the integer 1250 with scale -2; the text drops the trailing zero
  // of the fraction.
  EXPECT_EQ(q->FieldByName("money").AsString(), "12.5");
  // Held as -5 with scale -2. The whole part, -5 / 100, is 0 and has no sign, so the minus must be
  // carried over separately.
  EXPECT_EQ(q->FieldByName("small").AsString(), "-0.05");
  EXPECT_EQ(q->FieldByName("dbl").AsString(), "1.5");
  EXPECT_EQ(q->FieldByName("big").AsInteger(), 7);
  // A scaled column is converted through its text, and "12.5" is not a whole number.
  EXPECT_THROW(q->FieldByName("money").AsInteger(), EConvertError);
  EXPECT_THROW(q->FieldByName("fullname").AsInteger(), EConvertError);
  EXPECT_THROW(q->FieldByName("missing"), EIBClientError);
  // Nine columns have the indexes 0 to 8, so 9 is the first one outside.
  EXPECT_THROW(q->Fields(9), EIBClientError);
  q->Next();
  EXPECT_TRUE(q->Eof());
  // Past the last row every column reads as null.
  EXPECT_EQ(q->FieldByName("fullname").AsString(), "");
  EXPECT_EQ(q->FieldByName("id").AsInteger(), 0);
}

TEST_F(IBXTest, NoRowReadsAsEmptyAndZero) {
  auto q = Query("select strvalue from sp_get_defaultvalue('NO_SUCH_SETTING', 0)");
  q->Open();
  // The procedure answers one row holding a null, while the next query answers no row. Their
  // values read alike, so only Eof tells the two cases apart.
  ASSERT_FALSE(q->Eof());
  EXPECT_TRUE(q->FieldByName("strvalue").IsNull());
  auto none = Query("select id, fullname from guests where id = -1");
  none->Open();
  EXPECT_TRUE(none->Eof());
  EXPECT_EQ(none->FieldByName("fullname").AsString(), "");
  EXPECT_EQ(none->FieldByName("id").AsInteger(), 0);
}

TEST_F(IBXTest, RowsArriveInChunks) {
  // With four guests, 1 and 2 divide the rows evenly, so the last full chunk does not yet show the
  // end; 3 leaves a partial chunk of one row, and 100 takes everything at once.
  for (int chunk : {1, 2, 3, 100}) {
    auto q = Query("select id from guests order by id");
    q->BufferChunks = chunk;
    q->Open();
    std::vector<int> ids;
    for (; !q->Eof(); q->Next()) ids.push_back(q->FieldByName("id").AsInteger());
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4})) << chunk;
  }
}

TEST_F(IBXTest, BoundValuesChangeNoQuery) {
  // Each value would change the query if it were pasted into the text.
  const char* values[] = {"' or '1'='1", "x'; delete from guests; --", "O'Hara'); delete from guests; --",
                          "A&B' union select id, fullname from guests --"};
  // The third value is the full name of guest 4, so it must be found and come back unchanged,
  // quote included; the others match nobody.
  for (const char* value : values) {
    auto q = Query("select id, fullname from guests where fullname = :name");
    q->ParamByName("NAME").SetString(value);
    q->Open();
    std::vector<int> ids;
    for (; !q->Eof(); q->Next()) {
      EXPECT_EQ(q->FieldByName("fullname").AsString(), value);
      ids.push_back(q->FieldByName("id").AsInteger());
    }
    // Only a guest whose name is exactly the value is found.
    EXPECT_EQ(ids, std::string(value) == "O'Hara'); delete from guests; --" ? std::vector<int>{4}
                                                                               : std::vector<int>{})
        << value;
  }
  // Still four guests: none of the delete statements inside the values was run.
  EXPECT_EQ(Count("guests"), 4);
}

TEST_F(IBXTest, ParametersByNameAndPosition) {
  // A name used twice is one parameter; markers inside literals, quoted names and comments are text.
  auto q = Query("select ':x' as lit, g.id, /* :comment */ g.code as \"A:B\" from guests g "
                 "where g.guesttype = :kind and (g.id = :Id or g.id = :ID + 1) -- :line\n order by g.id");
  // The markers :kind, :Id and :ID refer to parameters 0, 1 and 1. The line break ends the "--"
  // comment, so "order by" still counts.
  ASSERT_EQ(q->ParamCount(), 2);
  EXPECT_EQ(q->Params(0).Name(), "kind");
  q->ParamByName("kind").SetInteger(2);
  q->ParamByName("id").SetString("2");  // text to an integer column: the server converts it
  q->Open();
  std::vector<std::string> rows;
  for (; !q->Eof(); q->Next())
    rows.push_back(q->FieldByName("lit").AsString() + "|" + q->FieldByName("id").AsString() + "|" +
                   q->FieldByName("A:B").AsString());
  // Kind 2 with id 2 selects the guests 2 and 2 + 1 = 3, which shows that the one value reached
  // both places.
  EXPECT_EQ(rows, (std::vector<std::string>{":x|2|7701", ":x|3|7702345678"}));
  EXPECT_THROW(q->ParamByName("comment"), EIBClientError);

  auto p = Query("select getnamedparamdef(i.paramstr, ?, '') as FieldValue from invoices i where i.id = ?");
  // A "?" has no name, so its parameter is reached by index, in the order of the text.
  ASSERT_EQ(p->ParamCount(), 2);
  p->Params(0).SetString("checknum");
  p->Params(1).SetInteger(10);
  p->Open();
  EXPECT_EQ(p->FieldByName("FieldValue").AsString(), "77");

  // An unset parameter is null.
  auto n = Query("select count(*) from guests where code = :code");
  // A comparison with null is true for no row, hence 0 even though two guests have an empty code.
  // The same query is then opened again with "" and finds them.
  n->Open();
  EXPECT_EQ(n->Fields(0).AsInteger(), 0);
  n->ParamByName("code").SetString("");
  n->Open();
  EXPECT_EQ(n->Fields(0).AsInteger(), 2);
}

TEST_F(IBXTest, ANonNumericTextForAnIntegerFails) {
  // The empty text is neither null nor 0 to the server, and "10 or 1=1" stays a single value; each
  // fails to convert.
  for (const char* id : {"", "abc", "10 or 1=1"}) {
    auto q = Query("select orderid from invoices where id = :id");
    q->ParamByName("id").SetString(id);
    try {
      q->Open();
      ADD_FAILURE() << "no error for '" << id << "'";
    } catch (const EIBInterBaseError& e) {
      EXPECT_EQ(e.SQLCode, -303) << e.Message();
      EXPECT_NE(e.Message().find("conversion error from string"), std::string::npos) << e.Message();
    }
    // A failed Open must leave no statement behind.
    EXPECT_FALSE(q->Active());
  }
}

TEST_F(IBXTest, ServerErrorsCarryTheirCodes) {
  auto q = Query("select * from no_such_table");
  try {
    q->Open();
    FAIL() << "no error";
  } catch (const EIBInterBaseError& e) {
    EXPECT_EQ(e.SQLCode, -204);
    EXPECT_EQ(e.IBErrorCode, 335544569);
    EXPECT_NE(e.Message().find("Table unknown NO_SUCH_TABLE"), std::string::npos) << e.Message();
    // The parts of the server's message are joined by blanks, so no line breaks remain in it.
    EXPECT_EQ(e.Message().find('\r'), std::string::npos);
  }
  // An error raised by a host procedure.
  auto p = Query("execute procedure \"SYS$EXCEPTION\" :msg");
  p->ParamByName("msg").SetString("&msg=Гость не найден");
  try {
    p->ExecSQL();
    FAIL() << "no error";
  } catch (const EIBInterBaseError& e) {
    EXPECT_EQ(e.SQLCode, -836);
    EXPECT_EQ(e.IBErrorCode, 335544517);
    EXPECT_EQ(e.Message(), "exception 1 E_USER &msg=Гость не найден At procedure 'SYS$EXCEPTION' line: 4, col: 3");
    // The description keeps what stands between "&msg=" and "At procedure", including the blank
    // before "At".
    EXPECT_EQ(DescribeDBException(&e), "Гость не найден ");
  }
}

TEST_F(IBXTest, OpenNeedsRowsAndExecSQLWrites) {
  auto ins = Query("insert into test_rows (id, txt) values (:id, :txt)");
  EXPECT_THROW(ins->Open(), EIBClientError);
  // The refused Open leaves the query usable: the same object now takes its values and runs.
  ins->ParamByName("id").SetInteger(1);
  ins->ParamByName("txt").SetString("строка");
  ins->ExecSQL();
  EXPECT_EQ(Scalar(*db, "select count(*) from test_rows"), "0");  // not committed, not seen elsewhere
  auto q = Query("select txt from test_rows where id = 1");
  q->Open();
  EXPECT_EQ(q->Fields(0).AsString(), "строка");
  t->Rollback();
  EXPECT_FALSE(q->Active());  // the transaction's end closed it
}

TEST_F(IBXTest, TheTransactionParameters) {
  // What the server made of the parameter block of the component's transactions.
  auto q = Query("select mon$isolation_mode, mon$lock_timeout, mon$read_only from mon$transactions "
                 "where mon$transaction_id = current_transaction");
  q->Open();
  EXPECT_EQ(q->Fields(0).AsInteger(), 2);  // read committed, record version
  EXPECT_EQ(q->Fields(1).AsInteger(), 0);  // no wait
  EXPECT_EQ(q->Fields(2).AsInteger(), 0);

  // Read committed: a change committed elsewhere is seen by the next statement of the same transaction.
  EXPECT_EQ(Count("test_rows where id = 2"), 0);
  {
    auto writer = db->CreateTransaction();
    auto ins = db->MakeQuery("insert into test_rows values (2, 'w')", writer.get());
    ins->ExecSQL();
    // Record version: the uncommitted row neither blocks the reader nor shows.
    EXPECT_EQ(Count("test_rows where id = 2"), 0);
    writer->Commit();
  }
  // `t` has stayed active since the first count, so a snapshot transaction would still answer 0
  // here.
  EXPECT_EQ(Count("test_rows where id = 2"), 1);

  // No wait: a row that another transaction holds fails at once.
  auto holder = db->CreateTransaction();
  auto upd = db->MakeQuery("update test_rows set txt = 'held' where id = 2", holder.get());
  upd->ExecSQL();
  auto mine = Query("update test_rows set txt = 'mine' where id = 2");
  try {
    mine->ExecSQL();
    FAIL() << "no lock conflict";
  } catch (const EIBInterBaseError& e) {
    EXPECT_EQ(e.SQLCode, -913) << e.Message();  // deadlock / update conflict, not a wait
  }
  // The holder must let go of the row first, or the delete below would meet the same conflict. The
  // delete is committed because the writer had committed row 2.
  holder->Rollback();
  auto del = Query("delete from test_rows where id = 2");
  del->ExecSQL();
  t->Commit();
}

TEST_F(IBXTest, DefaultActionEndsAFreedTransaction) {
  struct Case {
    TTransactionAction action;
    int rowsAfter;
  } cases[] = {{TARollback, 0}, {TACommit, 1}};
  // The rollback case comes first, while no row 3 exists; the commit case then leaves one, which
  // is deleted after the loop.
  for (const Case& c : cases) {
    {
      auto w = db->CreateTransaction();
      w->DefaultAction = c.action;
      // Declared after `w`, so the query is freed first; the transaction's destructor then applies
      // the action, before the count below.
      auto ins = db->MakeQuery("insert into test_rows values (3, 'x')", w.get());
      ins->ExecSQL();
    }
    EXPECT_EQ(Scalar(*db, "select count(*) from test_rows where id = 3"), std::to_string(c.rowsAfter));
  }
  auto w = db->CreateTransaction();
  auto del = db->MakeQuery("delete from test_rows where id = 3", w.get());
  del->ExecSQL();
  w->Commit();
}

TEST_F(IBXTest, MisuseRaisesClientErrors) {
  TIBTransaction unknown;
  unknown.SetDefaultDatabase(db->Database.get());
  unknown.Params = {"read_committed", "concurrency"};
  // The database is connected, so the unknown "concurrency" line is what raises.
  EXPECT_THROW(unknown.StartTransaction(), EIBClientError);
  EXPECT_FALSE(unknown.InTransaction());

  TIBQuery orphan;
  orphan.SetSQL("select 1 from rdb$database");
  EXPECT_THROW(orphan.Open(), EIBClientError);  // no database
  orphan.SetDatabase(db->Database.get());
  EXPECT_THROW(orphan.Open(), EIBClientError);  // no transaction

  TixDB idle;
  auto it = idle.CreateTransaction();
  auto iq = idle.MakeQuery("select 1 from rdb$database", it.get());
  EXPECT_THROW(iq->Open(), EIBClientError);  // not connected
  EXPECT_THROW(it->StartTransaction(), EIBClientError);
  // Nothing was started, so there is nothing to commit, and that too is a misuse.
  EXPECT_THROW(it->Commit(), EIBClientError);

  TIBDatabase nameless;
  EXPECT_THROW(nameless.Open(), EIBClientError);
  TIBDatabase odd;
  odd.DatabaseName = server.Dsn();
  odd.Params = {"user_name=SYSDBA", "role=X"};
  // The database name is valid and "role" is not among the known parameters. EIBClientError, not
  // EIBInterBaseError, shows that the component itself refused the line.
  EXPECT_THROW(odd.Open(), EIBClientError);
  EXPECT_FALSE(odd.Connected());
}

TEST_F(IBXTest, ClosingTheDatabaseEndsItsTransactionsAndQueries) {
  auto q = Query("select id from guests");
  q->Open();
  ASSERT_TRUE(t->InTransaction());
  // Closing ends the queries before their transactions, and `t` ends with its default action
  // without a call of its own.
  db->Database->Close();
  EXPECT_FALSE(q->Active());
  EXPECT_TRUE(q->Eof());
  EXPECT_FALSE(t->InTransaction());
  EXPECT_FALSE(db->Database->Connected());
  // Objects that outlive their database are left without one.
  auto orphaned = std::make_unique<TIBDatabase>();
  TIBTransaction tr;
  tr.SetDefaultDatabase(orphaned.get());
  EXPECT_EQ(orphaned->TransactionCount(), 1);
  orphaned.reset();
  // The database clears the pointer when it goes, so the destructor of `tr` does not reach a freed
  // object.
  EXPECT_EQ(tr.DefaultDatabase(), nullptr);
}

}  // namespace
