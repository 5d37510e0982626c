/*
 * Turns the pages of the painting game. Both start and NextPicture go through show, which hands
 * the page's coloured sprites to the live Garden, swaps the line drawing and makes the colour
 * layer transparent. A Garden must therefore exist before a page can be shown.
 */
#include "game/rooms/garden/PaintingEasel.h"

#include <stdexcept>
#include <string>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "game/common/script_helpers.h"
#include "game/rooms/garden/BurshTipHandler.h"
#include "game/rooms/garden/Garden.h"

namespace game {

void PaintingEasel::start() {
  if (!Pages.empty()) guard(*this, "start", [&] { show(page); });
}

void PaintingEasel::NextPicture() {
  guard(*this, "NextPicture", [&] {
    if (Pages.empty()) throw std::runtime_error("Pages is empty");
    // Wraps around: with 3 pages, page 2 is followed by page 0.
    show(page + 1 >= static_cast<int>(Pages.size()) ? 0 : page + 1);
  });
}

void PaintingEasel::show(int index) {
  if (index < 0 || index >= static_cast<int>(Pages.size()))
    throw std::out_of_range("Pages has no entry " + std::to_string(index));
  Garden* garden = Garden::Instance();
  if (!garden) throw std::runtime_error("there is no garden");
  // Set only after both checks, so a throw leaves the easel on its old page.
  page = index;
  const PaintingPage& p = Pages[static_cast<std::size_t>(index)];
  garden->Characters = p.Colours;
  if (Outline) Outline->sprite = p.Outline;
  // A clean page: nothing of the colour shows until the brush rubs it again.
  if (garden->orignalChar) garden->orignalChar->color.a = 0.0f;
  if (BurshTipHandler* tip = Tip.get()) {
    tip->tempcolor = BurshTipHandler::kFirstAlpha;
    const auto colour = BurshTipHandler::colourIndex(tip->object().name);
    if (colour && tip->hasColour()) {
      garden->ChangeBrushColor(*colour);
      // Cleared a second time, so the page starts transparent whatever alpha ChangeBrushColor
      // leaves behind.
      if (garden->orignalChar) garden->orignalChar->color.a = 0.0f;
    }
  }
}

SUNNY_REGISTER(PaintingEasel) {
  engine::describeStruct<PaintingPage>("PaintingPage")
      .field("Outline", &PaintingPage::Outline)
      .field("Colours", &PaintingPage::Colours);
  engine::describe<PaintingEasel>("PaintingEasel")
      .field("Pages", &PaintingEasel::Pages)
      .field("Outline", &PaintingEasel::Outline)
      .field("Tip", &PaintingEasel::Tip)
      .field("page", &PaintingEasel::page)
      .op("NextPicture", &PaintingEasel::NextPicture);
}

}  // namespace game
