/*
 * Tests the panels, popups and reports around the game: interface events, the main menu's
 * questions, the rating popup, the developer panels and the drawing order of the house banner. The
 * event tests build small panels or open the shipped rooms, click, and compare the names written
 * to the analytics diary. The menu tests start the main menu again and again over one data folder,
 * so an answer given in one start is found by the next. Steps meant for grown-ups pass through the
 * parental gate, which a helper answers digit by digit.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/graphics.h"
#include "engine/services/analytics.h"
#include "engine/services/analytics_upload.h"
#include "engine/services/parent_settings.h"
#include "engine/services/url_opener.h"
#include "engine/store/store.h"
#include "engine/ui/parental_gate.h"
#include "engine/ui/ui.h"
#include "game/services/AnalyticsStartup.h"
#include "game/services/AssignAdIds_Kelpa.h"
#include "game/services/MainMenuButtons_Kelpa.h"
#include "game/services/PopupHandler_Kelpa.h"
#include "game/services/ReportMyEvent.h"
#include "game/services/TestAdCalls.h"
#include "game/services/UiAnalyticsEvents.h"
#include "game/services/test.h"
#include "test_support.h"

using namespace engine;
using game::UiAnalyticsEvents;
using ::testing::HasSubstr;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The cast is there because analytics() cannot be called on a const world; the events are just
// read.
std::vector<std::string> eventNames(const World& world) {
  std::vector<std::string> out;
  for (const auto& e : const_cast<World&>(world).analytics().events())
    out.push_back(e["event"].get<std::string>());
  return out;
}

// Answers the open gate as a grown-up would.
void answerGate(World& world) {
  // The answer is typed as single digits, 12 as 1 and then 2, and the gate opens on the last one
  // without a confirming key. If the gate is not open the helper stops, but the calling test goes
  // on and fails at its own checks.
  auto* gate = world.system<ParentalGate>();
  ASSERT_TRUE(gate->isOpen());
  for (char c : std::to_string(test::parentalGateAnswer(gate->question()))) gate->enter(c - '0');
}

// ---- UI analytics -------------------------------------------------------------------------------

class UiEvents : public ::testing::Test {
 public:
  // EXPECT and not ASSERT, because a fatal assertion cannot be used in a constructor.
  UiEvents() { EXPECT_TRUE(world.rooms().openNow(0)); }
  void startAnalytics() {
    // Reporting begins with the frame after this component is added. Tests call it early or late
    // to decide which events are written.
    world.createObject("Kit").addComponent<game::AnalyticsStartup>();
    world.step(kFrame);
  }
  // A null parent puts the button at the top of the room, where it belongs to no panel and reports
  // under "Main Scene".
  SceneObject& buttonUnder(SceneObject* parent, const std::string& name) {
    auto& o = world.createObject(name, parent);
    o.addComponent<Button>();
    o.addComponent<UiAnalyticsEvents>();
    return o;
  }
  SceneObject& panel(const std::string& name, SceneObject* parent = nullptr) {
    // The reporter has no Button beside it, and so it reports opening and closing where a button
    // would report clicks.
    auto& o = world.createObject(name, parent);
    o.addComponent<UiAnalyticsEvents>();
    return o;
  }

  // An empty room and one with a panel that shows from the start, written before the world
  // reads its catalogue.
  struct Ward {
    // The number in a room's file name is what the tests open it by: 0 for the empty ward, 1 for
    // the shop.
    Ward() {
      content.write("rooms/0-Ward.json", R"({"objects": []})");
      content.write("rooms/1-Shop.json", R"({"objects": [{"name": "Shelf", "components": [
          {"type": "UiAnalyticsEvents"}], "children": [{"name": "Close", "components": [
          {"type": "Button"}, {"type": "UiAnalyticsEvents"}]}]}]})");
    }
    test::TempContent content;
  } ward;
  // Declared after the ward, so the room files are on disk by the time the world is made, and stay
  // there until it is gone.
  World world{ward.content.options()};
};

TEST_F(UiEvents, NamesForButtonsAndPanelsAsTheyAreBuilt) {
  startAnalytics();
  SceneObject& shop = panel("ShopPanel");
  SceneObject& buy = buttonUnder(&shop, "Buy");
  SceneObject& loose = buttonUnder(nullptr, "Home");
  // An object called MainCanvas is not reported by its own name: it becomes "Main Scene", the same
  // as a button without a panel.
  SceneObject& canvas = panel("MainCanvas");
  SceneObject& custom = buttonUnder(&shop, "Other");
  auto* c = custom.getComponent<UiAnalyticsEvents>();
  // Each flag replaces one part of the name, room, panel and button, so this event shows none of
  // the real ones.
  c->customSceen = c->customPanel = c->customButton = true;
  c->CustomSceenName = "Menu";
  c->customPanelName = "Settings";
  c->customButtonName = "Music";
  // The panels report as opened in this frame. Buttons add nothing here, which is why the list
  // below starts with two events for five objects.
  world.step(kFrame);

  buy.getComponent<Button>()->click();
  loose.getComponent<Button>()->click();
  custom.getComponent<Button>()->click();
  // Hiding a panel reports it at once, with no frame in between.
  shop.setActive(false);
  EXPECT_EQ(eventNames(world), (std::vector<std::string>{
                                   "UI: 0-Ward: ShopPanel_Opened",
                                   "UI: 0-Ward: Main Scene_Opened",
                                   "UI: 0-Ward: ShopPanel: Buy_Clicked",
                                   "UI: 0-Ward: Main Scene: Home_Clicked",
                                   "UI: Menu: Settings: Music_Clicked",
                                   "UI: 0-Ward: ShopPanel_Closed",
                               }));
  EXPECT_EQ(buy.getComponent<UiAnalyticsEvents>()->TempPanelname, "ShopPanel");
  EXPECT_EQ(canvas.getComponent<UiAnalyticsEvents>()->TempPanelname, "Main Scene");
  EXPECT_EQ(world.analytics().events().back()["params"]["value"], 0);
}

TEST_F(UiEvents, NothingBeforeTheRoleStartsAndOneEventPerClickAfterReenabling) {
  SceneObject& b = buttonUnder(nullptr, "Play");
  panel("Early");
  // The panel opens and the button is clicked before reporting has started. Neither is written
  // now, and neither is made up for later: the final list holds the one late click.
  world.step(kFrame);
  b.getComponent<Button>()->click();
  EXPECT_TRUE(eventNames(world).empty());

  startAnalytics();
  // Switched off and on twice before the click. If each return added another listener, the single
  // click would be reported several times.
  b.setActive(false);
  b.setActive(true);
  b.setActive(false);
  b.setActive(true);
  b.getComponent<Button>()->click();
  EXPECT_EQ(eventNames(world), std::vector<std::string>{"UI: 0-Ward: Main Scene: Play_Clicked"});
}

// A room's panels that show as it opens, and those that close as it goes, are named after their
// own room.
TEST_F(UiEvents, PanelsOpenedAndClosedWithTheirRoomNameIt) {
  startAnalytics();
  // Without this the reporting object would go away with room 0, and the shop's events would not
  // be written.
  world.keepAcrossRooms(*world.find("Kit"));
  ASSERT_TRUE(world.rooms().open(1));
  world.step(kFrame);
  world.findPath("Shelf/Close")->getComponent<Button>()->click();
  // The shop's panel closes while room 0 is already being opened, yet the event must carry the
  // shop's name.
  ASSERT_TRUE(world.rooms().open(0));
  world.step(kFrame);
  EXPECT_EQ(eventNames(world), (std::vector<std::string>{"UI: 1-Shop: Shelf_Opened",
                                                         "UI: 1-Shop: Shelf: Close_Clicked",
                                                         "UI: 1-Shop: Shelf_Closed"}));
}

TEST_F(UiEvents, AppMetricsEventsWithAndWithoutParameters) {
  // The reporter works without the start-up component, and an event sent without parameters still
  // has an empty set of them, so readers need not ask whether it is there.
  auto& r = world.createObject("Reporter").addComponent<game::ReportMyEvent>();
  r.ReportMetricsEvent("share");
  r.ReportMetricsEvent("room", {{"name", "ward"}, {"stars", 3}});
  const auto& events = world.analytics().events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]["event"], "share");
  EXPECT_TRUE(events[0]["params"].empty());
  EXPECT_EQ(events[1]["params"]["stars"], 3);
}

// Every button of every room as the game ships it, shown or not yet, reports its click under the
// room's name and its own, once per click, and no two buttons of one room report the same name
// (an event that two buttons share says nothing about which was pressed).
TEST(RoomButtons, EveryButtonOfEveryRoomReportsItsClickUnderANameOfItsOwn) {
  // The world is a temporary that ends with this statement, so the catalogue is copied out of it.
  // Built without options, it reads the content the game ships.
  const std::vector<Rooms::Entry> rooms = World().rooms().catalogue();
  // Keeps the test from passing on an empty or shortened catalogue, where the loop would check
  // little or nothing.
  ASSERT_GE(rooms.size(), 9u);
  for (const Rooms::Entry& room : rooms) {
    if (room.name == "90-Demo") continue;  // the engine's demo; its scripts live in the program
    SCOPED_TRACE(room.name);
    World world;
    ASSERT_TRUE(world.rooms().openNow(room.index));
    world.createObject("Kit").addComponent<game::AnalyticsStartup>();
    world.step(kFrame);
    // The buttons are gathered before the first click, because a click may build or remove objects
    // while the room is being walked. A Ref shows when its button has gone.
    std::vector<Ref<SceneObject>> buttons;
    world.forEachObject([&](SceneObject& o) {
      if (o.getComponent<Button>()) buttons.push_back(o.shared_from_this());
    });
    std::map<std::string, std::string> names;  // event, the button's path
    for (const Ref<SceneObject>& b : buttons) {
      if (!b) continue;  // taken away by an earlier click
      const std::string path = b->path();
      if (!b->getComponent<UiAnalyticsEvents>()) {
        ADD_FAILURE() << path << " reports no event";
        continue;
      }
      // A button that shows later (a panel's, a gift's) reports once it does.
      for (SceneObject* o = b.get(); o; o = o->parent())
        if (!o->activeSelf()) o->setActive(true);
      // Taken after the parents were shown, so the panels' own opening events are not counted as
      // answers to the click.
      const auto before = world.analytics().events().size();
      b->getComponent<Button>()->click();
      std::vector<std::string> clicks;
      const auto& events = world.analytics().events();
      for (auto i = before; i < events.size(); ++i) {
        const std::string name = events[i]["event"];
        // A click can also open or close a panel and add those events, so only the names of clicks
        // are kept.
        if (name.ends_with("_Clicked")) clicks.push_back(name);
      }
      if (!world.analytics().enabled()) {
        // "No diary" switched analytics off: its own click is the first event not written.
        EXPECT_TRUE(clicks.empty()) << path;
        // Analytics goes back on for the buttons still to come, which would otherwise look as if
        // they reported nothing.
        ParentSettings::Values v = world.parentSettings().values();
        v.analyticsOff = false;
        world.parentSettings().set(v);
        continue;
      }
      ASSERT_EQ(clicks.size(), 1u) << path;
      EXPECT_TRUE(clicks[0].starts_with("UI: " + room.name + ": ")) << clicks[0];
      const auto* reporter = b->getComponent<UiAnalyticsEvents>();
      // A button with a name of its own choosing reports that one, otherwise the name of its
      // object.
      const std::string part = reporter->customButton ? reporter->customButtonName : b->name;
      EXPECT_TRUE(clicks[0].ends_with(": " + part + "_Clicked")) << clicks[0];
      // If the name is already in the map nothing is inserted and `other` points at the earlier
      // entry, so the message can give both paths.
      const auto [other, fresh] = names.emplace(clicks[0], path);
      EXPECT_TRUE(fresh) << path << " reports " << clicks[0] << " like " << other->second;
    }
  }
}

// ---- The main menu's panels ------------------------------------------------------------------

class MenuPanels : public ::testing::Test {
 public:
  ~MenuPanels() override {
    // The world goes first, as it still uses the folder. Removing with an error code keeps a
    // failure from throwing out of the destructor.
    world.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // The game's main menu over the store left by the runs before.
  void start(std::initializer_list<std::pair<const char*, int>> stored = {}) {
    WorldOptions o;
    o.dataDir = dir;
    o.configDir = configDir;
    // The old world is closed before the new one is built. Assigning alone would build the second
    // while the first still had the same folder in use.
    world.reset();
    world = std::make_unique<World>(o);
    // The values have to be in the store before the menu opens, since its panels decide by them
    // whether to show. Keys not named here keep what earlier starts left.
    for (const auto& [key, value] : stored) world->store().setInt(key, value);
    ASSERT_TRUE(world->rooms().openNow(1));
    world->step(kFrame);
    world->step(kFrame);
  }
  // A hidden panel is still found by its path, so a path that leads nowhere is a failure and not
  // just a panel that does not show.
  bool shown(const std::string& path) const {
    SceneObject* o = world->findPath(path);
    EXPECT_NE(o, nullptr) << path;
    return o && o->activeInHierarchy();
  }
  void click(const std::string& path) {
    SceneObject* o = world->findPath(path);
    ASSERT_NE(o, nullptr) << path;
    // Clicks the Button itself, without a press on the screen, so nothing drawn in front can get
    // in the way.
    o->getComponent<Button>()->click();
    world->step(kFrame);
  }
  void back() {
    world->input().pressBack();
    world->step(kFrame);
    world->step(kFrame);
  }
  // Which of the back key's panels show: "rate", "exit" or "".
  std::string backPanel() const {
    // Both at once has a word of its own that no test expects, so it fails the comparison and says
    // what went wrong.
    const bool rate = shown("KitPanels/RatePanel"), exit = shown("KitPanels/ExitPanel");
    return rate && exit ? "both" : rate ? "rate" : exit ? "exit" : "";
  }

  std::string text(const std::string& path) const {
    SceneObject* o = world->findPath(path);
    EXPECT_NE(o, nullptr) << path;
    return o ? o->getComponent<Text>()->text : "";
  }

  // The process number keeps test programs that run side by side out of each other's folder.
  // Within one program the destructor clears it between tests.
  std::filesystem::path dir =
      std::filesystem::path(::testing::TempDir()) / ("sunny-menu-" + std::to_string(::getpid()));
  std::filesystem::path configDir;  // empty: the parents' settings in memory
  std::unique_ptr<World> world;
};

TEST_F(MenuPanels, PrivacyPanelShowsAtEveryStartUntilAcceptedThenNeverAgain) {
  start();
  ASSERT_TRUE(shown("KitPanels/PrivacyPanel"));
  back();
  EXPECT_TRUE(shown("KitPanels/PrivacyPanel")) << "the back key does not accept it";
  // Nothing was accepted, so the second start must ask again; the click below is what writes the
  // key that the third start finds.
  start();
  ASSERT_TRUE(shown("KitPanels/PrivacyPanel"));
  click("KitPanels/PrivacyPanel/Bar/Accept");
  EXPECT_FALSE(shown("KitPanels/PrivacyPanel"));
  EXPECT_EQ(world->store().getInt("PrivacyPolicy"), 1);
  start();
  EXPECT_FALSE(shown("KitPanels/PrivacyPanel"));
}

TEST_F(MenuPanels, TheConsentBarUntilAnsweredOnceAndTheBackKeyWorksBesideIt) {
  // With the policy already accepted, the menu goes straight to the consent question.
  start({{"PrivacyPolicy", 1}});
  ASSERT_TRUE(shown("KitPanels/GDPRPanel"));
  back();
  EXPECT_EQ(backPanel(), "rate") << "the first back key already opens the rating panel";
  EXPECT_TRUE(shown("KitPanels/GDPRPanel"));
  back();
  EXPECT_EQ(backPanel(), "");
  click("KitPanels/GDPRPanel/Bar/Yes");
  EXPECT_FALSE(shown("KitPanels/GDPRPanel"));
  // This key is not the PrivacyPolicy one: that belongs to the first panel, this one to the
  // consent bar.
  EXPECT_EQ(world->store().getInt("privacy"), 1);
  EXPECT_FALSE(world->parentSettings().values().analyticsOff);
  // Passes the policy key alone, so the bar stays away because of the answer saved on disk by the
  // start before.
  start({{"PrivacyPolicy", 1}});
  EXPECT_FALSE(shown("KitPanels/GDPRPanel"));
}

TEST_F(MenuPanels, SayingNoToTheDiarySwitchesAnalyticsOff) {
  start({{"PrivacyPolicy", 1}});
  click("KitPanels/GDPRPanel/Bar/No");
  EXPECT_FALSE(shown("KitPanels/GDPRPanel"));
  // The refusal is kept as a parents' setting, not just as an answered question, and the running
  // analytics follows it at once.
  EXPECT_TRUE(world->parentSettings().values().analyticsOff);
  EXPECT_FALSE(world->analytics().enabled());
}

// The privacy words stay true: with an upload endpoint configured they say where the diary
// goes, and nothing goes before a grown-up's yes.
TEST_F(MenuPanels, ThePrivacyWordsSayWhereTheDiaryGoesWhereAnEndpointIsSet) {
  const std::string privacy = "KitPanels/PrivacyPanel/Bar/Body";
  const std::string diary = "KitPanels/GDPRPanel/Bar/Body";
  start();
  EXPECT_THAT(text(privacy), HasSubstr("nothing about your child is sent anywhere"));
  EXPECT_THAT(text(diary), HasSubstr("on this computer only"));

  configDir = dir / "config";
  // The settings folder lies inside the data folder, so it is removed with it. The file must exist
  // before the next start, which reads it.
  std::filesystem::create_directories(configDir);
  std::ofstream(configDir / "settings.json")
      << R"({"analytics": {"uploadUrl": "https://diary.example.org/in?key=1"}})";
  start();
  // Parents are shown the host alone, without the path and query of the configured address.
  EXPECT_THAT(text(privacy),
              HasSubstr("The play diary goes to diary.example.org only after a yes"));
  EXPECT_THAT(text(diary), HasSubstr("send it to diary.example.org?"));
  auto* upload = world->system<AnalyticsUpload>();
  ASSERT_TRUE(upload->configured());
  // An endpoint by itself is no permission: consent stays false until the click on Yes.
  EXPECT_FALSE(upload->consent());
  click("KitPanels/GDPRPanel/Bar/Yes");
  EXPECT_TRUE(upload->consent());
  start();
  // The system is fetched again because start() has replaced the world that the earlier pointer
  // led into.
  EXPECT_TRUE(world->system<AnalyticsUpload>()->consent()) << "the yes of an earlier start";
}

TEST_F(MenuPanels, BackKeyOpensAndClosesWhicheverButtonClosedTheLastPanel) {
  start({{"PrivacyPolicy", 1}, {"privacy", 1}});
  struct Step {
    const char* action;  // "back" or a button to click
    const char* then;
  };
  // The button Stay closes a panel that the back key opened. The next back key must then open the
  // panel again and not be spent on closing one that is already gone.
  for (const Step& s :
       {Step{"back", "rate"}, Step{"back", ""}, Step{"back", "rate"},
        Step{"KitPanels/RatePanel/Panel/Stay", ""}, Step{"back", "rate"}, Step{"back", ""}}) {
    if (std::string(s.action) == "back")
      back();
    else
      click(s.action);
    EXPECT_EQ(backPanel(), s.then) << "after " << s.action;
  }
  // Once rateus is stored, the back key leads to the exit question, and the same mix of key and
  // button has to work there.
  start({{"PrivacyPolicy", 1}, {"privacy", 1}, {"rateus", 1}});
  for (const Step& s : {Step{"back", "exit"}, Step{"KitPanels/ExitPanel/No", ""}, Step{"back", "exit"},
                        Step{"back", ""}}) {
    if (std::string(s.action) == "back")
      back();
    else
      click(s.action);
    EXPECT_EQ(backPanel(), s.then) << "after " << s.action;
  }
}

TEST_F(MenuPanels, RatingOnlyAfterTheGateAndThenTheBackKeyOffersTheWayOut) {
  start({{"PrivacyPolicy", 1}, {"privacy", 1}});
  back();
  click("KitPanels/RatePanel/Panel/RateUs");
  auto* gate = world->system<ParentalGate>();
  ASSERT_TRUE(gate->isOpen());
  EXPECT_EQ(gate->purpose(), "rate us");
  // While the gate is open nothing has been stored and the question counts as unrated; both the
  // page and the key come with the right answer.
  EXPECT_EQ(world->store().getInt("rateus"), 0);
  answerGate(*world);
  const auto& opened = world->system<UrlOpener>()->opened();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "https://sunnyhospital.org/apps?id=org.sunnyhospital.SunnyHospital");
  EXPECT_EQ(world->store().getInt("rateus"), 1);
  // The rating panel is still open after the visit to the page and has to be closed before the
  // back key can offer the exit.
  click("KitPanels/RatePanel/Panel/Stay");
  back();
  EXPECT_EQ(backPanel(), "exit");
}

TEST_F(MenuPanels, DeveloperPanelsOnlyWithDebug) {
  start({{"PrivacyPolicy", 1}, {"privacy", 1}});
  EXPECT_EQ(world->find("DeveloperPanels"), nullptr);
  // These options name no data folder, so this world does not share the store the fixture keeps
  // between starts.
  WorldOptions o;
  o.debug = true;
  world = std::make_unique<World>(o);
  ASSERT_TRUE(world->rooms().openNow(1));
  world->step(kFrame);
  EXPECT_NE(world->find("DeveloperPanels"), nullptr);
  click("DeveloperPanels/OpenTestAdCalls");
  EXPECT_TRUE(shown("DeveloperPanels/TestAdCallsPanel"));
  click("DeveloperPanels/TestAdCallsPanel/Panel/AddReward");
  // The score is checked twice, in the store and as text on the panel, so a label that is not
  // refreshed would be noticed.
  EXPECT_EQ(world->store().getInt("Score"), 300);
  EXPECT_EQ(
      world->findPath("DeveloperPanels/TestAdCallsPanel/Panel/Score")->getComponent<Text>()->text,
      "300");
}

// ---- The rating popup ---------------------------------------------------------------------------

TEST(RatePopup, ShowsAtTheThirdSixthAndNinthStartUntilRatedAndNeverAfter) {
  struct Case {
    int stored;  // 0: never stored
    int appRate;
    bool shows;
    int storedAfter;
  };
  // A start reads the count, shows the popup at 3, 6 or 9, and stores one more: 3 shows and leaves
  // 4. At 12 it no longer shows, though counting goes on to 13. Once AppRate is 1 the count is
  // left alone, so 3 stays 3.
  for (const Case& c :
       {Case{0, 0, false, 2}, Case{2, 0, false, 3}, Case{3, 0, true, 4}, Case{6, 0, true, 7},
        Case{9, 0, true, 10}, Case{12, 0, false, 13}, Case{3, 1, false, 3}}) {
    World world;
    // A count of 0 is left out of the store and not written. A missing count is read as 1, which
    // is why the first start leaves 2.
    if (c.stored) world.store().setInt("ratePopupCount", c.stored);
    world.store().setInt("AppRate", c.appRate);
    auto& popup = world.createObject("Popup");
    popup.setActive(false);
    auto& handler = world.createObject("Handler").addComponent<game::PopupHandler_Kelpa>();
    // Set before the first step, because that is when the handler decides whether to show the
    // popup.
    handler.rateUsPopUp = popup.shared_from_this();
    world.step(kFrame);
    EXPECT_EQ(popup.activeSelf(), c.shows) << "count " << c.stored;
    EXPECT_EQ(handler.showingRatePopup, c.shows) << "count " << c.stored;
    EXPECT_EQ(world.store().getInt("ratePopupCount", 1), c.storedAfter) << "count " << c.stored;
  }
}

// Asking to rate opens the gate and stores nothing; AppRate turns 1 after the right answer, and
// that is what keeps the popup away at later starts.
TEST(RatePopup, RatedOnlyOnceTheGateIsPassed) {
  World world;
  auto& handler = world.createObject("Handler").addComponent<game::PopupHandler_Kelpa>();
  world.step(kFrame);
  handler.RateUs();
  EXPECT_EQ(world.store().getInt("AppRate"), 0);
  answerGate(world);
  EXPECT_EQ(world.store().getInt("AppRate"), 1);
}

// ---- The developer panel's counters -------------------------------------------------------------

TEST(DeveloperTestPanel, LevelEventsCountUpAndReset) {
  World world;
  auto& kit = world.createObject("AdsManager");
  kit.addComponent<game::AssignAdIds_Kelpa>();
  auto& t = world.createObject("Test").addComponent<game::test>();
  world.step(kFrame);
  // The kit's own start-up events (the retention event) come before the panel's.
  const auto startUp = world.analytics().events().size();
  // The start number is reported first and raised afterwards: two starts report 0 and 1, and after
  // the reset the next reports 0 again and leaves 1.
  t.LevelStartByNumber();
  t.LevelStartByNumber();
  t.LevelFailByNumber();
  t.ResetNum();
  t.LevelStartByNumber();
  const auto& all = world.analytics().events();
  // The exact total also proves that resetting writes no event of its own.
  ASSERT_EQ(all.size(), startUp + 4u);
  const auto* events = all.data() + startUp;
  EXPECT_EQ(events[0]["params"]["Level Number"], "0");
  EXPECT_EQ(events[1]["params"]["Level Number"], "1");
  EXPECT_EQ(events[2]["params"]["Reason"], "Time out");
  EXPECT_EQ(events[3]["params"]["Level Number"], "0");
  EXPECT_EQ(t.startNum, 1);
}

}  // namespace

// The house banner is drawn above the rooms but under every panel that dims the screen behind it
// (the menu's questions, the trophy shelf, the map), so a dimmed room never keeps a bright strip.
TEST(HouseBanner, EveryPanelThatDimsTheScreenIsDrawnOverTheBanner) {
  // An object is drawn with the nearest Canvas at or above it, so the search begins at the object
  // itself and climbs. Nothing comes back if there is no Canvas on the way up.
  const auto orderOf = [](const SceneObject& o) -> std::optional<int> {
    for (const SceneObject* p = &o; p; p = p->parent())
      if (const auto* canvas = p->getComponent<Canvas>()) return canvas->sortingOrder;
    return std::nullopt;
  };
  const std::vector<Rooms::Entry> rooms = World().rooms().catalogue();
  for (const Rooms::Entry& room : rooms) {
    if (room.name == "90-Demo") continue;
    SCOPED_TRACE(room.name);
    World world;
    ASSERT_TRUE(world.rooms().openNow(room.index));
    world.step(kFrame);
    // The banner is put in by hand, so the comparison does not depend on whether a room would show
    // it.
    const SceneObject* banner = world.rooms().instantiatePrefab("ads/house_banner.json");
    ASSERT_NE(banner, nullptr);
    int panels = 0;
    world.forEachObject([&](SceneObject& o) {
      // Panels that dim the screen are known by a Backdrop object or by the ModalPanel tag; a new
      // one needs one of the two to be checked here.
      if (o.name != "Backdrop" && o.tag != "ModalPanel") return;
      ++panels;
      // Strictly greater, as an equal order would not settle which of the two is on top. A panel
      // without a Canvas counts as 0.
      EXPECT_GT(orderOf(o).value_or(0), *orderOf(*banner)) << o.path();
    });
    // A room in which no panel was found would pass without a single comparison, so at least one
    // is demanded.
    EXPECT_GT(panels, 0) << "the trophy shelf is in every room";
  }
}
