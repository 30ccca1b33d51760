#pragma once
// The version the main menu and the options dialog show.

namespace lantern_works {

constexpr char kGameVersion[] = "1.27";

}  // namespace lantern_works
