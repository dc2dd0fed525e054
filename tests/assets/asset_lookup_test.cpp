#include <gtest/gtest.h>

#include <regex>

#include "assets/embedded_assets.h"
#include "assets/mime_type.h"

namespace quilmora {
namespace {

// The file the entry page links with `attribute` (the hashed bundle or stylesheet).
std::string linked_path(const std::string& page, const std::string& pattern) {
    std::smatch found;
    if (!std::regex_search(page, found, std::regex(pattern))) return {};
    return "/" + found[1].str();
}

TEST(EmbeddedAssets, EntryPageLinksHashedBundleAndStylesheetThatAreServed) {
    const auto page = serve_asset(embedded_assets(), "/index.html");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->mime_type, "text/html");
    EXPECT_NE(page->body.find("<div id=\"app\"></div>"), std::string::npos);

    const struct {
        const char* pattern;
        const char* mime_type;
    } links[] = {
        {R"(src="\./(assets/index-[A-Za-z0-9_-]+\.js)\")", "text/javascript"},
        {R"(href="\./(assets/index-[A-Za-z0-9_-]+\.css)\")", "text/css"},
        {R"(href="\./(icon\.svg)\")", "image/svg+xml"},
    };
    for (const auto& link : links) {
        SCOPED_TRACE(link.pattern);
        const std::string path = linked_path(page->body, link.pattern);
        const auto asset = serve_asset(embedded_assets(), path);
        if (!asset) {
            ADD_FAILURE() << "not served: \"" << path << "\"";
            continue;
        }
        EXPECT_EQ(asset->mime_type, link.mime_type) << path;
        EXPECT_FALSE(asset->body.empty()) << path;
    }
}

TEST(EmbeddedAssets, EveryFileDecompressesToItsRecordedSize) {
    ASSERT_FALSE(embedded_assets().empty());
    for (const auto& asset : embedded_assets()) {
        const auto served = serve_asset(embedded_assets(), asset.path);
        if (!served) {
            ADD_FAILURE() << "not served: " << asset.path;
            continue;
        }
        EXPECT_EQ(served->body.size(), asset.size) << asset.path;
        EXPECT_LT(asset.compressed_size, asset.size + 16) << asset.path;
    }
}

TEST(EmbeddedAssets, AddressPathsNameTheEntryPageOrNothing) {
    const struct {
        const char* path;
        bool served;
    } cases[] = {
        {"/", true},
        {"", true},
        {"/index.html?lang=fr#top", true},
        {"/missing.html", false},
        {"/assets/", false},
        {"/assets/../index.html", false},
        {"/%69ndex.html", false},
        {"index.html", false},
        {"/INDEX.HTML", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(serve_asset(embedded_assets(), c.path).has_value(), c.served) << c.path;
    }
}

TEST(EmbeddedAssets, DamagedDataServesNothing) {
    const std::uint8_t garbage[] = {0xff, 0x00, 0x13};
    const EmbeddedAsset broken[] = {{"/index.html", "text/html", garbage, sizeof garbage, 10}};
    EXPECT_FALSE(serve_asset(broken, "/index.html"));
}

TEST(MimeTypes, FollowTheExtension) {
    const struct {
        const char* path;
        const char* type;
    } cases[] = {
        {"/index.html", "text/html"},
        {"/assets/index-Bh3A.js", "text/javascript"},
        {"/assets/index-x.css", "text/css"},
        {"/icon.svg", "image/svg+xml"},
        {"/assets/inter-latin-wght-normal-abc.woff2", "font/woff2"},
        {"/assets/a.png", "image/png"},
        {"/data.json", "application/json"},
        {"/README", "application/octet-stream"},
        {"/a.dir/README", "application/octet-stream"},
        {"/index.HTML", "application/octet-stream"},
    };
    for (const auto& c : cases) EXPECT_EQ(mime_type_for(c.path), c.type) << c.path;
}

}  // namespace
}  // namespace quilmora
