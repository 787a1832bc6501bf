/*
 * Follows the audio engine's bookkeeping: the state of the one music channel, the states of
 * numbered effects, and a log of the calls made. The engine is a single shared object, so each
 * test starts by ending what an earlier one left and emptying the log. Tests then play, pause,
 * resume and stop, and read the states back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/AudioEngine.h"

using engine::AudioEngine;
using State = engine::AudioEngine::State;

namespace {

class AudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        audio_ = AudioEngine::getInstance();
        // end() writes itself to the log, so the log is cleared after it; the other way round, the
        // exact comparison below would find an extra "end" first.
        audio_->end();
        audio_->clearCallLog();
    }
    void TearDown() override { audio_->end(); }
    AudioEngine* audio_ = nullptr;
};

TEST_F(AudioEngineTest, BackgroundMusicMovesBetweenPlayingPausedAndStopped) {
    EXPECT_EQ(audio_->getBackgroundMusicState(), State::STOPPED);
    audio_->resumeBackgroundMusic(); // nothing to resume
    EXPECT_FALSE(audio_->isBackgroundMusicPlaying());

    audio_->playBackgroundMusic("Sound/beep.mp3", true);
    EXPECT_TRUE(audio_->isBackgroundMusicPlaying());
    EXPECT_EQ(audio_->getBackgroundMusicPath(), "Sound/beep.mp3");
    EXPECT_TRUE(audio_->isBackgroundMusicLooping());
    audio_->pauseBackgroundMusic();
    EXPECT_EQ(audio_->getBackgroundMusicState(), State::PAUSED);
    EXPECT_FALSE(audio_->isBackgroundMusicPlaying());
    audio_->resumeBackgroundMusic();
    EXPECT_TRUE(audio_->isBackgroundMusicPlaying());
    audio_->stopBackgroundMusic();
    EXPECT_EQ(audio_->getBackgroundMusicState(), State::STOPPED);
    // A pause must not turn STOPPED into PAUSED, because a later resume would then bring the music
    // back.
    audio_->pauseBackgroundMusic(); // a stopped channel stays stopped
    EXPECT_EQ(audio_->getBackgroundMusicState(), State::STOPPED);

    // The log holds calls, not changes of state: the first resume and the last pause had no effect
    // and are listed too, while the getters leave no entry.
    EXPECT_EQ(audio_->getCallLog(),
              (std::vector<std::string>{"resumeBackgroundMusic", "playBackgroundMusic Sound/beep.mp3 loop=1",
                                        "pauseBackgroundMusic", "resumeBackgroundMusic", "stopBackgroundMusic",
                                        "pauseBackgroundMusic"}));
}

TEST_F(AudioEngineTest, EffectsKeepTheirOwnStatesAndParameters) {
    unsigned a = audio_->playEffect("pi.wav", false, 1.0f, 1.0f, 1.0f);
    unsigned b = audio_->playEffect("loop.wav", true);
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    EXPECT_EQ(audio_->getEffects().at(a).pan, 1.0f);

    audio_->pauseEffect(a);
    EXPECT_EQ(audio_->getEffectState(a), State::PAUSED);
    EXPECT_EQ(audio_->getEffectState(b), State::PLAYING);
    // Effect a is already paused and b still plays; both end up paused.
    audio_->pauseAllEffects();
    EXPECT_EQ(audio_->getEffectState(b), State::PAUSED);
    audio_->resumeEffect(b);
    EXPECT_EQ(audio_->getEffectState(b), State::PLAYING);
    // Also resumes a, although it was paused on its own before the general pause.
    audio_->resumeAllEffects();
    EXPECT_EQ(audio_->getEffectState(a), State::PLAYING);
    audio_->stopEffect(a);
    EXPECT_EQ(audio_->getEffectState(a), State::STOPPED);
    audio_->resumeEffect(a); // a stopped effect does not come back
    EXPECT_EQ(audio_->getEffectState(a), State::STOPPED);
    audio_->stopAllEffects();
    EXPECT_TRUE(audio_->getEffects().empty());
    // An unknown id answers STOPPED as well, so this state alone does not tell whether an effect
    // ever existed.
    EXPECT_EQ(audio_->getEffectState(12345), State::STOPPED);
}

TEST_F(AudioEngineTest, EndStopsEverythingAndManyShortEffectsStayBounded) {
    // Started before the hundred short effects, so it is the oldest and would be the first to go
    // if age alone decided.
    unsigned loop = audio_->playEffect("loop.wav", true);
    for (int i = 0; i < 100; ++i) audio_->playEffect("pi.wav");
    EXPECT_LE(audio_->getEffects().size(), AudioEngine::MAX_EFFECTS);
    EXPECT_EQ(audio_->getEffectState(loop), State::PLAYING); // looping effects are never dropped

    audio_->playBackgroundMusic("Sound/beep.mp3", true);
    // One call ends both music and effects, and it is the last entry in the log.
    audio_->end();
    EXPECT_EQ(audio_->getBackgroundMusicState(), State::STOPPED);
    EXPECT_TRUE(audio_->getEffects().empty());
    EXPECT_EQ(audio_->getCallLog().back(), "end");
}

} // namespace
