#include "gameplay/GamePlayController.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/prefs/pref_store.h"
#include "engine/tween/tween.h"
#include "engine/vehicle/truck_controller.h"
#include "gameplay/clock_text.h"
#include "gameplay/mission_lineups.h"
#include "hostbridge/AdsMgr.h"
#include "progress/progress.h"

namespace gameplay {

namespace {

// The vehicle controller on a truck's top object; a missing one is a
// MissingReference like any other absent scene piece.
eng::Ref<eng::TruckController> truckOf(const eng::Ref<eng::GameObject>& truck) {
  return eng::Ref<eng::TruckController>(truck->getComponent<eng::TruckController>());
}

// The arena may run without the bridge (loaded on its own); the advert step is
// then skipped and the handler goes on.
void requestInterstitial() {
  if (auto* ads = hostbridge::AdsMgr::ins.get()) ads->RequestNativeInterstitialAd();
}
void requestPatch() {
  if (auto* ads = hostbridge::AdsMgr::ins.get()) ads->RequestWaterFallPatchAd(ads->m_PatchAdParam1);
}
void closePatch() {
  if (auto* ads = hostbridge::AdsMgr::ins.get()) ads->ClosePatchAd(ads->m_PatchAdParam1);
}

void setTimeScale(float s) { eng::time().timeScale = s; }

}  // namespace

void GamePlayController::start() {
  loading->setActive(false);
  gameStarted = false;
  EnemyKilled = 0;
  gameover = false;
  outcome_ = Outcome::Open;
  NosValue = 0.0f;
  // The nitro button starts let go: with nothing else held the boost axis reads -1.
  eng::input::setAxis(nitroSource(), "Thruster", -1.0f, false);

  auto& prefs = engine().prefs();
  playerCarIndex = prefs.getInt(progress::VS);
  CurrentMission = prefs.getInt(progress::MS);
  // Saved values outside the tables must not strand the player: the truck falls
  // back to truck 0, a mission without a line-up is played with the nearest one
  // that has one, while CurrentMission keeps the saved number for pay, unlock and next.
  if (playerCarIndex < 0 || playerCarIndex >= carsObj.Length()) {
    eng::log::error("Saved truck " + std::to_string(playerCarIndex) + " (VS) is not one of the " +
                    std::to_string(carsObj.Length()) + " trucks; driving truck 0");
    playerCarIndex = 0;
  }
  tableMission_ = CurrentMission;
  if (!lineupOf(CurrentMission)) {
    tableMission_ = CurrentMission < kFirstMission ? kFirstMission : kLastMission + laterLineups.Length();
    eng::log::error("Saved mission " + std::to_string(CurrentMission) + " (MS) has no line-up; playing mission " +
                    std::to_string(tableMission_) + "'s");
  }

  gameTime = missionTime[tableMission_];
  NosDisabled = false;
  gameTimeText->text = formatClock(gameTime);
  objectTxt->text = missionObjectives[tableMission_];
  lineUp();
  MiniMap->playerTransform = playerCarObj;
  MapCamera->target = playerCarObj;
  cM = playerCarObj->getComponent<CollisionManager>();
  introRunning_ = true;
  intro_ = startRoutine(ShowIntro(), "ShowIntro");
}

const Lineup* GamePlayController::lineupOf(int32_t mission) const {
  if (const Lineup* l = lineupFor(mission)) return l;
  int32_t i = mission - kLastMission - 1;
  if (i >= 0 && i < laterLineups.Length()) return &laterLineups[i];
  return nullptr;
}

void GamePlayController::lineUp() {
  const Lineup* l = lineupOf(tableMission_);
  playerCarObj = engine().instantiate(carsObj[playerCarIndex], PlayerStartingRef->position(),
                                      PlayerStartingRef->rotation());
  for (int j = 0; j < l->count; ++j) {
    auto& start = AiStartingRef[j];
    AiCars[j] = engine().instantiate(carsAiObj[l->slots[j]], start->position(), start->rotation());
    // A rival at a level of the mission's own: set before its start multiplies it in.
    int level = l->levels[j];
    if (tableMission_ < missionLevels.Length() && missionLevels[tableMission_][size_t(j)] > 0)
      level = missionLevels[tableMission_][size_t(j)];
    if (level > 0)
      if (auto* ec = AiCars[j]->getComponent<EnemyCollision>()) ec->CarLvl = level;
  }
  numberofcars = l->count;
}

void GamePlayController::update() {
  if (missionTotalEnemies[tableMission_] == EnemyKilled && !gameover) {
    gameover = true;
    outcome_ = Outcome::Won;
    onMissionComplete();
  }
  // Reads the bar as the previous frame left it, so a loss shows one frame
  // after the health reached 0 or less.
  if (playerHealth->value() == 0.0f && !gameover) {
    gameover = true;
    outcome_ = Outcome::Lost;
    OnMissionFailed();
  }
  fillImage->setFillAmount(NosValue);
  if (cM) playerHealth->setValue(cM->Health);
  if (gameStarted && gameTime > 0.0f) {
    gameTimeText->text = formatClock(gameTime);
    gameTime -= eng::time().deltaTime;
  }
}

void GamePlayController::fixedUpdate() {
  if (NosPressed && NosValue < 1.0f) eng::log::info(eng::formatNumber(NosValue));
}

void GamePlayController::onMissionComplete() {
  auto& prefs = engine().prefs();
  progress::addCoins(prefs, kWinCoins);
  progress::unlockAfterCompleting(prefs, CurrentMission);
  truckOf(playerCarObj)->control = false;
  invoke("showCompletePanal", 5.0f);
}

void GamePlayController::showCompletePanal() {
  requestPatch();
  requestInterstitial();
  gameStarted = false;
  completePanal->setActive(true);
}

void GamePlayController::OnMissionFailed() {
  requestPatch();
  requestInterstitial();
  gameStarted = false;
  truckOf(playerCarObj)->control = false;
  failPanal->setActive(true);
}

void GamePlayController::OnClickPause() {
  requestInterstitial();
  requestPatch();
  pausePanal->setActive(true);
  setTimeScale(0.f);
}

void GamePlayController::OnClickResume() {
  requestInterstitial();
  closePatch();
  pausePanal->setActive(false);
  setTimeScale(1.f);
}

void GamePlayController::OnClickRestart() {
  closePatch();
  requestInterstitial();
  loading->setActive(true);
  setTimeScale(1.f);
  engine().loadScene(kArenaScene);
}

void GamePlayController::OnClickMainMenu() {
  closePatch();
  requestInterstitial();
  loading->setActive(true);
  setTimeScale(1.f);
  engine().prefs().setInt(progress::Next, 0);
  engine().loadScene(kMenuScene);
}

void GamePlayController::OnClickNext() {
  requestInterstitial();
  closePatch();
  loading->setActive(true);
  CurrentMission = progress::nextMission(CurrentMission);
  engine().prefs().setInt(progress::MS, CurrentMission);
  engine().prefs().setInt(progress::Next, 1);
  engine().loadScene(kMenuScene);
}

void GamePlayController::SetActiveFalse(eng::GameObject* obj) {
  eng::Ref<eng::GameObject>(obj)->setActive(false);
  setTimeScale(1.f);
  gameStarted = true;
}

// The nitro button is the boost control: it drives the axis the player's truck
// reads, as a source of its own, so a boost key held meanwhile keeps boosting.
eng::InputSource GamePlayController::nitroSource() const { return eng::InputSource::control(object().id()); }
void GamePlayController::OnNosDown() {
  NosPressed = true;
  eng::input::setAxis(nitroSource(), "Thruster", 1.0f, true);
}
void GamePlayController::OnNosUp() {
  NosPressed = false;
  eng::input::setAxis(nitroSource(), "Thruster", -1.0f, false);
}
void GamePlayController::DestroyCar(eng::GameObject*) {}

eng::Routine GamePlayController::ShowIntro() {
  int i = 0;
  while (i < numberofcars) {
    auto& view = carsAiCameraRef[i];
    eng::tween::move(cameraIntro, view->position(), 3.0f);
    eng::tween::rotate(cameraIntro, view->eulerAngles(), 3.0f);
    co_await eng::seconds(3.0);
    eng::input::setAxis("ThrusterAI", 1.0f);
    co_await eng::seconds(2.0);
    eng::input::setAxis("ThrusterAI", -1.0f);
    ++i;
  }
  eng::tween::move(cameraIntro, PlayerCameraRef->position(), 3.0f);
  eng::tween::rotate(cameraIntro, PlayerCameraRef->eulerAngles(), 3.0f);
  co_await eng::seconds(5.0);
  handOver();
}

void GamePlayController::handOver() {
  introRunning_ = false;
  if (introSkip) introSkip->setActive(false);
  cameraIntro->setActive(false);
  smoothFollowCam->gameObject()->setActive(true);
  smoothFollowCam->target = playerCarObj;
  for (int j = 0; j < numberofcars; ++j) {
    // An opponent already wrecked has no controller left to switch on.
    if (AiCars[j]) truckOf(AiCars[j])->control = true;
  }
  truckOf(playerCarObj)->control = true;
  objPanal->setActive(true);
  setTimeScale(0.f);
}

// The timed tour ends with the rivals' thruster axis released and the camera
// still; a skip leaves the same state behind before the same hand-over.
void GamePlayController::SkipIntro() {
  if (!introRunning_) return;
  stopRoutine(intro_);
  eng::tween::cancelAll(cameraIntro.get());
  if (numberofcars > 0) eng::input::setAxis("ThrusterAI", -1.0f);
  eng::log::info("Intro skipped");
  handOver();
}

void GamePlayController::publish(eng::Publisher& p) {
  p.field("playerHealth", playerHealth);
  p.field("carsObj", carsObj);
  p.field("carsAiObj", carsAiObj);
  p.field("carsAiCameraRef", carsAiCameraRef);
  p.field("DestroyPrefabs", DestroyPrefabs);
  p.field("PlayerStartingRef", PlayerStartingRef);
  p.field("PlayerCameraRef", PlayerCameraRef);
  p.field("AiStartingRef", AiStartingRef);
  p.field("cM", cM);
  p.field("CurrentMission", CurrentMission);
  p.field("missionTime", missionTime);
  p.field("fillImage", fillImage);
  p.field("EnemyKilled", EnemyKilled);
  p.field("pausePanal", pausePanal);
  p.field("completePanal", completePanal);
  p.field("failPanal", failPanal);
  p.field("loading", loading);
  p.field("gamePlayBtn", gamePlayBtn);
  p.field("objPanal", objPanal);
  p.field("smoothFollowCam", smoothFollowCam);
  p.field("NosDisabled", NosDisabled);
  p.field("NosPressed", NosPressed);
  p.field("playerCarObj", playerCarObj);
  p.field("playerCarIndex", playerCarIndex);
  p.field("gameTime", gameTime);
  p.field("gameTimeText", gameTimeText);
  p.field("gameOver", gameOver);
  p.field("NosValue", NosValue);
  p.field("nosButton", nosButton);
  p.field("AiCars", AiCars);
  p.field("gameover", gameover);
  p.field("cameraIntro", cameraIntro);
  p.field("missionObjectives", missionObjectives);
  p.field("objectTxt", objectTxt);
  p.field("missionTotalEnemies", missionTotalEnemies);
  p.field("numberofcars", numberofcars);
  p.field("gameStarted", gameStarted);
  p.field("nosEmpty", nosEmpty);
  p.field("MiniMap", MiniMap);
  p.field("MapCamera", MapCamera);
  p.field("tableMission", tableMission_);
  p.field("introSkip", introSkip);
  p.field("introRunning", introRunning_);

  p.handler("OnClickPause", this, &GamePlayController::OnClickPause);
  p.handler("OnClickResume", this, &GamePlayController::OnClickResume);
  p.handler("OnClickRestart", this, &GamePlayController::OnClickRestart);
  p.handler("OnClickMainMenu", this, &GamePlayController::OnClickMainMenu);
  p.handler("OnClickNext", this, &GamePlayController::OnClickNext);
  p.handler("SetActiveFalse", this, &GamePlayController::SetActiveFalse);
  p.handler("OnNosDown", this, &GamePlayController::OnNosDown);
  p.handler("OnNosUp", this, &GamePlayController::OnNosUp);
  p.handler("DestroyCar", this, &GamePlayController::DestroyCar);
  p.handler("onMissionComplete", this, &GamePlayController::onMissionComplete);
  p.handler("OnMissionFailed", this, &GamePlayController::OnMissionFailed);
  p.handler("showCompletePanal", this, &GamePlayController::showCompletePanal);
  p.handler("SkipIntro", this, &GamePlayController::SkipIntro);
}

}  // namespace gameplay
