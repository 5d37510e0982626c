#pragma once

#include <filesystem>

namespace engine {

// The folder the game keeps its files in: $XDG_DATA_HOME/sunny-hospital, else
// ~/.local/share/sunny-hospital. Created when missing; throws StoreError (engine/store/store.h)
// naming the folder when there is no home to put it in or it cannot be created.
std::filesystem::path defaultDataDir();

// The folder a player's own settings overrides live in: $XDG_CONFIG_HOME/sunny-hospital, else
// ~/.config/sunny-hospital. Only read from, so it is not created.
std::filesystem::path defaultConfigDir();

// The folder for what the game can make again (rasterised pictures):
// $XDG_CACHE_HOME/sunny-hospital, else ~/.cache/sunny-hospital. Not created here; empty when there
// is no home to put it in.
std::filesystem::path defaultCacheDir();
// Where shared pictures go for the grown-ups: "Sunny Hospital" in the user's pictures folder
// ($XDG_PICTURES_DIR, else the one user-dirs.dirs names, else ~/Pictures). Not created here;
// empty when there is no home to put it in.
std::filesystem::path defaultPicturesDir();

}  // namespace engine
