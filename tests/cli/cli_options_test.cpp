#include "cli/cli_options.hpp"

#include <gtest/gtest.h>

namespace orvendel::cli {
namespace {

ParsedCliOptions parse(std::vector<std::string> arguments)
{
    return parseCliOptions(arguments);
}

TEST(CliOptions, ShellTakesTheGlobalOptionsInEitherForm)
{
    const auto parsed = parse({"--json", "--service-url=http://127.0.0.1:9/DelaysApi/Delays", "--data-dir", "/tmp/x",
                               "--log", "/tmp/x.log", "--assume-online", "--timeout=5", "shell"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    const auto& options = *parsed.options;
    EXPECT_EQ(options.mode, RunMode::shell);
    EXPECT_TRUE(options.json);
    EXPECT_EQ(options.serviceURL, "http://127.0.0.1:9/DelaysApi/Delays");
    EXPECT_EQ(options.applicationSupportDirectory, std::filesystem::path("/tmp/x"));
    EXPECT_EQ(options.connectivity, ConnectivityMode::online);
    EXPECT_EQ(options.timeout, std::chrono::seconds(5));
}

TEST(CliOptions, OneShotNeedsAUserAndThePasswordOnStandardInput)
{
    const auto parsed = parse({"--user", "demo", "--password-stdin", "--furnace", "2", "show", "1042"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->mode, RunMode::oneShot);
    EXPECT_EQ(parsed.options->user, "demo");
    EXPECT_EQ(parsed.options->furnaceId, 2);
    EXPECT_EQ(parsed.options->command, (std::vector<std::string>{"show", "1042"}));

    EXPECT_FALSE(parse({"--user", "demo", "heats"}).options);
    EXPECT_FALSE(parse({"--password-stdin", "heats"}).options);
    EXPECT_FALSE(parse({"--user", "demo", "--password-stdin", "save", "1042"}).options);
    EXPECT_FALSE(parse({"--user", "demo", "--password-stdin", "show"}).options);
    EXPECT_FALSE(parse({"--user", "demo", "--password-stdin", "shell"}).options);
}

TEST(CliOptions, RefusesWhatItCannotUse)
{
    for (const auto& arguments : std::vector<std::vector<std::string>>{{},
                                                                       {"--service-url", "ftp://host/x", "shell"},
                                                                       {"--service-url", "shell"},
                                                                       {"--timeout", "0", "shell"},
                                                                       {"--timeout", "soon", "shell"},
                                                                       {"--connectivity", "sometimes", "shell"},
                                                                       {"--json=yes", "shell"},
                                                                       {"--verbose", "shell"},
                                                                       {"shell", "heats"},
                                                                       {"--data-dir"}}) {
        const auto parsed = parse(arguments);
        EXPECT_FALSE(parsed.options) << testing::PrintToString(arguments);
        EXPECT_FALSE(parsed.error.empty());
    }
    EXPECT_EQ(parse({"--help"}).options->mode, RunMode::help);
}

// An address that cannot work is refused with its reason; a password in it is never repeated.
TEST(CliOptions, RefusesAddressesThatCannotWorkSayingWhy)
{
    EXPECT_EQ(parse({"--service-url", "http://plant:99999999/DelaysApi/Delays", "shell"}).error,
              "--service-url: a port outside 1 to 65535");
    EXPECT_EQ(parse({"--service-url=http://[::1/DelaysApi/Delays", "shell"}).error,
              "--service-url: not an http:// or https:// address with a host");
    const auto withPassword = parse({"--update-check-url", "http://op:s3cret@store/search", "shell"});
    EXPECT_FALSE(withPassword.options);
    EXPECT_TRUE(withPassword.error.starts_with("--update-check-url: a user name or password")) << withPassword.error;
    EXPECT_EQ(withPassword.error.find("s3cret"), std::string::npos);
}

} // namespace
} // namespace orvendel::cli
