/*
 * Models music and effect playback as plain state: a call changes the state and appends a line to
 * the log. Methods called on the instance hold mutex_ from start to end, so log lines stand in the
 * order in which the changes took effect, and getters return copies. playEffect hands out the ids
 * by which the other effect calls find their entry in effects_.
 */
#include "engine/AudioEngine.h"

namespace engine {

AudioEngine* AudioEngine::getInstance() {
    // Never deleted, so code that runs during static destruction can still call it.
    static AudioEngine* instance = new AudioEngine(); // lives for the whole process
    return instance;
}

// Call with mutex_ held; it takes no lock itself, since locking a std::mutex twice from one thread
// is undefined.
void AudioEngine::record(std::string line) {
    callLog_.push_back(std::move(line));
    if (callLog_.size() > MAX_LOG_LINES)
        callLog_.erase(callLog_.begin(), callLog_.begin() + (callLog_.size() - MAX_LOG_LINES));
}

void AudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Takes over the channel whatever its state, so paused music is replaced rather than resumed.
    musicPath_ = path;
    musicLoop_ = loop;
    musicState_ = State::PLAYING;
    record("playBackgroundMusic " + path + " loop=" + (loop ? "1" : "0"));
}

void AudioEngine::pauseBackgroundMusic() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (musicState_ == State::PLAYING) musicState_ = State::PAUSED;
    record("pauseBackgroundMusic");
}

void AudioEngine::resumeBackgroundMusic() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only paused music resumes; stopped music stays stopped. The call is logged either way.
    if (musicState_ == State::PAUSED) musicState_ = State::PLAYING;
    record("resumeBackgroundMusic");
}

void AudioEngine::stopBackgroundMusic() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Path and loop flag are kept, so the getters still describe the last music; end() clears
    // them.
    musicState_ = State::STOPPED;
    record("stopBackgroundMusic");
}

bool AudioEngine::isBackgroundMusicPlaying() {
    std::lock_guard<std::mutex> lock(mutex_);
    return musicState_ == State::PLAYING;
}

AudioEngine::State AudioEngine::getBackgroundMusicState() {
    std::lock_guard<std::mutex> lock(mutex_);
    return musicState_;
}

std::string AudioEngine::getBackgroundMusicPath() {
    std::lock_guard<std::mutex> lock(mutex_);
    return musicPath_;
}

bool AudioEngine::isBackgroundMusicLooping() {
    std::lock_guard<std::mutex> lock(mutex_);
    return musicLoop_;
}

unsigned AudioEngine::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Makes room before inserting: at 32 kept effects one goes and the new one brings the count
    // back to 32. The map is ordered by id, so the first non-looping entry has the lowest id. If
    // all of them loop, none is dropped and the map grows past the limit.
    if (effects_.size() >= MAX_EFFECTS) {
        for (auto it = effects_.begin(); it != effects_.end(); ++it) {
            if (!it->second.loop) {
                effects_.erase(it);
                // The erase has invalidated the iterator, so the loop must not go on.
                break;
            }
        }
    }
    unsigned id = nextEffectId_++;
    // Skips 0 when the counter wraps, as 0 is never a valid id.
    if (nextEffectId_ == 0) nextEffectId_ = 1;
    effects_[id] = Effect{path, loop, pitch, pan, gain, State::PLAYING};
    record("playEffect " + path + " loop=" + (loop ? "1" : "0") + " id=" + std::to_string(id));
    return id;
}

void AudioEngine::pauseEffect(unsigned id) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = effects_.find(id);
    if (it != effects_.end() && it->second.state == State::PLAYING) it->second.state = State::PAUSED;
    record("pauseEffect " + std::to_string(id));
}

void AudioEngine::resumeEffect(unsigned id) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = effects_.find(id);
    if (it != effects_.end() && it->second.state == State::PAUSED) it->second.state = State::PLAYING;
    record("resumeEffect " + std::to_string(id));
}

void AudioEngine::stopEffect(unsigned id) {
    // An unknown id erases nothing, so stopping an effect twice is harmless.
    std::lock_guard<std::mutex> lock(mutex_);
    effects_.erase(id);
    record("stopEffect " + std::to_string(id));
}

void AudioEngine::pauseAllEffects() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& [id, e] : effects_)
        if (e.state == State::PLAYING) e.state = State::PAUSED;
    record("pauseAllEffects");
}

void AudioEngine::resumeAllEffects() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Also resumes effects that were paused one by one with pauseEffect.
    for (auto& [id, e] : effects_)
        if (e.state == State::PAUSED) e.state = State::PLAYING;
    record("resumeAllEffects");
}

void AudioEngine::stopAllEffects() {
    std::lock_guard<std::mutex> lock(mutex_);
    effects_.clear();
    record("stopAllEffects");
}

AudioEngine::State AudioEngine::getEffectState(unsigned id) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = effects_.find(id);
    // An id never handed out reads the same as one that was stopped.
    return it == effects_.end() ? State::STOPPED : it->second.state;
}

std::map<unsigned, AudioEngine::Effect> AudioEngine::getEffects() {
    std::lock_guard<std::mutex> lock(mutex_);
    return effects_;
}

void AudioEngine::end() {
    std::lock_guard<std::mutex> lock(mutex_);
    musicState_ = State::STOPPED;
    musicPath_.clear();
    musicLoop_ = false;
    // The id counter and the call log carry on, so an id held from before does not match an effect
    // started after end().
    effects_.clear();
    record("end");
}

std::vector<std::string> AudioEngine::getCallLog() {
    std::lock_guard<std::mutex> lock(mutex_);
    return callLog_;
}

void AudioEngine::clearCallLog() {
    std::lock_guard<std::mutex> lock(mutex_);
    callLog_.clear();
}

} // namespace engine
