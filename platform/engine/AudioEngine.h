#pragma once
// Audio engine stand-in: plays nothing, keeps the state a real one would have.
//
// One background-music channel (stopped, playing or paused, with its path and
// loop flag) and any number of effects, each with an id (from 1 up, never 0),
// its path, loop flag, pitch, pan, gain and state. A stopped effect is
// forgotten (its state then reads STOPPED). Real short effects end on their own;
// here a non-looping effect stays "playing" until stopped, and when more than
// MAX_EFFECTS are kept the oldest non-looping one is forgotten.
//
// Every call is recorded in a call log (the last MAX_LOG_LINES lines), e.g.
//   "playBackgroundMusic Sound/beep.mp3 loop=1", "pauseBackgroundMusic",
//   "playEffect pi.wav loop=0 id=1", "stopEffect 1", "end"
// end() stops everything. Thread-safe.

#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class AudioEngine {
public:
    enum class State { STOPPED, PLAYING, PAUSED };
    struct Effect {
        std::string path;
        bool loop = false;
        float pitch = 1.0f;
        float pan = 0.0f;
        float gain = 1.0f;
        State state = State::STOPPED;
    };
    static constexpr std::size_t MAX_EFFECTS = 32;
    static constexpr std::size_t MAX_LOG_LINES = 1000;

    static AudioEngine* getInstance();

    // Background music.
    void playBackgroundMusic(const std::string& path, bool loop = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void stopBackgroundMusic();
    bool isBackgroundMusicPlaying();
    State getBackgroundMusicState();
    std::string getBackgroundMusicPath();
    bool isBackgroundMusicLooping();

    // Effects.
    unsigned playEffect(const std::string& path, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                        float gain = 1.0f);
    void pauseEffect(unsigned id);
    void resumeEffect(unsigned id);
    void stopEffect(unsigned id);
    void pauseAllEffects();
    void resumeAllEffects();
    void stopAllEffects();
    State getEffectState(unsigned id);
    // The effects kept, by id.
    std::map<unsigned, Effect> getEffects();

    // Stops the music and every effect.
    void end();

    std::vector<std::string> getCallLog();
    void clearCallLog();

private:
    AudioEngine() = default;
    void record(std::string line);

    std::mutex mutex_;
    State musicState_ = State::STOPPED;
    std::string musicPath_;
    bool musicLoop_ = false;
    unsigned nextEffectId_ = 1;
    std::map<unsigned, Effect> effects_;
    std::vector<std::string> callLog_;
};

} // namespace engine
