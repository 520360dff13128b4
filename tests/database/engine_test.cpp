// What every driver of the company database does alike, run on SQLite and (CTest's pg.
// tests) on PostgreSQL.
#include "database/database.h"
#include "database/pg_database.h"
#include "database/schema.h"
#include "test_database.h"

#include "core/datetime.h"

#include <gmock/gmock.h>

#include <chrono>
#include <thread>

namespace {

using oca::db::ColumnType;
using oca::db::Database;
using ::testing::HasSubstr;

class Engine : public ::testing::Test {
protected:
    void SetUp() override {
        database = std::make_unique<TestDatabase>(CurrentTestName());
        db = Database::Open(database->Url());
    }
    void TearDown() override {
        db.reset();
        database.reset();
    }
    Variant One(const std::string& sql,
                const std::vector<std::pair<std::string, Variant>>& params = {}) {
        auto st = db->Prepare(sql);
        for (const auto& [name, value] : params) {
            st->Bind(name, value);
        }
        EXPECT_TRUE(st->Next()) << sql;
        return st->Value(0);
    }
    static Variant OneOn(Database& on, const std::string& sql) {
        auto st = on.Prepare(sql);
        EXPECT_TRUE(st->Next()) << sql;
        return st->Value(0);
    }

    std::unique_ptr<TestDatabase> database;
    std::unique_ptr<Database> db;
};

TEST_F(Engine, ValuesComeBackInTheirColumnsTypes) {
    db->ExecuteScript("CREATE TABLE V (CODIGO VARCHAR(10) NOT NULL PRIMARY KEY, QTD INTEGER, "
                      "VALOR NUMERIC(7, 2), DATA TIMESTAMP, TEXTO TEXT)");
    const TDateTime when = CombineDateTime(EncodeDate(2026, 12, 8), EncodeTime(14, 35, 12, 0));
    db->Execute("INSERT INTO V VALUES (:C, :Q, :V, :D, :T)",
                {{"C", Variant("ação")},
                 {"Q", Variant(std::int64_t{-42})},
                 {"V", Variant(1234.5)},
                 {"D", Variant(when)},
                 {"T", Variant("linha 1\nlinha 2 com 'aspas'")}});
    db->Execute("INSERT INTO V (CODIGO) VALUES ('nulos')");
    auto st = db->Prepare("SELECT codigo, Qtd, VALOR, DATA, TEXTO FROM V ORDER BY CODIGO");
    ASSERT_EQ(st->ColumnCount(), 5u);
    const struct {
        const char* name;
        ColumnType type;
        int size;
    } columns[] = {{"CODIGO", ColumnType::Text, 10},
                   {"QTD", ColumnType::Integer, 0},
                   {"VALOR", ColumnType::Float, 0},
                   {"DATA", ColumnType::DateTime, 0},
                   {"TEXTO", ColumnType::Memo, 0}};
    for (size_t i = 0; i < std::size(columns); ++i) {
        EXPECT_EQ(st->Column(i).name, columns[i].name) << i;
        EXPECT_EQ(st->Column(i).type, columns[i].type) << i;
        EXPECT_EQ(st->Column(i).size, columns[i].size) << i;
    }
    ASSERT_TRUE(st->Next());
    EXPECT_EQ(st->Value(0), Variant("ação"));
    EXPECT_EQ(st->Value(1), Variant(std::int64_t{-42}));
    EXPECT_EQ(st->Value(2), Variant(1234.5));
    EXPECT_EQ(st->Value(3), Variant(when));
    EXPECT_EQ(st->Value(4), Variant("linha 1\nlinha 2 com 'aspas'"));
    ASSERT_TRUE(st->Next());
    for (size_t i = 1; i < 5; ++i) {
        EXPECT_TRUE(st->Value(i).IsNull()) << i;
    }
    EXPECT_FALSE(st->Next());
}

// The functions the company's query texts call give the same answers on every engine.
TEST_F(Engine, TheQueryTextsFunctionsAnswerAlike) {
    oca::db::MigrateSchema(*db);
    const TDateTime when = CombineDateTime(EncodeDate(2026, 1, 2), EncodeTime(15, 4, 5, 0));
    const struct {
        const char* sql;
        std::vector<std::pair<std::string, Variant>> params;
        Variant expected;
    } cases[] = {
        {"SELECT NVL(:A, 'b')", {{"A", Variant()}}, Variant("b")},
        {"SELECT NVL(:A, 'b')", {{"A", Variant("a")}}, Variant("a")},
        {"SELECT NVLSTR(:A, 'b')", {{"A", Variant("")}}, Variant("b")},
        {"SELECT NVLSTR(:A, 'b')", {{"A", Variant()}}, Variant("b")},
        {"SELECT NVLSTR(:A, 'b')", {{"A", Variant("a")}}, Variant("a")},
        {"SELECT INSTR(:A, '002')", {{"A", Variant("|001|002|")}}, Variant(std::int64_t{6})},
        {"SELECT INSTR(:A, '003')", {{"A", Variant("|001|002|")}}, Variant(std::int64_t{0})},
        {"SELECT P.PARAM FROM PARAM(:X) P", {{"X", Variant("abc")}}, Variant("abc")},
        {"SELECT P.PARAM FROM PARAM(:X) P", {{"X", Variant()}}, Variant()},
        {"SELECT FORMAT_DATE(:D, 'DD/MM/YYYY HH24:MI:SS')",
         {{"D", Variant(when)}},
         Variant("02/01/2026 15:04:05")},
        {"SELECT FORMAT_DATE(:D, 'MM/DD/YYYY HH:MI')",
         {{"D", Variant(when)}},
         Variant("01/02/2026 15:04")},
        {"SELECT COUNT(*) FROM FILIAL, PARAM(:L) L WHERE INSTR(L.PARAM, CDFILIAL) <> 0",
         {{"L", Variant("|0001|")}},
         Variant(std::int64_t{0})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(One(c.sql, c.params), c.expected) << c.sql;
    }
}

// A statement whose rows are still being read lets others run on the same connection, as
// the server's checks do while they walk a list.
TEST_F(Engine, StatementsInterleaveOnOneConnection) {
    db->ExecuteScript("CREATE TABLE A (N INTEGER); CREATE TABLE B (N INTEGER)");
    for (int i = 1; i <= 50; ++i) {
        db->Execute("INSERT INTO A VALUES (:N)", {{"N", Variant(i)}});
    }
    auto outer = db->Prepare("SELECT N FROM A ORDER BY N");
    std::int64_t sum = 0;
    int rows = 0;
    while (outer->Next()) {
        const std::int64_t n = outer->Value(0).AsInteger();
        sum += n;
        ++rows;
        db->Execute("INSERT INTO B VALUES (:N)", {{"N", Variant(n * 2)}});
        EXPECT_EQ(One("SELECT COUNT(*) FROM B"), Variant(std::int64_t{rows}));
    }
    EXPECT_EQ(rows, 50);
    EXPECT_EQ(sum, 1275);
    EXPECT_EQ(One("SELECT SUM(N) FROM B"), Variant(std::int64_t{2550}));
    // Run again, and a statement's count of changed rows.
    EXPECT_TRUE(outer->Next());
    outer->Reset();
    EXPECT_EQ(db->Execute("UPDATE A SET N = N + 1 WHERE N > 40"), 10);
    EXPECT_EQ(db->Execute("DELETE FROM A WHERE N > 1000"), 0);
}

TEST_F(Engine, FailuresSayWhatFailedAndLeaveNothingHalfDone) {
    db->ExecuteScript("CREATE TABLE K (C VARCHAR(4) NOT NULL PRIMARY KEY)");
    try {
        db->Prepare("SELEC C FROM K");
        FAIL() << "a statement that does not compile";
    } catch (const oca::db::SqlError& e) {
        EXPECT_THAT(e.what(), HasSubstr("SQL inválido (SELEC C FROM K)"));
    }
    EXPECT_THROW(db->Prepare("SELECT C FROM K")->Bind("NADA", Variant(1)), oca::db::SqlError);
    db->Execute("INSERT INTO K VALUES ('a')");
    {
        oca::db::Transaction tx(*db);
        db->Execute("INSERT INTO K VALUES ('b')");
        EXPECT_THROW(db->Execute("INSERT INTO K VALUES ('a')"), oca::db::SqlError);
        // Dropped without a commit: nothing of it stays.
    }
    EXPECT_FALSE(db->InTransaction());
    EXPECT_EQ(One("SELECT COUNT(*) FROM K"), Variant(std::int64_t{1}));
    // The connection serves on.
    db->Execute("INSERT INTO K VALUES ('c')");
    EXPECT_EQ(One("SELECT COUNT(*) FROM K"), Variant(std::int64_t{2}));
}

// Statements nobody reads may travel with the commit or the next statement: they still
// run in order, before what follows them, and any of them failing leaves nothing stored.
TEST_F(Engine, DeferredStatementsRunInOrderAndAFailureUndoesTheWhole) {
    db->ExecuteScript("CREATE TABLE K (C VARCHAR(4) NOT NULL PRIMARY KEY)");
    const auto insert = [&](const char* key) {
        db->Defer("INSERT INTO K VALUES (:C)", {{"C", Variant(std::string(key))}});
    };
    insert("a"); // outside a transaction: stored at once, seen by another connection
    auto other = Database::Open(database->Url());
    EXPECT_EQ(OneOn(*other, "SELECT COUNT(*) FROM K"), Variant(std::int64_t{1}));
    {
        oca::db::Transaction tx(*db);
        insert("b");
        db->Defer("UPDATE K SET C = 'B' WHERE C = :C", {{"C", Variant(std::string("b"))}});
        EXPECT_EQ(One("SELECT COUNT(*) FROM K WHERE C = 'B'"), Variant(std::int64_t{1}));
        insert("c");
        tx.Commit();
    }
    EXPECT_EQ(OneOn(*other, "SELECT COUNT(*) FROM K WHERE C IN ('a', 'B', 'c')"),
              Variant(std::int64_t{3}));
    {
        oca::db::Transaction tx(*db);
        try {
            insert("d");
            insert("a");
            tx.Commit();
            FAIL() << "a deferred statement failed";
        } catch (const oca::db::SqlError& e) {
            EXPECT_THAT(e.what(), HasSubstr("falha ao executar a instrução"));
        }
    }
    {
        oca::db::Transaction tx(*db);
        EXPECT_THROW(
            {
                insert("e");
                insert("c");
                One("SELECT COUNT(*) FROM K");
            },
            oca::db::SqlError);
    }
    {
        oca::db::Transaction tx(*db);
        insert("f");
        db->Rollback();
    }
    EXPECT_FALSE(db->InTransaction());
    EXPECT_EQ(One("SELECT COUNT(*) FROM K"), Variant(std::int64_t{3}));
    insert("g"); // the connection serves on
    EXPECT_EQ(OneOn(*other, "SELECT COUNT(*) FROM K"), Variant(std::int64_t{4}));
}

TEST_F(Engine, AStatementAskedToStopStopsAndTheConnectionServesOn) {
    const auto started = std::chrono::steady_clock::now();
    db->SetInterrupt(
        [&] { return std::chrono::steady_clock::now() - started > std::chrono::milliseconds(50); });
    auto st = db->Prepare("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE "
                          "I < 300000000) SELECT COUNT(*) FROM N");
    EXPECT_THROW(st->Next(), oca::db::SqlError);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    db->SetInterrupt(nullptr);
    EXPECT_EQ(One("SELECT 1"), Variant(std::int64_t{1}));
}

TEST_F(Engine, TheSchemaStepsApplyOnceAndTheVersionSaysSo) {
    EXPECT_EQ(oca::db::MigrateSchema(*db), static_cast<int>(oca::db::Migrations().size()));
    EXPECT_EQ(oca::db::MigrateSchema(*db), 0);
    EXPECT_EQ(oca::db::SchemaVersion(*db), oca::db::Migrations().back().version);
}

// Two transactions that wait on each other: one of them is told it lost, as a conflict
// the caller may run again, and the other goes through.
TEST_F(Engine, ADeadlockEndsOneSideWithAConflict) {
    if (!database->Postgres()) {
        GTEST_SKIP() << "SQLite takes the whole database for a writer: no deadlock to have";
    }
    db->ExecuteScript("CREATE TABLE D (K INTEGER PRIMARY KEY, V INTEGER); "
                      "INSERT INTO D VALUES (1, 0); INSERT INTO D VALUES (2, 0)");
    auto other = Database::Open(database->Url());
    db->Begin();
    other->Begin();
    db->Execute("UPDATE D SET V = 1 WHERE K = 1");
    other->Execute("UPDATE D SET V = 2 WHERE K = 2");
    int conflicts = 0;
    std::thread second([&] {
        try {
            other->Execute("UPDATE D SET V = 2 WHERE K = 1");
            other->Commit();
        } catch (const oca::db::SqlConflict&) {
            ++conflicts;
            other->Rollback();
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    try {
        db->Execute("UPDATE D SET V = 1 WHERE K = 2");
        db->Commit();
    } catch (const oca::db::SqlConflict&) {
        ++conflicts;
        db->Rollback();
    }
    second.join();
    EXPECT_EQ(conflicts, 1);
}

// A COMMIT of a transaction that had failed is a failure, not a quiet undo.
TEST_F(Engine, ACommitAfterAFailureIsReportedAsOne) {
    db->ExecuteScript("CREATE TABLE K (C VARCHAR(4) NOT NULL PRIMARY KEY)");
    db->Execute("INSERT INTO K VALUES ('a')");
    db->Begin();
    db->Execute("INSERT INTO K VALUES ('b')");
    EXPECT_THROW(db->Execute("INSERT INTO K VALUES ('a')"), oca::db::SqlError);
    if (database->Postgres()) {
        EXPECT_THROW(db->Commit(), oca::db::SqlError);
        EXPECT_FALSE(db->InTransaction());
        EXPECT_EQ(One("SELECT COUNT(*) FROM K"), Variant(std::int64_t{1}));
    } else {
        db->Commit(); // SQLite keeps what went before the failed statement
        EXPECT_EQ(One("SELECT COUNT(*) FROM K"), Variant(std::int64_t{2}));
    }
}

// The server ends a session (a restart, a failover, an administrator): the next command
// opens a new one, unless a transaction was lost with it, which is then a failure and never
// the start of statements running outside it.
TEST_F(Engine, ASessionTheServerEndedIsOpenedAgainUnlessATransactionWasLostWithIt) {
    if (!database->Postgres()) {
        GTEST_SKIP() << "a SQLite database is a file: no session to lose";
    }
    db->ExecuteScript("CREATE TABLE S (K INTEGER PRIMARY KEY)");
    auto admin = Database::Open(database->Url());
    const auto terminate = [&](const Variant& pid) {
        admin->Execute("SELECT pg_terminate_backend(:P)", {{"P", pid}});
        for (int i = 0; i < 200; ++i) {
            auto st = admin->Prepare("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = :P");
            st->Bind("P", pid);
            if (st->Next() && st->Value(0).AsInteger() == 0) {
                // Gone from the list a moment before its socket is closed.
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                return pid;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "the session did not end";
        return pid;
    };
    const auto end = [&] {
        return terminate(One("SELECT pg_backend_pid()"));
    };
    const Variant first = end();
    EXPECT_NE(One("SELECT pg_backend_pid()"), first) << "a new session, at once";
    db->Execute("INSERT INTO S VALUES (1)");

    db->Begin();
    db->Execute("INSERT INTO S VALUES (2)");
    end();
    try {
        db->Execute("INSERT INTO S VALUES (3)");
        ADD_FAILURE() << "a statement ran outside the lost transaction";
    } catch (const oca::db::SqlError& e) {
        EXPECT_THAT(e.Message(), HasSubstr("no meio da transação"));
    }
    EXPECT_FALSE(db->InTransaction());
    EXPECT_EQ(One("SELECT COUNT(*) FROM S"), Variant(std::int64_t{1})) << "nothing of it stored";
    db->Begin();
    db->Execute("INSERT INTO S VALUES (4)");
    db->Commit();
    EXPECT_EQ(One("SELECT COUNT(*) FROM S"), Variant(std::int64_t{2}));

    // Ended as a transaction began, before anything of it ran: it runs whole on a new
    // session.
    const Variant pid = One("SELECT pg_backend_pid()");
    db->Begin();
    terminate(pid);
    db->Execute("INSERT INTO S VALUES (5)");
    db->Defer("INSERT INTO S VALUES (6)", {});
    db->Rollback();
    db->Begin();
    db->Execute("INSERT INTO S VALUES (7)");
    db->Commit();
    EXPECT_EQ(One("SELECT COUNT(*) FROM S"), Variant(std::int64_t{3}));

    // A statement deferred in it was bound to the lost session: the transaction is lost.
    const Variant last = One("SELECT pg_backend_pid()");
    db->Begin();
    db->Defer("INSERT INTO S VALUES (8)", {});
    terminate(last);
    try {
        db->Execute("INSERT INTO S VALUES (9)");
        ADD_FAILURE() << "a statement ran without the one deferred before it";
    } catch (const oca::db::SqlError& e) {
        EXPECT_THAT(e.Message(), HasSubstr("no meio da transação"));
    }
    EXPECT_FALSE(db->InTransaction());
    EXPECT_EQ(One("SELECT COUNT(*) FROM S"), Variant(std::int64_t{3}));
}

TEST(PostgresUrl, ThePasswordNeverShows) {
    const struct {
        const char* given;
        const char* shown;
    } cases[] = {
        {"postgresql://ana:segredo@db.empresa:5432/oca", "postgresql://ana@db.empresa:5432/oca"},
        {"postgresql://ana@db/oca?password=segredo&sslmode=require",
         "postgresql://ana@db/oca?password=***&sslmode=require"},
        {"host=db user=ana password=segredo dbname=oca",
         "host=db user=ana password=*** dbname=oca"},
        {"postgresql://ana@db/oca", "postgresql://ana@db/oca"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(oca::db::WithoutPassword(c.given), c.shown);
    }
    try {
        Database::Open("postgresql://ana:segredo@127.0.0.1:1/oca?connect_timeout=2");
        FAIL() << "nobody listens there";
    } catch (const oca::db::SqlError& e) {
        EXPECT_THAT(e.what(), ::testing::Not(HasSubstr("segredo")));
        EXPECT_THAT(e.what(), HasSubstr("Não foi possível conectar"));
    }
}

} // namespace
