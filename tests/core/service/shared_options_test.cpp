#include "core/service/shared_options.hpp"

#include <gtest/gtest.h>

namespace orvendel {
namespace {

// Another option's value is left for it: asking for it would swallow the next argument.
TEST(SharedOptionsTest, TakesOnlyItsOwnOptionsAndNeedsTheirValues)
{
    SharedOptions options;
    const auto taken = shared_options::take(
        "--json", [] { return std::optional<std::string>("x"); }, options);
    ASSERT_TRUE(taken);
    EXPECT_FALSE(*taken);
    for (const char* name : {"--service-url", "--update-check-url", "--data-dir", "--log"}) {
        for (const auto& value : {std::optional<std::string>(), std::optional<std::string>("")}) {
            const auto missing = shared_options::take(
                name, [&] { return value; }, options);
            ASSERT_FALSE(missing) << name;
            EXPECT_TRUE(missing.error().is(usage_error::domain, usage_error::missingValue)) << name;
        }
    }
}

// Refused with the reason for what the address is used for; a password in it is never repeated.
TEST(SharedOptionsTest, RefusesAddressesThatCannotWorkSayingWhy)
{
    SharedOptions options;
    const auto error = [&](std::string_view name, std::string value) {
        auto taken = shared_options::take(
            name, [&] { return std::optional(value); }, options);
        return taken ? std::string() : taken.error().description;
    };
    EXPECT_EQ(error("--service-url", "http://plant:99999999/DelaysApi/Delays"),
              "--service-url: a port outside 1 to 65535");
    EXPECT_EQ(error("--service-url", "http://plant/DelaysApi/Delays?x=1"),
              "--service-url: a query or a fragment in the address, which the resource names cannot follow");
    EXPECT_EQ(error("--update-check-url", "https://store/search?country=ch"), "");
    const auto withPassword = error("--update-check-url", "http://op:s3cret@store/search");
    EXPECT_TRUE(withPassword.starts_with("--update-check-url: a user name or password")) << withPassword;
    EXPECT_EQ(withPassword.find("s3cret"), std::string::npos);
    EXPECT_EQ(options.serviceURL, std::nullopt) << "nothing refused is kept";
}

} // namespace
} // namespace orvendel
