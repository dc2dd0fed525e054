#include "storage/stored_documents.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "bridge/background_queue.h"
#include "support/temp_folder.h"

namespace quilmora {
namespace {

namespace fs = std::filesystem;

class StoredDocumentsTest : public ::testing::Test {
protected:
    void SetUp() override { folder_ = temp_.path() / "com.pellumar.quilmora"; }

    void put(const std::string& file, const std::string& text) {
        fs::create_directories(folder_);
        std::ofstream(folder_ / file) << text;
    }
    std::string read(const std::string& file) const {
        std::ifstream in(folder_ / file);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    testing::TempFolder temp_;
    fs::path folder_;
};

TEST_F(StoredDocumentsTest, WriteReplacesTheFileWholeAndLeavesNoTemporaryBehind) {
    StoredDocuments documents(folder_);
    ASSERT_TRUE(documents.write("fdc:settings", R"({"locale":"fr","volume":0.8})").ok());
    ASSERT_TRUE(documents.write("fdc:settings", R"({"locale":"en"})").ok());
    EXPECT_EQ(read("settings.json"), R"({"locale":"en"})");
    EXPECT_EQ(files(), std::vector<std::string>{"settings.json"});
    EXPECT_EQ(documents.load_all().texts,
              (std::map<std::string, std::string>{{"fdc:settings", R"({"locale":"en"})"}}));
}

// Whether a text is of its key's kind is checked where a write comes in (storage_write's tests);
// here only the key decides.
TEST_F(StoredDocumentsTest, WritesUnderKeysThatNameNoDocumentAreRefused) {
    StoredDocuments documents(folder_);
    ASSERT_TRUE(documents.write("fdc:theme", R"({"theme":"day"})").ok());
    for (const char* key : {"fdc:other", "theme.json", "../fdc:theme", ""}) {
        EXPECT_FALSE(documents.write(key, "{}").ok()) << key;
    }
    EXPECT_EQ(read("theme.json"), R"({"theme":"day"})");
    EXPECT_EQ(files(), std::vector<std::string>{"theme.json"});
}

TEST_F(StoredDocumentsTest, FailedWriteLeavesTheOldFileWhole) {
    StoredDocuments documents(folder_);
    ASSERT_TRUE(documents.write("fdc:checklist", R"({"a":1})").ok());
    // The folder turns into something no file can be created in.
    fs::rename(folder_, folder_.string() + ".moved");
    std::ofstream(folder_) << "a file where the folder was";
    EXPECT_FALSE(documents.write("fdc:checklist", R"({"a":2})").ok());
    fs::remove(folder_);
    fs::rename(folder_.string() + ".moved", folder_);
    EXPECT_EQ(read("checklist.json"), R"({"a":1})");
}

// The folder refuses writes while `blocked`; what the program tries once more as it quits is the
// key's latest text that did not land, and nothing a later write already replaced.
TEST_F(StoredDocumentsTest, TheLatestUnsavedTextIsWrittenOnceMoreWhenTheProgramQuits) {
    const struct {
        const char* name;
        std::vector<std::pair<std::string, bool>> writes;  // text, blocked
        std::string on_disk;
    } cases[] = {
        {"refused, then the folder comes back", {{"{\"a\":2}", true}}, "{\"a\":2}"},
        {"two refused", {{"{\"a\":2}", true}, {"{\"a\":3}", true}}, "{\"a\":3}"},
        {"refused, then a write lands", {{"{\"a\":2}", true}, {"{\"a\":3}", false}}, "{\"a\":3}"},
    };
    const fs::path moved = folder_.string() + ".moved";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder_);
        {
            StoredDocuments documents(folder_);
            ASSERT_TRUE(documents.write("fdc:checklist", R"({"a":1})").ok());
            for (const auto& [text, blocked] : c.writes) {
                if (blocked) {
                    fs::rename(folder_, moved);
                    std::ofstream(folder_) << "a file where the folder was";
                    EXPECT_FALSE(documents.write("fdc:checklist", text).ok());
                    EXPECT_EQ(documents.write_unsaved(), std::vector<std::string>{"fdc:checklist"});
                    fs::remove(folder_);
                    fs::rename(moved, folder_);
                } else {
                    EXPECT_TRUE(documents.write("fdc:checklist", text).ok());
                }
            }
            // Changed behind its back: a text already saved must not be written again.
            if (!c.writes.back().second) std::ofstream(folder_ / "checklist.json") << "{}";
        }
        EXPECT_EQ(read("checklist.json"), c.writes.back().second ? c.on_disk : "{}");
    }
}

TEST_F(StoredDocumentsTest, LatestWriteWinsThroughTheQueue) {
    StoredDocuments documents(folder_);
    std::promise<void> done;
    {
        BackgroundQueue queue;
        for (int i = 0; i <= 50; ++i) {
            EXPECT_TRUE(queue.post([&documents, i] {
                documents.write("fdc:settings", "{\"n\":" + std::to_string(i) + "}");
            }));
        }
        EXPECT_TRUE(queue.post([&done] { done.set_value(); }));
    }
    done.get_future().get();
    EXPECT_EQ(read("settings.json"), R"({"n":50})");
}

TEST_F(StoredDocumentsTest, DamagedFilesCountAsAbsentAndAreKeptAside) {
    put("checklist.json", R"({"selectedAircraftId":"c172","futureMember":[1]})");
    put("settings.json", R"({"locale":"fr")");
    put("theme.json", R"(["night"])");
    put("notes.json", "{}");  // not a known document: never read
    StoredDocuments documents(folder_);
    const auto loaded = documents.load_all();
    EXPECT_EQ(loaded.texts,
              (std::map<std::string, std::string>{
                  {"fdc:checklist", R"({"selectedAircraftId":"c172","futureMember":[1]})"}}));
    EXPECT_EQ(files(), (std::vector<std::string>{"checklist.json", "notes.json",
                                                 "settings.json.bad-1", "theme.json.bad-1"}));
    EXPECT_EQ(read("settings.json.bad-1"), R"({"locale":"fr")");
    ASSERT_EQ(loaded.set_aside.size(), 2u);
    EXPECT_EQ(loaded.set_aside[1].key, "fdc:theme");
    EXPECT_EQ(loaded.set_aside[1].copy, folder_ / "theme.json.bad-1");
    EXPECT_EQ(loaded.set_aside[1].reason, "it is not a JSON object");
}

// Shapes the page would read as defaults and then write over: each is kept aside first.
TEST_F(StoredDocumentsTest, DocumentsOfTheWrongShapeAreKeptAside) {
    const struct {
        const char* file;
        std::string text;
    } damaged[] = {
        {"checklist.json", R"([{"selectedAircraftId":"c172"}])"},
        {"checklist.json", R"({"customAircraft":{"id":"c172"}})"},
        {"checklist.json", R"({"hiddenDefaults":"c172"})"},
        {"settings.json", R"({"soundEnabled":"yes"})"},
        {"settings.json", R"({"controls":[],"autoAdvance":true,"textSize":110})"},
        {"settings.json", R"({"textSize":"large"})"},
        {"settings.json", std::string("{\"locale\":\"fr\"}\0\0\0", 18)},
        {"theme.json", R"("night")"},
    };
    for (const auto& c : damaged) {
        SCOPED_TRACE(c.file);
        fs::remove_all(folder_);
        put(c.file, c.text);
        StoredDocuments documents(folder_);
        EXPECT_TRUE(documents.load_all().texts.empty());
        EXPECT_EQ(read(std::string(c.file) + ".bad-1"), c.text);
    }
}

TEST_F(StoredDocumentsTest, EveryDamageGetsItsOwnCopyAndOnlyTheLastTenAreKept) {
    StoredDocuments documents(folder_);
    for (int i = 1; i <= 12; ++i) {
        put("theme.json", "damage " + std::to_string(i));
        EXPECT_EQ(documents.load_all().set_aside.at(0).copy,
                  folder_ / ("theme.json.bad-" + std::to_string(i)));
    }
    const auto kept = documents.set_aside("fdc:theme", R"({"theme":5})");
    ASSERT_TRUE(kept.ok()) << kept.error();
    EXPECT_EQ(kept.value(), folder_ / "theme.json.bad-13");
    EXPECT_EQ(read("theme.json.bad-13"), R"({"theme":5})");
    std::vector<std::string> expected;
    for (int i = 4; i <= 13; ++i) expected.push_back("theme.json.bad-" + std::to_string(i));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files(), expected);
    EXPECT_EQ(read("theme.json.bad-4"), "damage 4");
}

TEST_F(StoredDocumentsTest, SetAsideRefusesUnknownKeys) {
    StoredDocuments documents(folder_);
    EXPECT_FALSE(documents.set_aside("../x", "{}").ok());
    EXPECT_FALSE(fs::exists(folder_));
}

TEST_F(StoredDocumentsTest, MissingFolderMeansNothingStoredAndIsCreatedOnWrite) {
    StoredDocuments documents(folder_ / "deeper");
    EXPECT_TRUE(documents.load_all().texts.empty());
    EXPECT_TRUE(documents.write("fdc:theme", R"({"theme":"night"})").ok());
    EXPECT_TRUE(fs::exists(folder_ / "deeper" / "theme.json"));
}

}  // namespace
}  // namespace quilmora
