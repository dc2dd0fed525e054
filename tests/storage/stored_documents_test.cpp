#include "storage/stored_documents.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

#include "bridge/background_queue.h"

namespace quilmora {
namespace {

namespace fs = std::filesystem;

class StoredDocumentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/quilmora-storage-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder_ = fs::path(name) / "com.pellumar.quilmora";
    }
    void TearDown() override { fs::remove_all(folder_.parent_path()); }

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

    fs::path folder_;
};

TEST_F(StoredDocumentsTest, WriteReplacesTheFileWholeAndLeavesNoTemporaryBehind) {
    StoredDocuments documents(folder_);
    ASSERT_EQ(documents.write("fdc:settings", R"({"locale":"fr","volume":0.8})"), std::nullopt);
    ASSERT_EQ(documents.write("fdc:settings", R"({"locale":"en"})"), std::nullopt);
    EXPECT_EQ(read("settings.json"), R"({"locale":"en"})");
    EXPECT_EQ(files(), std::vector<std::string>{"settings.json"});
    EXPECT_EQ(documents.load_all(),
              (std::map<std::string, std::string>{{"fdc:settings", R"({"locale":"en"})"}}));
}

TEST_F(StoredDocumentsTest, RefusedWritesKeepTheOldDocument) {
    StoredDocuments documents(folder_);
    ASSERT_EQ(documents.write("fdc:theme", R"({"theme":"day"})"), std::nullopt);
    const struct {
        const char* key;
        const char* text;
    } refused[] = {
        {"fdc:theme", "{\"theme\":"},  // not JSON: would only be set aside at the next start
        {"fdc:other", "{}"},          {"theme.json", "{}"}, {"../fdc:theme", "{}"}, {"", "{}"},
    };
    for (const auto& c : refused) {
        EXPECT_TRUE(documents.write(c.key, c.text).has_value()) << c.key << " " << c.text;
    }
    EXPECT_EQ(read("theme.json"), R"({"theme":"day"})");
    EXPECT_EQ(files(), std::vector<std::string>{"theme.json"});
}

TEST_F(StoredDocumentsTest, FailedWriteLeavesTheOldFileWhole) {
    StoredDocuments documents(folder_);
    ASSERT_EQ(documents.write("fdc:checklist", R"({"a":1})"), std::nullopt);
    // The folder turns into something no file can be created in.
    fs::rename(folder_, folder_.string() + ".moved");
    std::ofstream(folder_) << "a file where the folder was";
    EXPECT_TRUE(documents.write("fdc:checklist", R"({"a":2})").has_value());
    fs::remove(folder_);
    fs::rename(folder_.string() + ".moved", folder_);
    EXPECT_EQ(read("checklist.json"), R"({"a":1})");
}

TEST_F(StoredDocumentsTest, LatestWriteWinsThroughTheQueue) {
    StoredDocuments documents(folder_);
    std::promise<void> done;
    {
        BackgroundQueue queue;
        for (int i = 0; i <= 50; ++i) {
            queue.post([&documents, i] {
                documents.write("fdc:settings", "{\"n\":" + std::to_string(i) + "}");
            });
        }
        queue.post([&done] { done.set_value(); });
    }
    done.get_future().get();
    EXPECT_EQ(read("settings.json"), R"({"n":50})");
}

TEST_F(StoredDocumentsTest, DamagedFilesCountAsAbsentAndAreKeptAside) {
    put("checklist.json", R"({"selectedAircraftId":"c172"})");
    put("settings.json", R"({"locale":"fr")");
    put("theme.json", "");
    put("notes.json", "{}");  // not a known document: never read
    StoredDocuments documents(folder_);
    EXPECT_EQ(documents.load_all(), (std::map<std::string, std::string>{
                                        {"fdc:checklist", R"({"selectedAircraftId":"c172"})"}}));
    EXPECT_EQ(files(), (std::vector<std::string>{"checklist.json", "notes.json",
                                                 "settings.json.bad", "theme.json.bad"}));
    EXPECT_EQ(read("settings.json.bad"), R"({"locale":"fr")");
}

TEST_F(StoredDocumentsTest, MissingFolderMeansNothingStoredAndIsCreatedOnWrite) {
    StoredDocuments documents(folder_ / "deeper");
    EXPECT_TRUE(documents.load_all().empty());
    EXPECT_EQ(documents.write("fdc:theme", R"({"theme":"night"})"), std::nullopt);
    EXPECT_TRUE(fs::exists(folder_ / "deeper" / "theme.json"));
}

}  // namespace
}  // namespace quilmora
