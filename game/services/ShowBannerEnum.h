#pragma once

namespace game {

// The banner mode of the ad settings holder.
enum class ShowBannerEnum { hideBanner = 0, showBanner = 1 };

}  // namespace game
