#include "core/service/plant_configuration.hpp"

#include "core/service/service_address.hpp"
#include "core/service/update_check.hpp"
#include "core/support/log.hpp"
#include "support/scoped_environment.hpp"
#include "support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace orvendel {
namespace {

namespace PC = PlantConfiguration;

using test::ScopedEnvironment;

class PlantConfigurationTest : public ::testing::Test {
protected:
    void write(const std::filesystem::path& file, const std::string& text)
    {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }

    test::TempFolder folder;
    PC::Locations locations{folder.path() / "home/.config/orvendel/orvendel.conf",
                            folder.path() / "etc/orvendel/orvendel.conf"};
    ScopedEnvironment serviceVariable{ServiceAddress::environmentVariable, std::nullopt};
    ScopedEnvironment storeVariable{update_check::storeSearchURLEnvironmentVariable, std::nullopt};
};

TEST_F(PlantConfigurationTest, EachAddressComesFromTheFirstSourceThatHasIt)
{
    const auto user = locations.userFile->string();
    const auto system = locations.systemFile.string();

    auto addresses = PC::resolve({}, locations);
    EXPECT_EQ(addresses.serviceURL.value, ServiceAddress::defaultBaseURL);
    EXPECT_EQ(addresses.serviceURL.source, "the built-in default");
    EXPECT_EQ(addresses.updateCheckURL.value, std::nullopt);

    // The machine's file gives both; the user's file only the update check, so the service stays the plant's.
    write(locations.systemFile, "service-url = http://plant:8642/DelaysApi/Delays\n"
                                "update-check-url = http://store.plant/search\n");
    write(*locations.userFile, "update-check-url=https://store.user/search\n");
    addresses = PC::resolve({}, locations);
    EXPECT_EQ(addresses.serviceURL.value, "http://plant:8642/DelaysApi/Delays");
    EXPECT_EQ(addresses.serviceURL.source, system);
    EXPECT_EQ(addresses.updateCheckURL.value, "https://store.user/search");
    EXPECT_EQ(addresses.updateCheckURL.source, user);

    write(*locations.userFile, "service-url = http://user:1/DelaysApi/Delays\n");
    EXPECT_EQ(PC::resolve({}, locations).serviceURL.source, user);

    ScopedEnvironment fromEnvironment{ServiceAddress::environmentVariable, "http://env:2/DelaysApi/Delays"};
    addresses = PC::resolve({}, locations);
    EXPECT_EQ(addresses.serviceURL.value, "http://env:2/DelaysApi/Delays");
    EXPECT_EQ(addresses.serviceURL.source, "$ORVENDEL_SERVICE_URL");

    SharedOptions commandLine;
    commandLine.serviceURL = "http://cli:3/DelaysApi/Delays";
    commandLine.updateCheckURL = "http://store.cli/";
    addresses = PC::resolve(commandLine, locations);
    EXPECT_EQ(addresses.serviceURL.value, "http://cli:3/DelaysApi/Delays");
    EXPECT_EQ(addresses.serviceURL.source, "the command line");
    EXPECT_EQ(addresses.updateCheckURL.source, "the command line");
    EXPECT_EQ(PC::describe(addresses), "service address: http://cli:3/DelaysApi/Delays (from the command line)\n"
                                       "update check:    http://store.cli/ (from the command line)\n");
}

TEST_F(PlantConfigurationTest, ABadFileIsNamedWithItsLineAndTheNextSourceIsUsed)
{
    struct Case {
        std::string text;
        std::string line; // what the log line begins with after the file name
    };
    const Case cases[] = {
        {"# plant\n\nservice-url http://user/\n", ":3: expected KEY = VALUE"},
        {"service-url = http://user/\nupdate-url = http://store/\n", ":2: unknown key \"update-url\""},
        {"service-url = http://a/\r\nservice-url = http://b/\r\n", ":2: service-url is given twice (first on line 1)"},
        {"service-url = ftp://user/\n", ":1: service-url: not an http:// or https:// address"},
        {"service-url = http:///DelaysApi\n", ":1: service-url: not an http:// or https:// address"},
        {"service-url = http://user/ # the test plant\n", ":1: service-url: blanks, control or non-ASCII"},
        {"update-check-url =\n", ":1: update-check-url: not an http://"},
        // Addresses that look like one but cannot work: the next source must be tried instead.
        {"service-url = http://@/x\n", ":1: service-url: not an http://"},
        {"service-url = http://[::1/DelaysApi/Delays\n", ":1: service-url: not an http://"},
        {"service-url = http://[::1]:8642:1/DelaysApi/Delays\n", ":1: service-url: a port outside"},
        {"service-url = http://plant:99999999/DelaysApi/Delays\n", ":1: service-url: a port outside 1 to 65535"},
        {"service-url = http://plant:-1/DelaysApi/Delays\n", ":1: service-url: a port outside 1 to 65535"},
        {"service-url = http://plant:0/DelaysApi/Delays\n", ":1: service-url: a port outside 1 to 65535"},
        {"service-url = http://plant/DelaysApi/Delays?x=1\n", ":1: service-url: a query or a fragment"},
        {"update-check-url = https://store/search#top\n", ":1: update-check-url: a fragment"},
        {"service-url = http://op:s3cret@plant/DelaysApi/Delays\n",
         ":1: service-url: a user name or password in the address (it would be sent in clear): leave them out: "
         "\"http://…@plant/DelaysApi/Delays\""},
        {"update-check-url = https://op:s3cret@store/search\n", ":1: update-check-url: a user name or password"},
    };
    write(locations.systemFile, "service-url = http://plant/DelaysApi/Delays\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        write(*locations.userFile, c.text);
        ScopedLogCapture log;
        const auto addresses = PC::resolve({}, locations);
        EXPECT_EQ(addresses.serviceURL.value, "http://plant/DelaysApi/Delays");
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.lines()[0].starts_with(locations.userFile->string() + c.line)) << log.lines()[0];
        EXPECT_TRUE(log.lines()[0].ends_with("; the file is ignored")) << log.lines()[0];
    }
}

// Each in a file that an editor began with a byte order mark.
TEST_F(PlantConfigurationTest, WellFormedAddressesOfEveryShapeAreAccepted)
{
    for (const std::string url :
         {"http://[::1]:8642/DelaysApi/Delays", "https://plant.example:65535/DelaysApi/Delays", "http://10.0.0.7:1"}) {
        SCOPED_TRACE(url);
        write(*locations.userFile, "\xEF\xBB\xBFservice-url = " + url + "\n");
        ScopedLogCapture log;
        EXPECT_EQ(PC::resolve({}, locations).serviceURL.value, url);
        EXPECT_TRUE(log.lines().empty());
    }
}

// A line that names a fault shows the file's text, not its control bytes, and not a whole screenful.
TEST_F(PlantConfigurationTest, WhatAFaultLineShowsOfTheFileIsEscapedAndCut)
{
    write(*locations.userFile, "service-url\x1b]0;owned\x07\xC2\x9B = http://plant/\n");
    {
        ScopedLogCapture log;
        PC::resolve({}, locations);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains("unknown key \"service-url\\x1B]0;owned\\x07\\xC2\\x9B\"")) << log.lines()[0];
    }
    write(*locations.userFile, "service-url = http://plant/" + std::string(60 * 1024, 'x') + "\xFF\n");
    {
        ScopedLogCapture log;
        PC::resolve({}, locations);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_LT(log.lines()[0].size(), 400u);
        EXPECT_TRUE(log.contains("xxx…\"; the file is ignored")) << log.lines()[0];
    }
}

TEST_F(PlantConfigurationTest, AnEnvironmentAddressThatCannotWorkIsSaidAndPassedOver)
{
    write(locations.systemFile, "service-url = http://plant/DelaysApi/Delays\n");
    ScopedEnvironment service{ServiceAddress::environmentVariable, "http://op:s3cret@env:99999/\x1b[2J"};
    ScopedEnvironment store{update_check::storeSearchURLEnvironmentVariable, "file:///etc/passwd"};
    ScopedLogCapture log;
    const auto addresses = PC::resolve({}, locations);
    EXPECT_EQ(addresses.serviceURL.value, "http://plant/DelaysApi/Delays");
    EXPECT_EQ(addresses.updateCheckURL.value, std::nullopt);
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_TRUE(log.contains("$ORVENDEL_SERVICE_URL: blanks, control or non-ASCII characters in the address: "
                             "\"http://…@env:99999/\\x1B[2J\"; the variable is ignored"))
        << log.lines()[0];
    EXPECT_TRUE(log.contains("$ORVENDEL_STORE_SEARCH_URL: not an http:// or https:// address with a host"));
    EXPECT_FALSE(log.contains("s3cret"));
}

// /etc is often a tree of links into a configuration store: a link is followed, not taken for a fault.
TEST_F(PlantConfigurationTest, FilesAreReadThroughLinksAndOnlyAMissingOneIsNoFault)
{
    EXPECT_TRUE(PC::readFile(folder.path() / "none.conf"));
    EXPECT_TRUE(PC::readFile(folder.path() / "none.conf/below"));

    write(folder.path() / "store/orvendel.conf", "service-url = http://plant/DelaysApi/Delays\n");
    std::filesystem::create_directories(locations.systemFile.parent_path());
    std::filesystem::create_symlink(folder.path() / "store/orvendel.conf", locations.systemFile);
    EXPECT_EQ(PC::resolve({}, locations).serviceURL.value, "http://plant/DelaysApi/Delays");

    std::filesystem::create_directories(folder.path() / "folder.conf");
    const auto folderFile = PC::readFile(folder.path() / "folder.conf");
    ASSERT_FALSE(folderFile);
    EXPECT_EQ(folderFile.error().description, (folder.path() / "folder.conf").string() + ": not a regular file");
    write(folder.path() / "big.conf", std::string(PC::maximumFileSize + 1, '#'));
    const auto big = PC::readFile(folder.path() / "big.conf");
    ASSERT_FALSE(big);
    EXPECT_TRUE(big.error().is(PC::configuration_error::domain, PC::configuration_error::unreadable));
    EXPECT_EQ(big.error().description, (folder.path() / "big.conf").string() + ": larger than 64 KiB");
}

TEST_F(PlantConfigurationTest, TheUsersFileFollowsTheXdgConfigHomeAndTheMachinesFileCanBeMoved)
{
    ScopedEnvironment home{"HOME", "/home/op"};
    {
        ScopedEnvironment config{"XDG_CONFIG_HOME", std::nullopt};
        ScopedEnvironment system{PC::systemFileEnvironmentVariable, std::nullopt};
        const auto current = PC::Locations::current();
        EXPECT_EQ(current.userFile, "/home/op/.config/orvendel/orvendel.conf");
        EXPECT_EQ(current.systemFile, "/etc/orvendel/orvendel.conf");
    }
    {
        // A relative folder would move with the working directory: it is ignored.
        ScopedEnvironment config{"XDG_CONFIG_HOME", "cfg"};
        EXPECT_EQ(PC::Locations::current().userFile, "/home/op/.config/orvendel/orvendel.conf");
    }
    ScopedEnvironment config{"XDG_CONFIG_HOME", "/cfg"};
    ScopedEnvironment system{PC::systemFileEnvironmentVariable, "/opt/plant.conf"};
    const auto current = PC::Locations::current();
    EXPECT_EQ(current.userFile, "/cfg/orvendel/orvendel.conf");
    EXPECT_EQ(current.systemFile, "/opt/plant.conf");
}

} // namespace
} // namespace orvendel
