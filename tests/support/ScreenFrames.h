#pragma once
// The screens the picture tests of texts run on, the phone (1080 x 1920 at
// 420 dpi) and the tablet (2048 x 1536 at 320 dpi) each either way up, and
// the parameter of a test over them and both interface languages.
//
//   class MyTest : public ..., public ::testing::WithParamInterface<testsupport::FrameAndLanguage> {};
//   const testsupport::ScreenFrame& f = testsupport::frameOf(GetParam());
//   testsupport::useLanguageOf(GetParam());
//   INSTANTIATE_TEST_SUITE_P(Frames, MyTest, testsupport::framesAndLanguages(), testsupport::frameAndLanguageName);

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <tuple>

#include "engine/Application.h"

namespace testsupport {

struct ScreenFrame {
    const char* name;
    float width, height;
    int dpi;
};
inline constexpr ScreenFrame SCREEN_FRAMES[] = {{"phone", 1080, 1920, 420},
                                                {"phone-turned", 1920, 1080, 420},
                                                {"tablet", 2048, 1536, 320},
                                                {"tablet-upright", 1536, 2048, 320}};

// A frame's index and whether the interface is Japanese.
using FrameAndLanguage = std::tuple<std::size_t, bool>;

inline const ScreenFrame& frameOf(const FrameAndLanguage& p) { return SCREEN_FRAMES[std::get<0>(p)]; }
inline bool isJapanese(const FrameAndLanguage& p) { return std::get<1>(p); }
inline void useLanguageOf(const FrameAndLanguage& p) {
    engine::Application::setCurrentLanguage(isJapanese(p) ? engine::LanguageType::JAPANESE
                                                          : engine::LanguageType::ENGLISH);
}
// "phone-turned-ja", for the names of pictures.
inline std::string caseName(const FrameAndLanguage& p) {
    return std::string(frameOf(p).name) + (isJapanese(p) ? "-ja" : "-en");
}

inline auto framesAndLanguages() {
    return ::testing::Combine(::testing::Range<std::size_t>(0, std::size(SCREEN_FRAMES)), ::testing::Bool());
}
// "phone_turned_ja", for the names of tests.
inline std::string frameAndLanguageName(const ::testing::TestParamInfo<FrameAndLanguage>& info) {
    std::string name = caseName(info.param);
    for (char& c : name)
        if (c == '-') c = '_';
    return name;
}

} // namespace testsupport
