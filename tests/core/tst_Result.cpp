/*
 * Tests Result<T>, which holds either a value or a Failure carrying an error text. ok() and bool
 * report which one is held, value() throws std::bad_variant_access on a failure and valueOr
 * supplies a fallback, and results compare by content. Result<void> and move-only values are
 * covered too, the latter taken out by moving the Result.
 */
#include "QtPrinters.h"

#include "Result.h"

#include <memory>
#include <variant>

#include <gtest/gtest.h>

// A text result and its error are both texts: which one a Result holds must never be confused.
TEST(Result, ATextValueAndAnErrorTextAreTold)
{
    // A plain QString becomes the value; only text wrapped in Failure counts as an error.
    const Result<QString> file = QStringLiteral("/pictures/a.heic");
    ASSERT_TRUE(file.ok());
    EXPECT_TRUE(bool(file));
    EXPECT_EQ(file.value(), QStringLiteral("/pictures/a.heic"));
    EXPECT_EQ(*file, QStringLiteral("/pictures/a.heic"));
    // On success error() is empty.
    EXPECT_TRUE(file.error().isEmpty());

    const Result<QString> failed = Failure{QStringLiteral("HTTP status 404")};
    EXPECT_FALSE(failed.ok());
    EXPECT_FALSE(bool(failed));
    EXPECT_EQ(failed.error(), QStringLiteral("HTTP status 404"));
    EXPECT_EQ(failed.valueOr(QStringLiteral("none")), QStringLiteral("none"));
    // value() on a failure throws std::bad_variant_access.
    EXPECT_THROW((void)failed.value(), std::bad_variant_access);

    // A failure without a text (a cancel) is still a failure.
    EXPECT_FALSE(Result<QString>(Failure{}).ok());
    EXPECT_NE(file, failed);
    // Two failures with the same text compare equal.
    EXPECT_EQ(failed, Result<QString>(Failure{QStringLiteral("HTTP status 404")}));
}

TEST(Result, VoidResultsAndValuesThatOnlyMove)
{
    // A default-constructed Result<void> is a success.
    const Result<void> done;
    EXPECT_TRUE(done.ok());
    EXPECT_TRUE(done.error().isEmpty());
    const Result<void> failed = Failure{QStringLiteral("disk full")};
    EXPECT_FALSE(failed.ok());
    EXPECT_EQ(failed.error(), QStringLiteral("disk full"));
    EXPECT_FALSE(Result<void>(Failure{}).ok());

    Result<std::unique_ptr<int>> owned = std::make_unique<int>(7);
    ASSERT_TRUE(owned.ok());
    // value() on a moved Result hands over the unique_ptr itself.
    const std::unique_ptr<int> taken = std::move(owned).value();
    EXPECT_EQ(*taken, 7);
    Result<std::unique_ptr<int>> missing = Failure{QStringLiteral("no file")};
    // valueOr on a moved failure returns the fallback, here nullptr.
    EXPECT_EQ(std::move(missing).valueOr(nullptr), nullptr);
}
