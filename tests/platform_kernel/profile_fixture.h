// A fresh configuration directory per test, and helpers to look at its files.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "platform/core/kernel/profile.h"
#include "platform/headless/headless.h"

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the six X's, so it needs a modifiable string, which
        // then holds the real path.
        std::string pattern = (std::filesystem::temp_directory_path() / "profile-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        dir = root + "/config";
        headless::Reset(ProgramModule());
        headless::SetConfigDir(dir);
    }
    void TearDown() override {
        headless::ClearFailures();
        headless::SetConfigDir("");
        std::error_code ignored;
        // A test may leave the directory without write permission, and then its entries could not
        // be deleted.
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(root, ignored);
    }

    std::string PathOf(const std::string& name) const { return dir + "/" + name; }

    void Put(const std::string& content, const std::string& name = "control.ini") const {
        std::filesystem::create_directories(dir);
        std::ofstream out(PathOf(name), std::ios::binary);
        out << content;
    }

    // A missing file reads as an empty string, the same as an empty file.
    std::string Get(const std::string& name = "control.ini") const {
        std::ifstream in(PathOf(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::set<std::string> Entries() const {
        std::set<std::string> names;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(dir, ignored))
            names.insert(entry.path().filename().string());
        return names;
    }

    // The profile file, and nothing left over: no temporary file, no lock file.
    void ExpectNoTempFiles() const { ExpectOnly(dir, "control.ini"); }

    static void ExpectOnly(const std::string& folder, const std::string& file) {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
            EXPECT_EQ(entry.path().filename().string(), file) << "left behind in " << folder;
    }

    // A failed stat gives 0, which matches none of the modes the tests expect; otherwise the mask
    // drops the file type and keeps the permission bits.
    static unsigned ModeOf(const std::string& path) {
        struct stat status {};
        if (stat(path.c_str(), &status) != 0) return 0;
        return status.st_mode & 07777;
    }

    std::string root;
    std::string dir;
};
