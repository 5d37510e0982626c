#pragma once

#include <vector>

#include "engine/anim/animation.h"
#include "engine/core/assets.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/render/graphics.h"

namespace game {

// The garden's room script: balloons that fly off, two flower pots that change at each tap,
// swings, a fountain, falling leaves and the colour layer of the painting game.
class Garden : public engine::Component {
 public:
  std::vector<engine::Sprite> Characters;  // the picture coloured in, by colour index
  std::vector<engine::Sprite> burshTip;    // the brush tip, by colour index
  engine::Ref<engine::Image> OrignalTip;
  engine::Ref<engine::Image> orignalChar;  // the colour layer over the picture
  std::vector<engine::Ref<engine::SceneObject>> Balloons;
  std::vector<engine::Sprite> Pot, Flower;  // looks; entry i of both belong together
  engine::Ref<engine::Image> OrignalPot, OrignalFlower;
  engine::Ref<engine::Image> OrignalPot1, OrignalFlower1;
  engine::Sprite CoffeeJug, fillCup, emptyCup;
  engine::Ref<engine::Image> Cup, Jug;
  engine::Ref<engine::Animation> Swing1, Swing2, Swing3;
  engine::Ref<engine::ParticleSystem> water;  // the fountain
  std::vector<engine::Ref<engine::SceneObject>> Leave_Emitted_Point;
  int rand_point = 0;
  engine::Ref<engine::SceneObject> Leave1, Leave2, Leave3;
  engine::Ref<engine::SceneObject> TempLeave1, TempLeave2, TempLeave3;
  static inline engine::Ref<Garden> _Instance;
  int p1 = 0;  // next look of the first pot
  int p2 = 2;  // next look of the second pot

  // Seconds between two leaf drops; 0 drops none.
  float leafInterval = 6.0f;

  // The live garden, or null.
  static Garden* Instance() { return _Instance.get(); }

  void awake() override;
  void start() override;

  void BalloonsClicked(int BalloonNumber);
  void balloonsController(engine::SceneObject* _tempBalloon);
  void FlowerClicked(int tempFlower);
  void ChangeBrushColor(int ColorNumber);
  void SwingClicked(int _num);
  void FountainClicked();
  void GenerateLeave();
};

}  // namespace game
