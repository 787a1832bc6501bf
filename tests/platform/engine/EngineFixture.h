#pragma once
// A clean director for each test: a 480 x 800 view (design size = frame size
// unless a test sets one) and a running scene. Everything is reset afterwards.

#include <gtest/gtest.h>

#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Scene.h"

namespace enginetest {

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        director()->reset();
        view = engine::GLView::create("test");
        director()->setOpenGLView(view);
        scene = engine::Scene::create();
        director()->runWithScene(scene);
    }
    void TearDown() override { director()->reset(); }

    static engine::Director* director() { return engine::Director::getInstance(); }
    // Runs n frames of dt seconds each.
    static void frames(int n, float dt) {
        for (int i = 0; i < n; ++i) director()->mainLoop(dt);
    }

    engine::GLView* view = nullptr;
    engine::Scene* scene = nullptr;
};

} // namespace enginetest
