#pragma once
// Runs one mission in the arena: set-up (trucks of the line-up, HUD, intro), the
// outcome decided each frame (won by kills, lost when the health bar shows 0),
// the pay and unlock of a win, and the on-screen buttons. The mission clock is a
// display only: running out of time decides nothing.
#include <cstdint>
#include <string>

#include "engine/camera/camera.h"
#include "engine/core/object.h"
#include "engine/core/template.h"
#include "engine/input/input.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "gameplay/CollisionManager.h"
#include "gameplay/MapCanvasController.h"
#include "gameplay/mission_lineups.h"

namespace gameplay {

class GamePlayController : public eng::Behaviour {
 public:
  // Scene indices the buttons load.
  static constexpr int kMenuScene = 0;
  static constexpr int kArenaScene = 1;
  static constexpr int kWinCoins = 150;

  // ---- fields, in declared order
  eng::Ref<eng::ui::Slider> playerHealth;                   // "Player Health"; 0 loses
  eng::SceneArray<eng::Template> carsObj;                   // the player's trucks, by saved VS
  eng::SceneArray<eng::Template> carsAiObj;                 // the opponents' trucks (7)
  eng::SceneArray<eng::Ref<eng::GameObject>> carsAiCameraRef;  // intro viewpoint per opponent slot
  eng::Template DestroyPrefabs;                             // not used here
  eng::Ref<eng::GameObject> PlayerStartingRef;
  eng::Ref<eng::GameObject> PlayerCameraRef;                // intro viewpoint on the player
  eng::SceneArray<eng::Ref<eng::GameObject>> AiStartingRef;  // opponent start point per slot
  eng::Ref<CollisionManager> cM;                            // the player truck's health
  int32_t CurrentMission = 0;                               // saved MS
  eng::SceneArray<float> missionTime;                       // clock at the start, per mission
  eng::Ref<eng::ui::Image> fillImage;                       // nitro gauge
  static inline int32_t EnemyKilled = 0;                    // kills this mission; one per program
  eng::Ref<eng::GameObject> pausePanal;
  eng::Ref<eng::GameObject> completePanal;
  eng::Ref<eng::GameObject> failPanal;
  eng::Ref<eng::GameObject> loading;
  eng::Ref<eng::GameObject> gamePlayBtn;                    // not used here
  eng::Ref<eng::GameObject> objPanal;                       // the briefing
  eng::Ref<eng::TrailingCamera> smoothFollowCam;            // the play camera
  bool NosDisabled = false;
  bool NosPressed = false;
  eng::Ref<eng::GameObject> playerCarObj;
  int32_t playerCarIndex = 0;                               // saved VS
  float gameTime = 0.f;                                     // time left on the clock
  eng::Ref<eng::ui::Text> gameTimeText;
  bool gameOver = false;                                    // not used (the latch is gameover)
  float NosValue = 0.f;
  eng::Ref<eng::ui::Button> nosButton;                      // not used here
  eng::SceneArray<eng::Ref<eng::GameObject>> AiCars;        // slot j: the opponent started at AiStartingRef[j]
  bool gameover = false;                                    // outcome latch
  eng::Ref<eng::GameObject> cameraIntro;
  eng::SceneArray<std::string> missionObjectives;
  eng::Ref<eng::ui::Text> objectTxt;
  eng::SceneArray<int32_t> missionTotalEnemies;             // kill target per mission
  int32_t numberofcars = 0;                                 // opponents of the line-up
  bool gameStarted = false;                                 // the clock runs only while set
  bool nosEmpty = false;
  eng::Ref<MapCanvasController> MiniMap;
  eng::Ref<eng::PositionFollow> MapCamera;
  // Line-ups of the missions after the fixed table, from the content: entry i
  // is mission kLastMission + 1 + i.
  eng::SceneArray<Lineup> laterLineups;
  // Per mission, the rivals' levels per slot (0: the line-up's or the template's own).
  eng::SceneArray<std::array<int, kMaxOpponents>> missionLevels;

  // ---- engine hooks
  void start() override;  // set-up
  void update() override;
  void fixedUpdate() override;  // nitro trace

  // ---- on-screen controls
  void OnClickPause();
  void OnClickResume();
  void OnClickRestart();
  void OnClickMainMenu();
  void OnClickNext();
  void SetActiveFalse(eng::GameObject* obj);  // closes the briefing, starts the clock
  void OnNosDown();
  void OnNosUp();
  // The nitro button's own source of the boost axis.
  eng::InputSource nitroSource() const;
  void DestroyCar(eng::GameObject* obj);  // does nothing

  // ---- outcome
  // The one reading of how the mission ended, decided with the `gameover`
  // latch: won by the kill target, lost by the health bar; both false while open.
  bool won() const { return outcome_ == Outcome::Won; }
  bool lost() const { return outcome_ == Outcome::Lost; }
  void onMissionComplete();
  void OnMissionFailed();
  void showCompletePanal();  // 5 s after a win, by name

  // The camera tour that introduces the line-up and hands control over.
  eng::Routine ShowIntro();
  // A tap or a key during the tour: straight to the hand-over and the briefing.
  // Does nothing once the tour has handed over (or before it started).
  void SkipIntro();
  bool introRunning() const { return introRunning_; }
  // Shown while the tour runs, hidden by the hand-over: the full-screen area
  // whose tap skips the tour (optional).
  eng::Ref<eng::GameObject> introSkip;

  // The row of the per-mission tables and line-up this mission is played with:
  // CurrentMission, or the nearest mission that has a line-up when the saved
  // one has none (see docs/content-data.md).
  int32_t tableMission() const { return tableMission_; }
  // The line-up of a mission: the fixed table, then laterLineups; none past those.
  const Lineup* lineupOf(int32_t mission) const;

  void publish(eng::Publisher& p) override;

 private:
  enum class Outcome { Open, Won, Lost };
  Outcome outcome_ = Outcome::Open;
  void lineUp();
  void handOver();
  int32_t tableMission_ = 0;
  bool introRunning_ = false;
  eng::RoutineHandle intro_;
};

}  // namespace gameplay
