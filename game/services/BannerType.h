#pragma once

namespace game {

// The banner's size: the standard strip, or a full-width one for any other value.
enum class BannerType { Simple_Banner = 1, Smart_Banner = 2 };

// Where the primary network puts the banner.
enum class AdPosition { Top = 0, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

}  // namespace game
