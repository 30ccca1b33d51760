/*
 * Lists a real temporary folder holding two files and one subfolder, built afresh for each test
 * and removed after it. Next is called until it returns false, once with a null flag pointer and
 * once with a real one, which decides whether folders are reported.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "core/foundation/TDirectory.h"

using namespace KS50;

namespace {

class TDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/ks50dirXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        mRoot = pattern;
        for (const char* file : {"a.txt", "b.dat"}) {
            FILE* f = std::fopen((mRoot + "/" + file).c_str(), "w");
            ASSERT_NE(f, nullptr);
            std::fclose(f);
        }
        ASSERT_EQ(mkdir((mRoot + "/sub").c_str(), 0755), 0);
    }
    // rmdir removes only empty folders, so the contents go before the root.
    void TearDown() override {
        unlink((mRoot + "/a.txt").c_str());
        unlink((mRoot + "/b.dat").c_str());
        rmdir((mRoot + "/sub").c_str());
        rmdir(mRoot.c_str());
    }

    std::string mRoot;
};

}  // namespace

TEST_F(TDirectoryTest, WithoutFlagListsOnlyFilesThenStops) {
    TDirectory dir(str(mRoot.c_str()));
    std::vector<std::string> names;
    str name;
    while (dir.Next(name, nullptr)) names.emplace_back(name.c_str());
    // The order of directory entries is not fixed by the system, so names are sorted before
    // comparing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.dat"}));
    // A finished listing stays finished when asked again.
    EXPECT_FALSE(dir.Next(name, nullptr));
}

TEST_F(TDirectoryTest, WithFlagListsFoldersToo) {
    TDirectory dir(str(mRoot.c_str()));
    std::vector<std::pair<std::string, bool>> entries;
    str name;
    bool isDirectory = true;
    while (dir.Next(name, &isDirectory)) entries.emplace_back(name.c_str(), isDirectory);
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries,
              (std::vector<std::pair<std::string, bool>>{{"a.txt", false}, {"b.dat", false}, {"sub", true}}));
}

TEST_F(TDirectoryTest, MissingPathIsAClosedListing) {
    TDirectory dir(str((mRoot + "/missing").c_str()));
    str name;
    bool isDirectory = false;
    EXPECT_FALSE(dir.Next(name, &isDirectory));
    EXPECT_FALSE(dir.Next(name, nullptr));
}
