#pragma once
// How the Java bridge starts its one game (hp::startGame): made by nativeInit,
// launched when the first surface is created.
#include <string>

namespace eng {
class AudioEngine;
}

namespace hp::jni {

// What nativeInit does: starts the game (not launched: the first surface
// does that) in these folders, assets to read and the saves' folder ("" or
// one that cannot be made: the game saves nothing); the host's callbacks held
// until now land in its settings. Never called: the first surface starts it
// in the engine's default folders. A second call is ignored.
void startGame(std::string assetDir, std::string dataDir);
// What the game plays through (not owned, outliving the game); none: silence.
// Before nativeInit; later calls are ignored.
void setAudioEngine(eng::AudioEngine* audio);
// Ends the running game (scenes, textures, saves flushed), so that the next
// surface starts a fresh one. An app never does (the game lives as long as
// its process); tests that start several games in one process do.
void endGame();

}  // namespace hp::jni
