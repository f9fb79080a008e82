/*
 * Polls the active scene's name on each update, so a scene change needs no notification to switch
 * the mood.
 */
#include "audio/SceneMusic.h"

#include "engine/core/World.h"

Soundtrack::Mood SceneMusic::moodFor(const std::string& sceneName) {
  return sceneName == "Loading" || sceneName == "MainMenu" ? Soundtrack::Mood::Menu : Soundtrack::Mood::Level;
}

void SceneMusic::onUpdate() {
  if (soundtrack) soundtrack->setMood(moodFor(world().activeSceneName()));
}
