#pragma once
// Scene 1: one mission, built in code from the arena tables (content/arena_tables.h).
//
// Object names QA scripts rely on: every object a GamePlayController field holds
// carries that field's name ("pausePanal", "completePanal", "failPanal",
// "objPanal", "loading", "cameraIntro", "smoothFollowCam", "MapCamera",
// "gameTimeText", "objectTxt", "fillImage", "nosButton", "gamePlayBtn",
// "MiniMap", "PlayerStartingRef", "PlayerCameraRef", "AiStartingRef0".."5",
// "carsAiCameraRef0".."5"), the health bar is "Player Health", the controller's
// object is "GamePlayController". Trucks: the player's is "PlayerTruck" (tag
// "Player"), opponent template k builds "Enemy<k>" (tag "Enemy") and its wreck
// "Enemy<k> Wreck".
#include "content/arena_tables.h"
#include "engine/core/template.h"

namespace eng {
class Engine;
class GameObject;
}  // namespace eng

namespace content {

// Reads the tables and builds the scene. A bad table builds nothing: an error
// line names the file and the field, and the menu scene is loaded instead.
void buildArenaScene(eng::Engine& e);
void buildArenaSceneFrom(eng::Engine& e, const ArenaContent& content);

// The truck templates, also for tests that build smaller scenes.
eng::Template playerTruckTemplate(const PlayerTruckRow& row);
eng::Template opponentTruckTemplate(const OpponentTruckRow& row, int index);
eng::Template wreckTemplate(const OpponentTruckRow& row, int index);

// The static arena: floor, walls and obstacles.
eng::GameObject* buildArenaGround(eng::Engine& e, const ArenaTables& t);

}  // namespace content
