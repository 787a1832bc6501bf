/*
 * Implements the scene tree: a node keeps its children sorted by local z-order, and life-cycle
 * calls, drawing and transforms pass along the links between parent and child. Adding a child to a
 * running node enters it at once, and detaching a running child exits it first. visit() paints the
 * tree, while appendDrawSignature() walks it in the same order and records what would be painted.
 * Schedules, actions and listeners are kept by the Director's managers under the node's address,
 * so they are paused, resumed and dropped as the node enters, exits and is cleaned up or
 * destroyed.
 */
#include "engine/Node.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <unordered_set>

#include "engine/Action.h"
#include "engine/ActionManager.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/Touch.h"
#include "engine/render/DrawSignature.h"
#include "engine/render/KeptSubtree.h"
#include "engine/render/RenderContext.h"

namespace engine {

namespace {
// Taken on each insert, including the one inside reorderChild(), so a moved node counts as the
// newest arrival.
unsigned long nextOrderOfArrival = 1;
// Rises when a change may alter the order of listeners; a caller can compare getDrawOrderVersion()
// with a stored value to see whether its order is out of date.
unsigned long drawOrderVersion = 0;

// The classes whose draw() is Node's own, which paints nothing: Node itself
// and each class seen running it. Held by the address of the type's record:
// a class known under a second record (another library) only loses keeping
// until that one is seen, and never shows a stale picture.
std::unordered_set<const std::type_info*>& classesDrawingNothing() {
    // Node is listed from the start; its subclasses are added the first time they run
    // Node::draw().
    static std::unordered_set<const std::type_info*> classes{&typeid(Node)};
    return classes;
}

// Keeps the nodes alive while a life-cycle pass walks over them.
class RetainedCopy {
public:
    // Works on a copy of the pointers, so a callback may add or remove children without upsetting
    // the loop over nodes(). The destructor returns the references taken here.
    explicit RetainedCopy(const RefVector<Node>& v) : nodes_(v.items()) {
        for (Node* n : nodes_) n->retain();
    }
    ~RetainedCopy() {
        for (Node* n : nodes_) n->release();
    }
    // A copied object would release the nodes again without having retained them.
    RetainedCopy(const RetainedCopy&) = delete;
    RetainedCopy& operator=(const RetainedCopy&) = delete;
    const std::vector<Node*>& nodes() const { return nodes_; }

private:
    std::vector<Node*> nodes_;
};
} // namespace

Node* Node::create() { return createAutoreleased<Node>(); }

Node::Node() = default;

Node::~Node() {
    // A child retained elsewhere outlives this node, so its pointer to the parent is cleared
    // before it would dangle.
    for (Node* child : children_) child->parent_ = nullptr;
    Director* d = Director::getInstance();
    // Entries filed under this address must go with the node; the update callback, for one,
    // captures this.
    d->getScheduler()->unscheduleAllForTarget(this);
    d->getActionManager()->removeAllActionsFromTarget(this);
    d->getEventDispatcher()->removeEventListenersForTarget(this);
    safeRelease(userObject_);
}

bool Node::init() { return true; }

// --- Children -----------------------------------------------------------------

void Node::addChild(Node* child) { addChild(child, child ? child->localZOrder_ : 0); }

void Node::addChild(Node* child, int localZOrder) {
    // A child that already has a parent is left where it is, not moved: it must be removed from
    // there first.
    if (!child || child == this || child->parent_) return;
    insertChild(child, localZOrder);
    // The child is linked before it enters, so onEnter() can already reach its parent. Under a
    // parent that is not running it waits, and enters along with the parent.
    if (running_ && !child->running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    // Tested here as well as in the call below, so that a refused child does not have its tag
    // changed.
    if (!child || child == this || child->parent_) return;
    child->tag_ = tag;
    addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child || child == this || child->parent_) return;
    child->name_ = name;
    addChild(child, localZOrder);
}

void Node::insertChild(Node* child, int localZOrder) {
    noteOrderChange(child);
    child->localZOrder_ = localZOrder;
    child->orderOfArrival_ = nextOrderOfArrival++;
    child->parent_ = this;
    // Children stay sorted by z-order; a new one goes last among its equals.
    const auto& items = children_.items();
    // upper_bound finds the first child with a greater z-order: with -1, 0, 0, 2 in the list, a
    // new 0 goes in at index 3, after the other zeros.
    auto pos = std::upper_bound(items.begin(), items.end(), localZOrder,
                                [](int z, const Node* n) { return z < n->localZOrder_; });
    children_.insert(static_cast<std::size_t>(pos - items.begin()), child);
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (!child || child->parent_ != this) return;
    // This reference keeps the child alive between the erase and the insert. No exit or enter
    // runs, so its schedules and actions carry on through the move.
    child->retain();
    children_.eraseObject(child);
    insertChild(child, localZOrder);
    child->release();
}

void Node::setGlobalZOrder(float z) {
    if (z != globalZOrder_) {
        EventDispatcher* dispatcher = getEventDispatcher();
        // With no dispatcher to ask, the change counts as one that matters.
        if (!dispatcher || dispatcher->placeAnew(this, false)) ++drawOrderVersion;
    }
    globalZOrder_ = z;
}

unsigned long Node::getDrawOrderVersion() { return drawOrderVersion; }

void Node::noteOrderChange(const Node* child) {
    // Nodes without listeners in their subtree change no listener's place.
    EventDispatcher* dispatcher = getEventDispatcher();
    if (!dispatcher || dispatcher->placeAnew(child, true)) ++drawOrderVersion;
}

void Node::setLocalZOrder(int z) {
    // Setting the same value keeps the node's place among its equals, whereas calling
    // reorderChild() with it would move the node behind them.
    if (z == localZOrder_) return;
    if (parent_)
        parent_->reorderChild(this, z);
    else
        localZOrder_ = z;
}

void Node::detachChild(Node* child, bool cleanup) {
    // The reference lasts to the end because the child is still needed after it leaves the list.
    // Exit and cleanup run while parent_ is set, so their overrides can still reach the parent.
    child->retain();
    if (child->running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    child->parent_ = nullptr;
    children_.eraseObject(child);
    noteOrderChange(child);
    child->release();
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    detachChild(child, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* c = getChildByName(name)) removeChild(c, cleanup);
}

void Node::removeFromParent() { removeFromParentAndCleanup(true); }

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    RetainedCopy copy(children_);
    for (Node* child : copy.nodes()) {
        // A callback run for one child may have removed a sibling in the copy, so each is checked
        // to be still attached here.
        if (child->parent_ == this) detachChild(child, cleanup);
    }
}

Node* Node::getChildByTag(int tag) const {
    // If several children share a tag, the one with the lowest z-order is found, and among equals
    // the one inserted first.
    for (Node* c : children_)
        if (c->tag_ == tag) return c;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    // Unnamed children have an empty name, so searching for one would return an arbitrary child.
    if (name.empty()) return nullptr;
    for (Node* c : children_)
        if (c->name_ == name) return c;
    return nullptr;
}

Scene* Node::getScene() const {
    // The search begins with the node itself, so a scene returns itself. A tree that is not under
    // a scene gives null.
    for (const Node* n = this; n; n = n->parent_) {
        if (auto* s = dynamic_cast<const Scene*>(n)) return const_cast<Scene*>(s);
    }
    return nullptr;
}

// --- Transform ----------------------------------------------------------------

void Node::setPosition(const Vec2& position) {
    position_ = position;
    transformDirty_ = true;
}

void Node::setAnchorPoint(const Vec2& anchor) {
    anchorPoint_ = anchor;
    transformDirty_ = true;
}

Vec2 Node::getAnchorPointInPoints() const {
    // An anchor of (0.5, 0.5) on a 200 by 100 node gives (100, 50), before scale and rotation.
    return Vec2(anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height);
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    ignoreAnchorPointForPosition_ = ignore;
    transformDirty_ = true;
}

void Node::setContentSize(const Size& size) {
    const bool resized = size != contentSize_;
    contentSize_ = size;
    transformDirty_ = true;
    // The parent is told only of a real change, and after the new size is stored, so its
    // onChildResized() reads the current value.
    if (resized && parent_) parent_->onChildResized(this);
}

void Node::setScale(float scale) {
    const bool resized = scale != scaleX_ || scale != scaleY_;
    scaleX_ = scaleY_ = scale;
    transformDirty_ = true;
    if (resized && parent_) parent_->onChildResized(this);
}

void Node::setScale(float scaleX, float scaleY) {
    // Goes axis by axis, so when both change the parent hears of it twice, the first time with
    // only x updated.
    setScaleX(scaleX);
    setScaleY(scaleY);
}

void Node::setScaleX(float scaleX) {
    const bool resized = scaleX != scaleX_;
    scaleX_ = scaleX;
    transformDirty_ = true;
    if (resized && parent_) parent_->onChildResized(this);
}

void Node::setScaleY(float scaleY) {
    const bool resized = scaleY != scaleY_;
    scaleY_ = scaleY;
    transformDirty_ = true;
    if (resized && parent_) parent_->onChildResized(this);
}

void Node::onChildResized(Node*) {}

void Node::setRotation(float degrees) {
    rotation_ = degrees;
    transformDirty_ = true;
}

const AffineTransform& Node::getNodeToParentTransform() const {
    if (transformDirty_) {
        const float rad = rotation_ * 3.14159265358979323846f / 180.0f;
        float c = 1, s = 0;
        if (rotation_ != 0) {
            c = std::cos(rad);
            s = std::sin(rad);
        }
        // Clockwise rotation with y up: (x, y) -> (x c + y s, -x s + y c).
        AffineTransform t;
        t.a = c * scaleX_;
        t.b = -s * scaleX_;
        t.c = s * scaleY_;
        t.d = c * scaleY_;
        const Vec2 anchor = getAnchorPointInPoints();
        // The offset is where the anchor point must land in the parent. With position (10, 20),
        // anchor point (100, 50), scale 2 and no rotation, tx is 10 - 200 = -190 and ty is 20 -
        // 100 = -80, which takes (100, 50) to (10, 20). When the anchor is ignored the offset
        // becomes (110, 70), so at scale 1 the lower-left corner sits at the position.
        Vec2 offset = position_;
        if (ignoreAnchorPointForPosition_) offset += anchor;
        t.tx = offset.x - (t.a * anchor.x + t.c * anchor.y);
        t.ty = offset.y - (t.b * anchor.x + t.d * anchor.y);
        transform_ = t;
        transformDirty_ = false;
    }
    return transform_;
}

AffineTransform Node::getParentToNodeTransform() const { return getNodeToParentTransform().inverse(); }

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Composed afresh from the parents' current transforms rather than read from drawTransform_,
    // which dates from the last drawing or signature pass.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform().concat(t);
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const { return getWorldToNodeTransform().apply(worldPoint); }

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    // Measures from the anchor point instead of the lower-left corner: with a centred anchor, the
    // middle of the node becomes (0, 0).
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    return touch ? convertToNodeSpace(touch->getLocation()) : Vec2();
}

Vec2 Node::convertTouchToNodeSpaceAR(const Touch* touch) const {
    return touch ? convertToNodeSpaceAR(touch->getLocation()) : Vec2();
}

Rect Node::getBoundingBox() const {
    // The box is in the parent's coordinates and covers this node's content size only, not
    // children that reach beyond it.
    return getNodeToParentTransform().applyToRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

// --- Look -----------------------------------------------------------------------

void Node::setVisible(bool visible) { visible_ = visible; }

void Node::setOpacity(uint8_t opacity) { opacity_ = opacity; }

uint8_t Node::getDisplayedOpacity() const {
    unsigned value = opacity_;
    // The climb ends at the first parent that does not cascade. Half over half, 128 * 128 / 255,
    // gives 64; the division rounds down, and the product is formed in unsigned because it exceeds
    // a byte.
    if (parent_ && parent_->cascadeOpacity_) value = value * parent_->getDisplayedOpacity() / 255;
    return static_cast<uint8_t>(value);
}

void Node::setColor(const Color3B& color) { color_ = color; }

Color3B Node::getDisplayedColor() const {
    if (!parent_ || !parent_->cascadeColor_) return color_;
    const Color3B p = parent_->getDisplayedColor();
    // Each channel is scaled like the opacity, rounding down: 200 under 100 gives 78.
    return Color3B(static_cast<uint8_t>(color_.r * p.r / 255), static_cast<uint8_t>(color_.g * p.g / 255),
                   static_cast<uint8_t>(color_.b * p.b / 255));
}

// --- Life cycle -----------------------------------------------------------------

void Node::onEnter() {
    // Set before the children enter: a child added to this node by one of their callbacks then
    // enters at once in addChild(), and the running test below keeps a child from entering twice.
    running_ = true;
    resume();
    RetainedCopy copy(children_);
    for (Node* child : copy.nodes()) {
        if (child->parent_ == this && !child->running_) child->onEnter();
    }
}

void Node::onEnterTransitionDidFinish() {
    RetainedCopy copy(children_);
    for (Node* child : copy.nodes()) {
        if (child->parent_ == this) child->onEnterTransitionDidFinish();
    }
}

void Node::onExitTransitionDidStart() {
    RetainedCopy copy(children_);
    for (Node* child : copy.nodes()) {
        if (child->parent_ == this) child->onExitTransitionDidStart();
    }
}

void Node::onExit() {
    pause();
    // Cleared before the children exit, so a child added to this node meanwhile is not entered.
    running_ = false;
    RetainedCopy copy(children_);
    for (Node* child : copy.nodes()) {
        if (child->parent_ == this && child->running_) child->onExit();
    }
}

void Node::cleanup() {
    // Unlike pause(), this drops the entries for good, here and in the whole subtree; a node added
    // again later must set up its schedules, actions and listeners anew.
    stopAllActions();
    unscheduleAllCallbacks();
    getEventDispatcher()->removeEventListenersForTarget(this);
    RetainedCopy copy(children_);
    for (Node* child : copy.nodes()) child->cleanup();
}

void Node::pause() {
    // The three managers are paused and resumed together, so a node outside a running tree keeps
    // its entries but they stand still until onEnter().
    getScheduler()->pauseTarget(this);
    getActionManager()->pauseTarget(this);
    getEventDispatcher()->pauseEventListenersForTarget(this);
}

void Node::resume() {
    getScheduler()->resumeTarget(this);
    getActionManager()->resumeTarget(this);
    getEventDispatcher()->resumeEventListenersForTarget(this);
}

// --- Drawing hooks --------------------------------------------------------------

void Node::visit(RenderContext& ctx, const AffineTransform& parentTransform) {
    if (!visible_) return;
    // When the kept subtree reports that it has dealt with the drawing, nothing below runs,
    // including draw() of the nodes underneath.
    if (keptSubtree_ && keptSubtree_->visit(*this, ctx, parentTransform)) return;
    drawTransform_ = parentTransform.concat(getNodeToParentTransform());
    // A local copy, so the children get the same transform even if drawTransform_ is set again
    // during the walk.
    const AffineTransform world = drawTransform_;
    Rect extent;
    auto drawSelf = [&] {
        // Only the node's own drawing is left out when it is outside the visible area. The
        // children are still visited, as they may lie beyond their parent's extent.
        if (!ctx.isDegenerate(world) && (!getDrawExtent(extent) || ctx.reachesVisibleArea(world, extent))) draw(ctx);
    };
    if (const std::vector<Node*>* some = visitedChildren()) {
        // The list must be in z-order like children_, since the first entry that is not negative
        // ends the part drawn beneath the node. skipsChild() is not asked on this path.
        std::size_t i = 0;
        for (; i < some->size() && (*some)[i]->localZOrder_ < 0; ++i) (*some)[i]->visit(ctx, world);
        drawSelf();
        for (; i < some->size(); ++i) (*some)[i]->visit(ctx, world);
        return;
    }
    std::size_t i = 0;
    const std::size_t n = children_.size();
    // Negative z-orders are drawn beneath the node, the rest over it: with children at -1, 0 and 3
    // the order is -1, the node, 0, 3.
    for (; i < n && children_[i]->localZOrder_ < 0; ++i)
        if (!skipsChild(children_[i], ctx, world)) children_[i]->visit(ctx, world);
    drawSelf();
    for (; i < children_.size(); ++i)
        if (!skipsChild(children_[i], ctx, world)) children_[i]->visit(ctx, world);
}

bool Node::skipsChild(const Node*, const RenderContext&, const AffineTransform&) const { return false; }

// Null means there is no shorter list, so visit() goes through children_.
const std::vector<Node*>* Node::visitedChildren() const { return nullptr; }

bool Node::narrowsTouchesOf(const Node*) const { return false; }

bool Node::childrenTakingTouches(std::vector<const Node*>&) const { return false; }

// Returns false as soon as one node cannot describe its drawing, which leaves the signature
// incomplete and not fit for comparison. A hidden node adds nothing and still succeeds.
bool Node::appendDrawSignature(DrawSignature& sig, RenderContext& ctx, const AffineTransform& parentTransform) {
    if (!visible_) return true;
    const std::size_t first = sig.size();
    drawTransform_ = parentTransform.concat(getNodeToParentTransform());
    const AffineTransform world = drawTransform_;
    auto describeSelf = [&] {
        Rect extent;
        const bool bounded = getDrawExtent(extent);
        // What visit() would not draw counts as described, with no entry.
        if (ctx.isDegenerate(world) || (bounded && !ctx.reachesVisibleArea(world, extent))) return true;
        const Rect pixels = bounded ? ctx.pixelBounds(world, extent) : Rect();
        sig.beginEntry(bounded ? &pixels : nullptr);
        // The class is part of the entry, so that nodes of different classes with equal data and
        // place can be told apart.
        sig.add(typeid(*this).hash_code());
        sig.add(world);
        sig.add(extent);
        const DrawState state = appendDrawState(sig);
        if (state == DrawState::UNDESCRIBED) return false;
        // Takes back the entry begun above, since type and transform mean nothing for a node that
        // paints nothing.
        if (state == DrawState::NOTHING) sig.dropEntry();
        return true;
    };
    if (const std::vector<Node*>* some = visitedChildren()) {
        std::size_t i = 0;
        for (; i < some->size() && (*some)[i]->localZOrder_ < 0; ++i)
            if (!(*some)[i]->appendDrawSignature(sig, ctx, world)) return false;
        if (!describeSelf()) return false;
        for (; i < some->size(); ++i)
            if (!(*some)[i]->appendDrawSignature(sig, ctx, world)) return false;
        return true;
    }
    std::size_t i = 0;
    const std::size_t n = children_.size();
    for (; i < n && children_[i]->localZOrder_ < 0; ++i)
        if (!skipsChild(children_[i], ctx, world) && !children_[i]->appendDrawSignature(sig, ctx, world)) return false;
    if (!describeSelf()) return false;
    for (; i < children_.size(); ++i)
        if (!skipsChild(children_[i], ctx, world) && !children_[i]->appendDrawSignature(sig, ctx, world)) return false;
    if (keptSubtree_) keptSubtree_->appendUnsettled(sig, first);
    return true;
}

Node::DrawState Node::appendDrawState(DrawSignature&) const {
    // A class with its own draw() must override this to be describable. One that inherits
    // Node::draw() is undescribed until its first draw has listed it.
    return classesDrawingNothing().count(&typeid(*this)) ? DrawState::NOTHING : DrawState::UNDESCRIBED;
}

void Node::setUsesKeptSubtree(bool keep) {
    if (!keep)
        keptSubtree_.reset();
    else if (!keptSubtree_)
        keptSubtree_ = std::make_unique<KeptSubtree>();
}

void Node::draw(RenderContext&) {
    // The listing goes by the object's actual class, so an override that paints must not call this
    // method, or its class would be listed as painting nothing.
    std::unordered_set<const std::type_info*>& classes = classesDrawingNothing();
    const std::type_info* type = &typeid(*this);
    if (!classes.count(type)) classes.insert(type);
}

// False means the extent is unknown: visit() then cannot leave the node out for lying outside the
// visible area.
bool Node::getDrawExtent(Rect&) const { return false; }

// Follows the z-order rule of visit() but lists hidden nodes too, and consults neither
// skipsChild() nor visitedChildren().
void Node::appendNodesInDrawOrder(std::vector<Node*>& out) {
    std::size_t i = 0;
    const std::size_t n = children_.size();
    for (; i < n && children_[i]->localZOrder_ < 0; ++i) children_[i]->appendNodesInDrawOrder(out);
    out.push_back(this);
    for (; i < n; ++i) children_[i]->appendNodesInDrawOrder(out);
}

void Node::setDisplayFrame(Ref*) {}

// --- Schedules ------------------------------------------------------------------

Scheduler* Node::getScheduler() const { return Director::getInstance()->getScheduler(); }
ActionManager* Node::getActionManager() const { return Director::getInstance()->getActionManager(); }
EventDispatcher* Node::getEventDispatcher() const { return Director::getInstance()->getEventDispatcher(); }

void Node::scheduleUpdate() { scheduleUpdateWithPriority(0); }

void Node::scheduleUpdateWithPriority(int priority) {
    // On a node that is not running the callback is registered paused, and resume() in onEnter()
    // sets it going. The other schedule calls pass the same flag.
    getScheduler()->scheduleUpdate([this](float dt) { update(dt); }, this, priority, !running_);
}

void Node::unscheduleUpdate() { getScheduler()->unscheduleUpdate(this); }

void Node::update(float) {}

void Node::schedule(const std::function<void(float)>& callback, const std::string& key) {
    getScheduler()->schedule(callback, this, 0.0f, !running_, key);
}

void Node::schedule(const std::function<void(float)>& callback, float interval, const std::string& key) {
    getScheduler()->schedule(callback, this, interval, !running_, key);
}

void Node::schedule(const std::function<void(float)>& callback, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    getScheduler()->schedule(callback, this, interval, repeat, delay, !running_, key);
}

void Node::scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key) {
    getScheduler()->scheduleOnce(callback, this, delay, !running_, key);
}

// Finds the callback by the key it was scheduled with, and only among those of this node.
void Node::unschedule(const std::string& key) { getScheduler()->unschedule(key, this); }

bool Node::isScheduled(const std::string& key) const { return getScheduler()->isScheduled(key, this); }

void Node::unscheduleAllCallbacks() { getScheduler()->unscheduleAllForTarget(this); }

// --- Actions --------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // An action given to a node that is not running is added paused and begins when the node
    // enters.
    getActionManager()->addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() { getActionManager()->removeAllActionsFromTarget(this); }

// Names the action alone, without this node, whereas the calls by tag below are limited to this
// node's actions.
void Node::stopAction(Action* action) { getActionManager()->removeAction(action); }

void Node::stopActionByTag(int tag) { getActionManager()->removeActionByTag(tag, this); }

void Node::stopAllActionsByTag(int tag) { getActionManager()->removeAllActionsByTag(tag, this); }

Action* Node::getActionByTag(int tag) const { return getActionManager()->getActionByTag(tag, this); }

std::size_t Node::getNumberOfRunningActions() const {
    return getActionManager()->getNumberOfRunningActionsInTarget(this);
}

} // namespace engine
