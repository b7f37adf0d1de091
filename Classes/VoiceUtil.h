#pragma once
// The audio engine behind the sound switch: starting and resuming obey it,
// stopping and pausing always act, and effects are silent after a skip.
#include <string>

class VoiceUtil {
public:
    static unsigned playEffect(const std::string& name, bool loop = false);
    static void stopEffect(int id);
    static void stopAllEffect();
    static void pauseAllEffect();
    static void resumeAllEffect();
    static void playBackgroundMusic(const std::string& name, bool loop = true);
    static void stopBackgroundMusic(bool release = true);
    static void pauseBackgroundMusic();
    static void resumeBackgroundMusic();
    static void setBackgroundMusicVolume(float volume);
};
