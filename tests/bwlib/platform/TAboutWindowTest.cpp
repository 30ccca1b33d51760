#include <gtest/gtest.h>

#include <string>

#include "platform/TAboutWindow.h"

using namespace KS50;

namespace {

std::string Text(const TAboutInfo& info) { return TAboutWindow::GetText(info).c_str(); }

}  // namespace

TEST(AboutWindow, ThreeLinesFromTheBundleValues) {
    TAboutInfo info{"Lantern Works", "LanternWorks", "1.2.3", "Copyright 2024 Lantern Works"};
    EXPECT_EQ(std::string(TAboutWindow::GetTitle(info).c_str()), "Lantern Works");
    EXPECT_EQ(Text(info), "Lantern Works\nVersion 1.2.3\nCopyright 2024 Lantern Works");

    info.mDisplayName = "";  // the name stands in for a missing display name
    EXPECT_EQ(std::string(TAboutWindow::GetTitle(info).c_str()), "LanternWorks");
    EXPECT_EQ(Text(info), "LanternWorks\nVersion 1.2.3\nCopyright 2024 Lantern Works");

    info.mVersion = "";
    EXPECT_EQ(std::string(TAboutWindow::GetVersionText(info).c_str()), "Version 0.0.0.0");

    info.mCopyright = "";
    EXPECT_EQ(std::string(TAboutWindow::GetCopyrightText(info).c_str()), TAboutWindow::kDefaultCopyright);
    EXPECT_EQ(Text(info), std::string("LanternWorks\nVersion 0.0.0.0\n") + TAboutWindow::kDefaultCopyright);
}

TEST(AboutWindow, MarkupInValuesIsShownAsText) {
    TAboutInfo info{"Tom &amp; Jerry<br>", "", "2.0",
                    "&copy; 2024 A&amp;B &lt;games&gt; &#65;&#x42; & more &bogus;"};
    EXPECT_EQ(Text(info), "Tom & Jerry\nVersion 2.0\n\xC2\xA9 2024 A&B <games> AB & more &bogus;");
}

TEST(AboutWindow, BuildValuesNameTheProject) {
    const TAboutInfo info = TAboutWindow::GetBundleInfo();
    EXPECT_EQ(std::string(info.mDisplayName.c_str()), "Lantern Works");
    EXPECT_STRNE(info.mVersion.c_str(), "");
    EXPECT_NE(std::string(info.mCopyright.c_str()).find("Lantern Works"), std::string::npos);
    EXPECT_NE(std::string(TAboutWindow::kDefaultCopyright).find("Lantern Works"), std::string::npos);
}
