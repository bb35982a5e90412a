#include "core/service/shared_options.hpp"

#include <gtest/gtest.h>

namespace orvendel {
namespace {

// What `take` reports, and whether it asked for a value.
struct Taken {
    Result<bool> result;
    bool askedForValue = false;
};

Taken take(std::string_view name, std::optional<std::string> value, SharedOptions& options)
{
    bool asked = false;
    auto result = shared_options::take(
        name,
        [&] {
            asked = true;
            return value;
        },
        options);
    return Taken{std::move(result), asked};
}

TEST(SharedOptionsTest, TakesOnlyItsOwnOptionsAndNeedsTheirValues)
{
    SharedOptions options;
    const auto other = take("--json", "x", options);
    ASSERT_TRUE(other.result);
    EXPECT_FALSE(*other.result);
    EXPECT_FALSE(other.askedForValue) << "another option's value is left for it";

    ASSERT_TRUE(take("--data-dir", "/srv/orvendel", options).result);
    ASSERT_TRUE(take("--log", "/tmp/o.log", options).result);
    ASSERT_TRUE(take("--update-check-url", "https://store/search?country=ch", options).result);
    EXPECT_EQ(options.applicationSupportDirectory, std::filesystem::path("/srv/orvendel"));
    EXPECT_EQ(options.logFile, std::filesystem::path("/tmp/o.log"));
    EXPECT_EQ(options.updateCheckURL, "https://store/search?country=ch");

    for (const char* name : {"--service-url", "--update-check-url", "--data-dir", "--log"}) {
        for (const auto& value : {std::optional<std::string>(), std::optional<std::string>("")}) {
            const auto missing = take(name, value, options);
            ASSERT_FALSE(missing.result) << name;
            EXPECT_TRUE(missing.result.error().is(usage_error::domain, usage_error::missingValue)) << name;
        }
    }
}

// An address that cannot work is refused with its reason for what it is used for; a password in it is never
// repeated.
TEST(SharedOptionsTest, RefusesAddressesThatCannotWorkSayingWhy)
{
    SharedOptions options;
    const auto error = [&](std::string_view name, std::string value) {
        auto taken = take(name, std::move(value), options);
        return taken.result ? std::string() : taken.result.error().description;
    };
    EXPECT_EQ(error("--service-url", "http://plant:99999999/DelaysApi/Delays"),
              "--service-url: a port outside 1 to 65535");
    EXPECT_EQ(error("--service-url", "http://[::1/DelaysApi/Delays"),
              "--service-url: not an http:// or https:// address with a host");
    EXPECT_EQ(error("--service-url", "http://plant/DelaysApi/Delays?x=1"),
              "--service-url: a query or a fragment in the address, which the resource names cannot follow");
    EXPECT_EQ(error("--update-check-url", "https://store/search#top"),
              "--update-check-url: a fragment in the address, which the search terms cannot follow");
    const auto withPassword = error("--update-check-url", "http://op:s3cret@store/search");
    EXPECT_TRUE(withPassword.starts_with("--update-check-url: a user name or password")) << withPassword;
    EXPECT_EQ(withPassword.find("s3cret"), std::string::npos);
    EXPECT_EQ(options.serviceURL, std::nullopt) << "nothing refused is kept";
}

} // namespace
} // namespace orvendel
