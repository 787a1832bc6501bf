#include "engine/TransitionScene.h"

#include <algorithm>

#include "engine/Director.h"

namespace engine {

TransitionScene* TransitionScene::create(float duration, Scene* scene) {
    return createTransition<TransitionScene>(duration, scene);
}

TransitionScene::~TransitionScene() {
    safeRelease(inScene_);
    safeRelease(outScene_);
}

bool TransitionScene::init() { return Scene::init(); }

bool TransitionScene::initWithDuration(float duration, Scene* scene) {
    if (!scene || scene == this || !Scene::init()) return false;
    duration_ = std::max(0.0f, duration);
    assignRetained(inScene_, scene);
    return true;
}

void TransitionScene::setOutScene(Scene* scene) {
    if (scene == inScene_) scene = nullptr;
    assignRetained(outScene_, scene);
}

Size TransitionScene::screenSize() const { return Director::getInstance()->getWinSize(); }

void TransitionScene::saveLook(Scene* scene, int slot) {
    if (!scene) return;
    Look& l = looks_[slot];
    l.position = scene->getPosition();
    l.scaleX = scene->getScaleX();
    l.scaleY = scene->getScaleY();
    l.rotation = scene->getRotation();
    l.visible = scene->isVisible();
}

void TransitionScene::restoreLook(Scene* scene, int slot) {
    if (!scene) return;
    const Look& l = looks_[slot];
    scene->setPosition(l.position);
    scene->setScale(l.scaleX, l.scaleY);
    scene->setRotation(l.rotation);
    scene->setVisible(l.visible);
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    saveLook(inScene_, 0);
    saveLook(outScene_, 1);
    if (!inScene_->isRunning()) inScene_->onEnter();
    startEffect();
    applyProgress(0);
    scheduleUpdate();
}

void TransitionScene::update(float dt) {
    if (finished_) return;
    elapsed_ += dt;
    progress_ = duration_ > 0 ? std::min(1.0f, elapsed_ / duration_) : 1.0f;
    applyProgress(progress_);
    if (progress_ >= 1.0f) finish();
}

void TransitionScene::finish() {
    if (finished_) return;
    finished_ = true;
    progress_ = 1;
    unscheduleUpdate();
    restoreLook(inScene_, 0);
    restoreLook(outScene_, 1);
    retain(); // the director drops its reference to us below
    Director::getInstance()->transitionFinished(this, inScene_);
    safeRelease(outScene_);
    outScene_ = nullptr;
    release();
}

void TransitionScene::startEffect() {}

void TransitionScene::applyProgress(float) {}

void TransitionScene::visit(RenderContext& ctx, const AffineTransform& parentTransform) {
    Scene* back = isIncomingSceneInFront() ? outScene_ : inScene_;
    Scene* front = isIncomingSceneInFront() ? inScene_ : outScene_;
    if (back) back->visit(ctx, parentTransform);
    if (front) front->visit(ctx, parentTransform);
    Scene::visit(ctx, parentTransform);
}

void TransitionScene::appendNodesInDrawOrder(std::vector<Node*>& out) {
    Scene* back = isIncomingSceneInFront() ? outScene_ : inScene_;
    Scene* front = isIncomingSceneInFront() ? inScene_ : outScene_;
    if (back) back->appendNodesInDrawOrder(out);
    if (front) front->appendNodesInDrawOrder(out);
    Scene::appendNodesInDrawOrder(out);
}

} // namespace engine
