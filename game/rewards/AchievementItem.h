#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/render/graphics.h"

namespace game {

// One row of the achievements panel: icon, texts, progress bar and the claim button.
class AchievementItem : public engine::Component {
 public:
  engine::Ref<engine::Image> image;
  engine::Ref<engine::Text> name;
  std::string key;
  engine::Ref<engine::Text> Description, rewardText, target, curentProgress;
  engine::Ref<engine::SceneObject> claimedImage;
  engine::Ref<engine::Image> progressSlider;
  engine::Ref<engine::SceneObject> rewardImage;
  engine::Ref<engine::SceneObject> claimBtn;
  float currentp = 0.0f;
  float targetP = 0.0f;
  bool chk = false;
  engine::Ref<engine::SceneObject> achevmenticon;
  engine::Ref<engine::SceneObject> fill, background;

  void start() override;
  void update() override;

  void SetProgressBar();
  void ClaimBtn();

  // Puts the row back as a fresh build shows it (the icon home, the bar visible), so a row that
  // flew its icon once looks right when the panel is opened again.
  void resetLayout();

 private:
  void rememberLayout();
  engine::Vec3 iconHome_;
  engine::Vec3 iconScale_{1.0f, 1.0f, 1.0f};
  bool layoutKnown_ = false;
};

}  // namespace game
