#pragma once

namespace game {

// The banner that the primary ad network makes on its first banner request. Once destroyed it
// stays referenced by the holder: later calls reach it and nothing new is made.
class BannerView {
 public:
  BannerView() = default;
  BannerView(const BannerView&) = delete;
  BannerView& operator=(const BannerView&) = delete;
  virtual ~BannerView() = default;

  virtual void show() = 0;
  virtual void hide() = 0;
  virtual void destroy() = 0;
};

}  // namespace game
