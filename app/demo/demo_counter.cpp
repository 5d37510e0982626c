// Demo room: counts the button's taps on a label and writes animation events to the log.
#include <string>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/render/graphics.h"

namespace demo {

using namespace engine;

class DemoCounter : public Component {
 public:
  Ref<SceneObject> label;  // an object with a Text
  std::string prefix = "Taps: ";
  int taps = 0;

  void start() override { show(); }
  void Count() {
    ++taps;
    show();
    world().log().info("demo taps: " + std::to_string(taps));
  }
  void Say(std::string text) { world().log().info(text); }

 private:
  void show() {
    if (auto* text = label ? label->getComponent<Text>() : nullptr)
      text->text = prefix + std::to_string(taps);
  }
};

SUNNY_REGISTER(DemoCounter) {
  describe<DemoCounter>("DemoCounter")
      .field("label", &DemoCounter::label)
      .field("prefix", &DemoCounter::prefix)
      .field("taps", &DemoCounter::taps)
      .op("Count", &DemoCounter::Count)
      .op("Say", &DemoCounter::Say);
}

}  // namespace demo
