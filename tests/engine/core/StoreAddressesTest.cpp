// A desktop has no store app: the store addresses the scripts open become the store's web pages for the
// platform opener, while the scripts' own addresses stay what `urls` reports.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "game/scenes/GameContent.h"
#include "tests/app/TempFolder.h"
#include "tests/support/DriveSession.h"

namespace cv {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::TempFolder;

constexpr const char* kApps = "https://store.example/apps/details?id=";
constexpr const char* kDevs = "https://store.example/developer?id=";

TEST(StoreAddresses, MarketAddressesBecomeTheStoresWebPages) {
    Application app;
    app.SetStoreWebPages(kApps, kDevs);
    struct Case {
        const char* address;
        std::string page; // empty: no page of the store's web site
    } cases[] = {
        {"market://details?id=com.cashvanworks.cashvan", std::string(kApps) + "com.cashvanworks.cashvan"},
        {"market://details?id=com.a.b&hl=de", std::string(kApps) + "com.a.b"},
        {"market://details?hl=de&id=com.a.b#top", std::string(kApps) + "com.a.b"},
        {"MARKET://Details?id=com.a.b", std::string(kApps) + "com.a.b"},
        {"market://search?q=pub:CashVanWorks", std::string(kDevs) + "CashVanWorks"},
        {"market://search?q=pub%3ACash%20Van", std::string(kDevs) + "Cash%20Van"},
        {"market://search?q=pub:Cash+Van", std::string(kDevs) + "Cash+Van"},
        // What the web page's query could not hold as it is, escaped.
        {"market://search?q=pub:A\"B<C>", std::string(kDevs) + "A%22B%3CC%3E"},
        {"market://details?id=x/../y", std::string(kApps) + "x%2F..%2Fy"},
        // Web addresses go as they are.
        {"https://cashvanworks.example/privacy-policy", "https://cashvanworks.example/privacy-policy"},
        {"http://a.example/?id=1", "http://a.example/?id=1"},
        // Nothing of the store's web site for these.
        {"market://details", ""},
        {"market://details?id=", ""},
        {"market://details?pid=com.a.b", ""},
        {"market://search?q=cash+van", ""},
        {"market://search?q=pub:", ""},
        {"market://apps/collection", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app.PlatformAddress(c.address), c.page) << c.address;

    Application unset;
    EXPECT_EQ(unset.PlatformAddress("market://details?id=com.a.b"), "");
    EXPECT_EQ(unset.PlatformAddress("https://a.example/"), "https://a.example/");
}

// Addresses come from content and the player's settings file: anything but a web or store address is
// refused, and the refusal's log line cannot be made to look like other lines.
TEST(StoreAddresses, OtherSchemesAreRefusedWithASafeLogLine) {
    Application app;
    app.SetStoreWebPages(kApps, kDevs);
    Log::Take();
    for (const char* address :
         {"file:///etc/passwd", "javascript:alert(1)", "intent://details?id=a", "ftp://a.example/",
          "mailto:a@b.example", "/usr/bin/cashvan", "https:", "market:", "", "https://a.example/\nx"})
        EXPECT_FALSE(app.OpenURL(address)) << address;
    EXPECT_FALSE(app.OpenURL("https://a.example/\n[12:00:00.000] [info] forged"));
    EXPECT_FALSE(app.OpenURL("https://a.example/" + std::string(5000, 'a') + "\t"));
    EXPECT_TRUE(app.TakeOpenedUrls().empty());

    std::vector<LogLine> said = Log::Take();
    ASSERT_GE(said.size(), 3u);
    for (const LogLine& l : said) {
        EXPECT_TRUE(l.error);
        EXPECT_EQ(l.text.rfind("Refused to open an address that is not http, https or market: ", 0), 0u)
            << l.text;
        EXPECT_EQ(l.text.find_first_of("\n\t\r"), std::string::npos) << l.text;
        EXPECT_LT(l.text.size(), 400u);
    }
    EXPECT_NE(said.back().text.find("(5019 bytes)"), std::string::npos) << said.back().text;
    EXPECT_NE(said[said.size() - 2].text.find("https://a.example/\\x0A[12:00"), std::string::npos)
        << said[said.size() - 2].text;
}

// Runs `check` until it holds or ten seconds pass; whether it held.
template <class F> bool Eventually(F check) {
    for (int i = 0; i < 1000; ++i) {
        if (check()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return check();
}

// The menu's rate button and the more-apps page, through a stand-in xdg-open that writes down what it got.
TEST(StoreAddresses, TheOpenerGetsTheWebPageOfTheMenusStoreLinks) {
    TempFolder bin("store-opener"), data("store-data");
    const fs::path seen = bin.Path() / "seen.txt";
    {
        std::ofstream script(bin / "xdg-open");
        script << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" << seen.string() << "\"\n";
    }
    fs::permissions(bin / "xdg-open", fs::perms(0755));
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin.Str() + ":" + oldPath).c_str(), 1);
    {
        DriverOptions opts;
        opts.dataDir = data.Str();
        testing::DriveSession d(opts);
        d("load 1");
        d("frames 2");
        d.engine().App().SetLaunchOpener(true);
        d("set PluginsInitialization.isPluginInitialized true");
        for (const char* button : {"RateUsBtn", "MoreAppsBtn"}) {
            d(std::string("tap /MenuCanvas/MainPanel/") + button);
            d("frames 3");
        }
        const auto& links = GameContent::Get().settings.links;
        ASSERT_EQ(links.storePage.rfind("market://details?id=", 0), 0u) << links.storePage;
        EXPECT_EQ(d("urls"), json::array({links.storePage, links.developerPage}))
            << "the scripts' own addresses, as they opened them";
        // The shipped settings send a desktop to the store's own web site.
        EXPECT_EQ(links.storeWebAppPrefix + "com.a.b",
                  "https://play.google.com/store/apps/details?id=com.a.b");
        EXPECT_EQ(d.engine().App().PlatformAddress("market://search?q=pub:CashVanWorks"),
                  "https://play.google.com/store/apps/developer?id=CashVanWorks");
        // The developer's page as a store search, the way a phone's store names it.
        EXPECT_TRUE(d.engine().App().OpenURL("market://search?q=pub:CashVanWorks"));
        EXPECT_TRUE(d.engine().App().OpenURL("market://search?q=vans"));

        // The openers run side by side: what they got, in any order.
        std::multiset<std::string> want = {links.storeWebAppPrefix + links.storePage.substr(20),
                                           links.developerPage,
                                           links.storeWebDeveloperPrefix + "CashVanWorks"};
        auto got = [&] {
            std::multiset<std::string> lines;
            std::istringstream in(TempFolder::Read(seen));
            for (std::string l; std::getline(in, l);)
                lines.insert(l);
            return lines;
        };
        EXPECT_TRUE(Eventually([&] { return got() == want; })) << TempFolder::Read(seen);
        bool told = false;
        for (const LogLine& l : Log::Take())
            told =
                told || (l.error && l.text == "No page of the store's web site for market://search?q=vans: "
                                              "nothing opened");
        EXPECT_TRUE(told) << "an address with no web page is said in the log";
    }
    setenv("PATH", oldPath.c_str(), 1);
}

} // namespace
} // namespace cv
