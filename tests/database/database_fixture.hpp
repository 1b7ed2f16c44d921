#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "database/database.hpp"
#include "support/scratch_test.hpp"

namespace ondalink::test_support {

// A database file path in a fresh directory of its own.
class DatabaseFile : public ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    if (HasFatalFailure()) return;
    file = scratch_->path() / "memories.db";
  }

  // Runs SQL on its own connection, failing the test when SQLite refuses it.
  void sql(const std::string& statement) {
    auto connection = db::Connection::open(file);
    ASSERT_TRUE(connection) << connection.error().message;
    auto done = connection->execute(statement);
    ASSERT_TRUE(done) << statement << ": " << done.error().message;
  }

  // The single integer a query returns, or -1.
  std::int64_t number(const std::string& query) {
    auto connection = db::Connection::open(file);
    if (!connection) return -1;
    auto statement = connection->prepare(query);
    if (!statement || statement->step() != db::Statement::Step::Row) return -1;
    return statement->integer(0).value_or(-1);
  }

  std::filesystem::path file;
};

}  // namespace ondalink::test_support
