/*
 * Checks how TFlashMovie behaves when a movie cannot start, which installed versions are enough,
 * and how FlashVars text is built from a string table. Files are written into the test
 * environment's res folder, which is also the working directory, and are named with a leading
 * "::". No plug-in is installed in these tests, so the movie calls are seen giving their fallback
 * answers.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "core/files/TStringTable.h"
#include "core/foundation/TPlatform.h"
#include "platform/TFlashMovie.h"
#include "support/PlatformTestEnv.h"

using namespace KS50;

namespace {

class FlashMovie : public ::testing::Test {
protected:
    // Names starting with "::" are looked up from the working directory, so it must be the folder
    // that Write fills.
    void SetUp() override { ASSERT_EQ(chdir(mEnv.Path("res").c_str()), 0); }

    str Write(const std::string& name, const std::string& bytes) {
        std::ofstream(mEnv.Path("res/" + name), std::ios::binary) << bytes;
        return str(("::" + name).c_str());
    }

    // A string table in its spreadsheet form; texts are given already escaped.
    str WriteTable(const std::vector<std::pair<std::string, std::string>>& rows) {
        std::string text = "<?xml version=\"1.0\"?>\n<Workbook><Worksheet><Table>\n";
        for (const auto& row : rows) {
            text += "<Row><Cell><Data ss:Type=\"String\">" + row.first +
                    "</Data></Cell><Cell><Data ss:Type=\"String\">" + row.second + "</Data></Cell></Row>\n";
        }
        // Every table goes to the same file, so a second call overwrites the first. A test must
        // load one table before it writes the next.
        return Write("strings.xml", text + "</Table></Worksheet></Workbook>\n");
    }

    TPlatformTestEnv mEnv;
};

}  // namespace

TEST_F(FlashMovie, MissingMovieAnswersAsWithNoView) {
    TFlashMovie movie("::absent.swf");
    EXPECT_FALSE(movie.StartMovie(false, false, false));
    EXPECT_FALSE(movie.IsMoviePlaying());
    EXPECT_FALSE(movie.IsMovieReady());
    // The caller's default comes back, and setting a variable or stopping the movie does nothing.
    EXPECT_EQ(std::string(movie.GetMovieVariable("score", "none").c_str()), "none");
    movie.SetMovieVariable("score", "3");
    movie.StopMovie();
    EXPECT_FALSE(movie.IsMoviePlaying());
}

TEST_F(FlashMovie, LeastVersionRule) {
    const struct {
        const char* setting;
        int installed;
        bool withFlashVars;
        bool starts;
    } cases[] = {
        {"", 5, false, true},  {"", 5, true, false},   {"", 4, false, true},  {"", 3, false, false},
        {"", 6, true, true},   {"9", 5, false, false}, {"9", 5, true, false}, {"9", 9, true, true},
        {"2", 4, false, true}, {"2", 3, false, false}, {"x", 4, false, true}, {"", 0, false, false},
    };
    for (const auto& c : cases) {
        TPlatform::SetConfig("flashmajorversion", c.setting);
        EXPECT_EQ(TFlashMovie::IsVersionSufficient(c.installed, c.withFlashVars), c.starts)
            << "setting '" << c.setting << "', installed " << c.installed << ", FlashVars "
            << c.withFlashVars;
    }
}

TEST_F(FlashMovie, WithoutPlugInNoMovieStarts) {
    Write("intro.swf", "FWS movie bytes");
    TFlashMovieData data("::intro.swf");
    EXPECT_TRUE(data.FileExists());
    EXPECT_EQ(std::string(data.GetMovieUrl().c_str()), "file://" + mEnv.Path("res/intro.swf"));

    EXPECT_EQ(TFlashMovie::GetInstalledVersion(), 0);
    // A setting of 0 does not let version 0 through, because the floor of 4 still holds.
    TPlatform::SetConfig("flashmajorversion", "0");
    TFlashMovie movie("::intro.swf");
    for (bool withFlashVars : {false, true}) {
        EXPECT_FALSE(movie.StartMovie(true, withFlashVars, true));
        EXPECT_FALSE(movie.IsMoviePlaying());
        EXPECT_FALSE(movie.IsMovieReady());
        EXPECT_EQ(std::string(movie.GetMovieVariable("v", "d").c_str()), "d");
    }
    movie.StopMovie();
}

TEST_F(FlashMovie, FlashVarsFromTheStringTable) {
    TStringTable table;
    ASSERT_TRUE(
        table.Load(WriteTable({{"FLASH_title", "A &amp; B"}, {"FLASH_x", "1+1=2 ?"}, {"other", "no"}})));
    // The "FLASH_" prefix is cut off and the row "other" is left out. The XML escape is undone
    // first, then the & in the text is percent-encoded, so it cannot be taken for the & between
    // two variables.
    EXPECT_EQ(std::string(BuildFlashVars(table).c_str()), "title=A%20%26%20B&x=1%2B1%3D2%20%3F");

    // Without "FLASH_" labels the numbered "flash" labels are used whole.
    TStringTable numbered;
    ASSERT_TRUE(numbered.Load(WriteTable({{"flash01_02", "x/y"}, {"flash01_01", "hi"}})));
    // The output follows the label order, not the row order: flash01_02 was written first and
    // comes out second.
    EXPECT_EQ(std::string(BuildFlashVars(numbered).c_str()), "flash01_01=hi&flash01_02=x%2Fy");

    EXPECT_EQ(std::string(BuildFlashVars(TStringTable()).c_str()), "");
    EXPECT_EQ(std::string(BuildFlashVars().c_str()), "");  // no application running
}
