#pragma once

namespace game {

// Where an interstitial is asked for; the values are stored and compared as numbers.
enum class Adspref { Menu = 0, Selection = 1, GameEnd = 2, GamePause = 3, JustStatic = 4 };

}  // namespace game
