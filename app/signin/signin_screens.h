#pragma once
// The sign-in feature's screens: sign-in ("/dang-nhap"), the first password ("/doi-mat-khau") and
// the device limit ("/thiet-bi").
namespace vl::frame { class ScreenRegistry; }

namespace vl::signin {

void registerSignInScreens(frame::ScreenRegistry& registry);

} // namespace vl::signin
