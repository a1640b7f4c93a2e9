// The SQLite access layer: its error table with the exact message texts,
// binding, scalars and the cursor's lifetime.
#include "storage/CppSQLite3.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/driver/TempDir.h"

using namespace Corvane::Kernel::DB;

namespace {

// Runs `action`, which must throw; gives the code and message it threw.
struct Thrown {
    // No case in this file expects -12345, so an action that throws nothing fails the comparison
    // of codes, and the message beside it reads "(nothing thrown)".
    int code = -12345;
    std::string message = "(nothing thrown)";
};
// Catches this one exception type; anything else passes through and fails the test in gtest. The
// text is copied into a std::string because the exception, and the buffer its message points into,
// end with the catch block.
Thrown Throws(const std::function<void()>& action) {
    Thrown thrown;
    try {
        action();
    } catch (const CppSQLite3Exception& e) {
        thrown.code = e.ErrorCode();
        // Building a std::string from a null pointer is undefined, so a missing message is turned
        // into visible text first.
        thrown.message = e.ErrorMessage() ? e.ErrorMessage() : "(null)";
    }
    return thrown;
}

// gtest builds a new fixture for each test, so each one starts with exactly these three rows and
// may change them freely. The expected counts of 3 and 3 + 8 further down rest on them, as does
// the NULL in the row 'three'.
class OpenDatabase : public testing::Test {
protected:
    void SetUp() override {
        // An in-memory database belongs to its connection and is gone once that closes, so nothing
        // carries over from one test to the next.
        db.Open(":memory:");
        db.ExecuteStatement("create table t (a text, b integer)");
        db.ExecuteStatement("insert into t values ('one', 1), ('two', 2), ('three', NULL)");
    }
    // As a member it outlives the cursors declared in a test body, which are destroyed when the
    // body returns. Their statements are therefore gone before the connection is destroyed.
    CppSQLite3DB db;
};

}  // namespace

// ---- the code names --------------------------------------------------------

struct CodeName {
    int code;
    const char* name;
};
class ErrorCodeNames : public testing::TestWithParam<CodeName> {};

TEST_P(ErrorCodeNames, NameEveryCodeOfTheTable) {
    // Compares the characters, not the addresses; two equal literals need not share one.
    EXPECT_STREQ(CppSQLite3Exception::ErrorCodeName(GetParam().code), GetParam().name);
}

// The last five values lie outside the table: 26 just follows the run 0 to 25, 99 comes just
// before 100, 999 and 1001 surround 1000, and -1 is below zero. A lookup by range instead of exact
// code would misname at least one of them.
INSTANTIATE_TEST_SUITE_P(
    Table, ErrorCodeNames,
    testing::Values(CodeName{0, "SQLITE_OK"}, CodeName{1, "SQLITE_ERROR"}, CodeName{2, "SQLITE_INTERNAL"},
                    CodeName{3, "SQLITE_PERM"}, CodeName{4, "SQLITE_ABORT"}, CodeName{5, "SQLITE_BUSY"},
                    CodeName{6, "SQLITE_LOCKED"}, CodeName{7, "SQLITE_NOMEM"}, CodeName{8, "SQLITE_READONLY"},
                    CodeName{9, "SQLITE_INTERRUPT"}, CodeName{10, "SQLITE_IOERR"}, CodeName{11, "SQLITE_CORRUPT"},
                    CodeName{12, "SQLITE_NOTFOUND"}, CodeName{13, "SQLITE_FULL"}, CodeName{14, "SQLITE_CANTOPEN"},
                    CodeName{15, "SQLITE_PROTOCOL"}, CodeName{16, "SQLITE_EMPTY"}, CodeName{17, "SQLITE_SCHEMA"},
                    CodeName{18, "SQLITE_TOOBIG"}, CodeName{19, "SQLITE_CONSTRAINT"}, CodeName{20, "SQLITE_MISMATCH"},
                    CodeName{21, "SQLITE_MISUSE"}, CodeName{22, "SQLITE_NOLFS"}, CodeName{23, "SQLITE_AUTH"},
                    CodeName{24, "SQLITE_FORMAT"}, CodeName{25, "SQLITE_RANGE"}, CodeName{100, "SQLITE_ROW"},
                    CodeName{101, "SQLITE_DONE"}, CodeName{1000, "CPPSQLITE_ERROR"},
                    CodeName{26, "UNKNOWN_ERROR"}, CodeName{-1, "UNKNOWN_ERROR"}, CodeName{99, "UNKNOWN_ERROR"},
                    CodeName{999, "UNKNOWN_ERROR"}, CodeName{1001, "UNKNOWN_ERROR"}),
    [](const testing::TestParamInfo<CodeName>& tested) {
        // gtest wants unique test names made of letters, digits and underscores. The code is
        // appended because five entries share UNKNOWN_ERROR, and a minus sign is spelled out: -1
        // gives UNKNOWN_ERROR_minus1.
        const int code = tested.param.code;
        return std::string(tested.param.name) + "_" + (code < 0 ? "minus" + std::to_string(-code) : std::to_string(code));
    });

// ---- the exception ---------------------------------------------------------

TEST(CppSQLite3Exception, FormatsNameCodeAndDetail_AndEndsInColonBlankWithoutDetail) {
    EXPECT_STREQ(CppSQLite3Exception(1000, "Database not open").ErrorMessage(),
                 "CPPSQLITE_ERROR[1000]: Database not open");
    // A null detail is allowed: the prefix with its colon and blank is kept and nothing follows
    // it.
    EXPECT_STREQ(CppSQLite3Exception(5, nullptr).ErrorMessage(), "SQLITE_BUSY[5]: ");
    // A code without a name still shows its number, sign included.
    EXPECT_STREQ(CppSQLite3Exception(-7, "x").ErrorMessage(), "UNKNOWN_ERROR[-7]: x");
    // The detail is data, not a pattern.
    EXPECT_STREQ(CppSQLite3Exception(1, "100% %s %d").ErrorMessage(), "SQLITE_ERROR[1]: 100% %s %d");
}

TEST(CppSQLite3Exception, CopiesOwnTheirMessage_AndOutliveTheOriginal) {
    // Created on the heap so that it can be destroyed before the copies are read. A copy that
    // shared its buffer would then point at freed memory.
    auto* original = new CppSQLite3Exception(19, "UNIQUE constraint failed");
    CppSQLite3Exception copy(*original);
    // Starts with a text of its own, so the assignment has to replace a message and not merely
    // fill an empty object.
    CppSQLite3Exception assigned(1, "other");
    assigned = *original;
    // Different addresses show that the text was duplicated, not shared.
    EXPECT_NE(copy.ErrorMessage(), original->ErrorMessage());
    delete original;
    EXPECT_EQ(copy.ErrorCode(), 19);
    EXPECT_STREQ(copy.ErrorMessage(), "SQLITE_CONSTRAINT[19]: UNIQUE constraint failed");
    EXPECT_EQ(assigned.ErrorCode(), 19);
    EXPECT_STREQ(assigned.ErrorMessage(), "SQLITE_CONSTRAINT[19]: UNIQUE constraint failed");
    // An assignment that freed its own text before copying the source would read freed memory
    // here, as both are the same object.
    assigned = assigned;  // self-assignment keeps the message
    EXPECT_STREQ(assigned.ErrorMessage(), "SQLITE_CONSTRAINT[19]: UNIQUE constraint failed");
}

// ---- the failure table, one row at a time ---------------------------------

TEST(CppSQLite3Failures, EveryOperationOnAConnectionNeverOpened_ThrowsDatabaseNotOpen) {
    CppSQLite3DB db;
    // Covers both forms of ExecuteStatement and ExecuteQuery, with and without bound values. The
    // SQL itself does not matter, since the check for an open connection has to come before it is
    // compiled: "insert into t" names a table that does not exist, yet the expected error is the
    // connection's.
    const std::function<void()> operations[] = {
        [&] { db.ExecuteStatement("create table t (a)"); },
        [&] { db.ExecuteStatement("insert into t values (?)", {"x"}); },
        [&] { db.ExecuteQuery("select 1"); },
        [&] { db.ExecuteQuery("select ?", {"x"}); },
        [&] { db.ExecuteScalar("select 1"); },
        [&] { db.Compile("select 1"); },
        [&] { db.TableExists("config_info"); },
    };
    for (const auto& operation : operations) {
        const Thrown thrown = Throws(operation);
        EXPECT_EQ(thrown.code, 1000);
        EXPECT_EQ(thrown.message, "CPPSQLITE_ERROR[1000]: Database not open");
    }
    EXPECT_FALSE(db.IsOpen());
    EXPECT_NO_THROW(db.Close());  // closing a closed connection does nothing
    // The timeout can be read without an open database; this is its value on a fresh object.
    EXPECT_EQ(db.BusyTimeout(), 60000);
}

TEST_F(OpenDatabase, ACursorWhoseStatementWasReleased_ThrowsNullVirtualMachinePointer) {
    CppSQLite3Query query = db.ExecuteQuery("select * from t");
    // From here on the cursor object still exists but holds no statement, the same state as a
    // cursor that was default-constructed.
    query.Finalize();
    CppSQLite3Query never;  // a cursor that was never given a statement
    // SQL made up of a comment alone is no error to SQLite: it compiles successfully but yields a
    // null statement. The failure therefore shows up as the cursor's error and not as a syntax
    // error.
    const std::function<void()> uses[] = {
        [&] { query.IsEof(); },         [&] { query.NextRow(); },      [&] { query.FieldCount(); },
        [&] { query.FieldValue(0); },   [&] { query.FieldName(0); },   [&] { query.FieldType(0); },
        [&] { never.IsEof(); },         [&] { db.ExecuteScalar(""); },  // compiles to no statement
        [&] { db.ExecuteQuery("-- only a comment").IsEof(); },
    };
    for (const auto& use : uses) {
        const Thrown thrown = Throws(use);
        EXPECT_EQ(thrown.code, 1000);
        EXPECT_EQ(thrown.message, "CPPSQLITE_ERROR[1000]: Null Virtual Machine pointer");
    }
    EXPECT_NO_THROW(query.Finalize());  // releasing twice does nothing
}

TEST_F(OpenDatabase, AColumnIndexOutsideTheResult_ThrowsInvalidFieldIndex) {
    CppSQLite3Query query = db.ExecuteQuery("select a, b from t");
    ASSERT_EQ(query.FieldCount(), 2);
    // Valid indexes are 0 and 1. 2 is the first one past the end and catches a comparison with <=
    // in place of <, -1 catches a missing lower bound, and 1000 lies far outside.
    for (int index : {2, -1, 1000}) {
        for (const auto& read : std::initializer_list<std::function<void()>>{
                 [&] { query.FieldValue(index); }, [&] { query.FieldName(index); },
                 [&] { query.FieldType(index); }, [&] { query.FieldInt(index); }}) {
            const Thrown thrown = Throws(read);
            EXPECT_EQ(thrown.code, 1000) << "index " << index;
            EXPECT_EQ(thrown.message, "CPPSQLITE_ERROR[1000]: Invalid field index requested") << "index " << index;
        }
    }
    // The refused reads neither moved nor released the cursor: it still stands on the first row,
    // whose b is 1, given here as text.
    EXPECT_STREQ(query.FieldValue(1), "1");  // the cursor is still usable
}

TEST_F(OpenDatabase, ClosingWithALiveCursor_ThrowsUnableToClose_AndKeepsTheConnection) {
    {
        // The inner scope sets the cursor's lifetime: its statement is alive during the first
        // Close and released by the closing brace, before the second.
        CppSQLite3Query query = db.ExecuteQuery("select * from t");
        // The refusal carries the layer's own code 1000 and text. It must also leave the handle in
        // place, or the cursor would read through a closed connection and the later Close would
        // have nothing to close.
        const Thrown thrown = Throws([&] { db.Close(); });
        EXPECT_EQ(thrown.code, 1000);
        EXPECT_EQ(thrown.message, "CPPSQLITE_ERROR[1000]: Unable to close database");
        EXPECT_TRUE(db.IsOpen());
        EXPECT_STREQ(query.FieldValue(0), "one");
    }
    EXPECT_NO_THROW(db.Close());
    EXPECT_FALSE(db.IsOpen());
}

TEST_F(OpenDatabase, AScalarQueryWithoutARow_ThrowsInvalidScalarQuery) {
    // No row at all is an error, whereas a row holding NULL counts as 0;
    // ExecuteScalar_GivesZeroForNull_AndTheNumberOtherwise checks that other half.
    const Thrown thrown = Throws([&] { db.ExecuteScalar("select b from t where a = 'none'"); });
    EXPECT_EQ(thrown.code, 1000);
    EXPECT_EQ(thrown.message, "CPPSQLITE_ERROR[1000]: Invalid scalar query");
    // A statement that yields no columns at all ends at once: no row either.
    EXPECT_EQ(Throws([&] { db.ExecuteScalar("create table u (x)"); }).message,
              "CPPSQLITE_ERROR[1000]: Invalid scalar query");
}

TEST_F(OpenDatabase, FailingSQLiteCalls_ThrowSQLitesCodeAndText) {
    struct Case {
        const char* what;
        std::function<void()> action;
        int code;
        std::string message;
    };
    // The stored 'x' makes the later inserts of "x" break the unique rule, which SQLite notices
    // when the statement is stepped, not when it is compiled.
    db.ExecuteStatement("create table uniq (a text unique)");
    db.ExecuteStatement("insert into uniq values ('x')");
    // The cases fail at different stages: compiling, binding and stepping. With one placeholder
    // and two values, binding index 2 is out of range, hence 25. The insert with "returning" fails
    // inside ExecuteQuery itself, which shows that the first step is taken there. "select ?"
    // succeeds in SQLite, but a statement with values has to end without a row, so the step result
    // 100 is itself thrown as the error.
    const Case cases[] = {
        {"exec with a syntax error", [&] { db.ExecuteStatement("selec 1"); }, 1,
         "SQLITE_ERROR[1]: near \"selec\": syntax error"},
        {"compiling for a query", [&] { db.ExecuteQuery("select * from nothere"); }, 1,
         "SQLITE_ERROR[1]: no such table: nothere"},
        {"compiling a statement with values", [&] { db.ExecuteStatement("insert into nothere values (?)", {"x"}); },
         1, "SQLITE_ERROR[1]: no such table: nothere"},
        {"stepping a statement with values", [&] { db.ExecuteStatement("insert into uniq values (?)", {"x"}); }, 19,
         "SQLITE_CONSTRAINT[19]: UNIQUE constraint failed: uniq.a"},
        {"stepping a query", [&] { db.ExecuteQuery("insert into uniq values (?) returning a", {"x"}); }, 19,
         "SQLITE_CONSTRAINT[19]: UNIQUE constraint failed: uniq.a"},
        {"more values than placeholders", [&] { db.ExecuteStatement("insert into t (a) values (?)", {"x", "y"}); },
         25, "SQLITE_RANGE[25]: column index out of range"},
        {"a statement with values that yields rows", [&] { db.ExecuteStatement("select ?", {"x"}); }, 100,
         "SQLITE_ROW[100]: another row available"},
    };
    // All cases run on one connection, so a statement leaked by any of them is still there when
    // the connection is closed afterwards.
    for (const auto& c : cases) {
        const Thrown thrown = Throws(c.action);
        EXPECT_EQ(thrown.code, c.code) << c.what;
        EXPECT_EQ(thrown.message, c.message) << c.what;
    }
    // None of them left a statement behind: the connection closes.
    EXPECT_NO_THROW(db.Close());
}

TEST(CppSQLite3Failures, OpeningInAMissingFolder_ThrowsCantOpen_AndLeavesTheConnectionClosed) {
    testsupport::TempDir dir("tikora-sqlite");
    CppSQLite3DB db;
    // SQLite creates a missing file but not a missing folder, so the open fails.
    const Thrown thrown = Throws([&] { db.Open(dir.File("missing\\config.db")); });
    EXPECT_EQ(thrown.code, 14);
    EXPECT_EQ(thrown.message, "SQLITE_CANTOPEN[14]: unable to open database file");
    // SQLite usually hands out a handle even when opening fails. The object must not keep it as an
    // open connection; otherwise the next call would give a different error from "Database not
    // open".
    EXPECT_FALSE(db.IsOpen());
    EXPECT_EQ(Throws([&] { db.ExecuteScalar("select 1"); }).message, "CPPSQLITE_ERROR[1000]: Database not open");
}

TEST_F(OpenDatabase, AStepFailingMidway_ReleasesTheStatementAndThrowsItsError) {
    db.ExecuteStatement("create table big (x integer)");
    // The second value is -9223372036854775808. Its absolute value would be one more than the
    // largest 64-bit integer, so abs() raises an error on that row, while the first row gives 1.
    db.ExecuteStatement("insert into big values (1), (-9223372036854775807 - 1)");
    // The order puts the good row first. The query therefore starts normally, and the error comes
    // out of NextRow instead of ExecuteQuery.
    CppSQLite3Query query = db.ExecuteQuery("select abs(x) from big order by rowid");
    EXPECT_STREQ(query.FieldValue(0), "1");
    const Thrown thrown = Throws([&] { query.NextRow(); });
    EXPECT_EQ(thrown.code, 1);
    EXPECT_EQ(thrown.message, "SQLITE_ERROR[1]: integer overflow");
    // After the failed step the cursor holds no statement, so a loop that swallowed the error
    // could not go on reading it.
    EXPECT_EQ(Throws([&] { query.IsEof(); }).message, "CPPSQLITE_ERROR[1000]: Null Virtual Machine pointer");
    EXPECT_NO_THROW(db.Close());  // nothing of the failed cursor is left open
}

// ---- binding, scalars, tables ------------------------------------------------

TEST_F(OpenDatabase, BoundValuesWithApostrophesAndPercentSigns_AreStoredAndComparedUnchanged) {
    // Values that would break SQL put together as text: quotes that end a literal, a complete
    // second statement, and percent sequences a formatting function would expand, among them
    // SQLite's own %q. The last one holds characters outside ASCII.
    const std::string tricky[] = {"it's", "''", "'; drop table t; --", "100%", "%s%d%n%q", "a\"b", "", "全部"};
    for (const auto& value : tricky) {
        EXPECT_EQ(db.ExecuteStatement("insert into t (a, b) values (?, ?)", {value, "7"}), 1) << value;
        // The same value is bound again for the search, so storing and comparing are both checked.
        // The values differ from each other and from the fixture's rows, hence exactly one match.
        CppSQLite3Query query = db.ExecuteQuery("select a, b from t where a = ?", {value});
        ASSERT_FALSE(query.IsEof()) << value;
        EXPECT_EQ(std::string(query.FieldValue(0)), value);
        query.NextRow();
        EXPECT_TRUE(query.IsEof()) << "exactly one row for " << value;
    }
    EXPECT_TRUE(db.TableExists("t"));  // the drop inside a value did nothing
    // The fixture's 3 rows plus one for each of the 8 values, 11 in all.
    EXPECT_EQ(db.ExecuteScalar("select count(*) from t"), 3 + 8);
}

TEST_F(OpenDatabase, ExecuteStatement_ReturnsTheChangedRows) {
    EXPECT_EQ(db.ExecuteStatement("update t set b = 5"), 3);
    EXPECT_EQ(db.ExecuteStatement("delete from t where a = ?", {"two"}), 1);
    // A delete that matches nothing gives 0, not the 1 left over from the delete before it.
    EXPECT_EQ(db.ExecuteStatement("delete from t where a = ?", {"none"}), 0);
}

TEST_F(OpenDatabase, ExecuteScalar_GivesZeroForNull_AndTheNumberOtherwise) {
    // A caller cannot tell NULL from a stored 0 by this result.
    EXPECT_EQ(db.ExecuteScalar("select b from t where a = 'three'"), 0);
    EXPECT_EQ(db.ExecuteScalar("select null"), 0);
    EXPECT_EQ(db.ExecuteScalar("select b from t where a = 'two'"), 2);
    EXPECT_EQ(db.ExecuteScalar("select count(*) from t"), 3);
    // SQLite converts text to a number by its leading digits and drops the rest.
    EXPECT_EQ(db.ExecuteScalar("select '42abc'"), 42);
    EXPECT_EQ(db.ExecuteScalar("select -5"), -5);
}

TEST_F(OpenDatabase, TableExists_IsTrueOnlyForATableThatIsThere) {
    EXPECT_TRUE(db.TableExists("t"));
    EXPECT_FALSE(db.TableExists("config_info"));
    EXPECT_FALSE(db.TableExists("T'x"));  // an apostrophe neither breaks nor widens the count
    db.ExecuteStatement("create view v as select * from t");
    EXPECT_FALSE(db.TableExists("v"));  // a view is not a table
}

TEST_F(OpenDatabase, ACursorWalksEveryRow_WithNullAsNullPointer) {
    CppSQLite3Query query = db.ExecuteQuery("select a, b from t order by rowid");
    EXPECT_STREQ(query.FieldName(0), "a");
    EXPECT_STREQ(query.FieldName(1), "b");
    std::string seen;
    // ExecuteQuery already stands on the first row, so each turn reads before it steps. Stepping
    // first would lose "one".
    while (!query.IsEof()) {
        seen += query.FieldValue(0);
        seen += "=";
        // Appending a null pointer to a std::string is undefined, so the pointer is tested first.
        // For the third row this adds "NULL", and the type 5, SQLite's code for NULL, adds "(null)
        // ".
        seen += query.FieldValue(1) ? query.FieldValue(1) : "NULL";
        seen += query.FieldType(1) == 5 ? "(null) " : " ";
        query.NextRow();
    }
    EXPECT_EQ(seen, "one=1 two=2 three=NULL(null) ");
    // In SQLite itself, another step on a finished statement can start it over from the first row;
    // the cursor has to prevent that.
    EXPECT_NO_THROW(query.NextRow());  // stepping past the end stays at the end
    EXPECT_TRUE(query.IsEof());
}

TEST_F(OpenDatabase, ACursorReleasedBeforeItsEnd_FreesItsStatement) {
    {
        // Two rows are still unread when the scope ends, so it is the cursor's destructor, not the
        // end of the result, that has to release the statement.
        CppSQLite3Query query = db.ExecuteQuery("select * from t");
        EXPECT_FALSE(query.IsEof());
    }
    // A statement left unfinalised would make the close fail.
    EXPECT_NO_THROW(db.Close());
}

TEST_F(OpenDatabase, AMovedCursor_KeepsTheRowAndTheOriginalOwnsNothing) {
    CppSQLite3Query first = db.ExecuteQuery("select a from t order by rowid");
    CppSQLite3Query second(std::move(first));
    // Use after the move is intended: the source must report that it has no statement, not share
    // the one it gave away.
    EXPECT_EQ(Throws([&] { first.IsEof(); }).message, "CPPSQLITE_ERROR[1000]: Null Virtual Machine pointer");
    EXPECT_STREQ(second.FieldValue(0), "one");
    CppSQLite3Query third = db.ExecuteQuery("select a from t where a = 'two'");
    // If the statement third held before were merely overwritten, nothing could release it any
    // more and the Close at the end would fail.
    third = std::move(second);  // releases third's own statement
    third.NextRow();
    // Proves that third now runs the moved query. Its former query had "two" as its single row, so
    // one step there would have reached the end.
    EXPECT_STREQ(third.FieldValue(0), "two");
    third.Finalize();
    // All three cursor objects still exist here, but none holds a statement, which is what Close
    // depends on.
    EXPECT_NO_THROW(db.Close());
}

TEST_F(OpenDatabase, AMovedConnection_IsOwnedByItsNewHolderOnly) {
    CppSQLite3DB other(std::move(db));
    EXPECT_FALSE(db.IsOpen());
    ASSERT_TRUE(other.IsOpen());
    // The handle itself has moved. Opening ":memory:" anew would have given an empty database
    // without table t.
    EXPECT_EQ(other.ExecuteScalar("select count(*) from t"), 3);
    CppSQLite3DB target;
    // Gives target an open database without a table t, so the count after the assignment can come
    // only from the moved connection.
    target.Open(":memory:");
    target = std::move(other);  // closes its own database first
    EXPECT_EQ(target.ExecuteScalar("select count(*) from t"), 3);
    EXPECT_FALSE(other.IsOpen());
}

TEST(CppSQLite3Files, AFileDatabase_KeepsWhatWasWrittenAcrossConnections) {
    testsupport::TempDir dir("tikora-sqlite");
    const std::string path = dir.File("data.db");
    {
        CppSQLite3DB db;
        db.Open(path);
        db.ExecuteStatement("create table t (a)");
        db.ExecuteStatement("insert into t values (?)", {"kept"});
    }
    CppSQLite3DB db;
    db.Open(path);
    // The locals are destroyed in reverse order: the cursor first, then its connection, then the
    // directory that holds the file.
    CppSQLite3Query query = db.ExecuteQuery("select a from t");
    ASSERT_FALSE(query.IsEof());
    EXPECT_STREQ(query.FieldValue(0), "kept");
}
