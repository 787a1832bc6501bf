#pragma once
// The scene-graph node: a tree of reference-counted nodes with a 2-D transform,
// colour and opacity, z-ordering, life-cycle hooks, schedules, actions and
// event listeners bound to it.
//
// Ownership: a parent holds one reference to each child. `create()` returns an
// auto-released node; adding it to a parent keeps it alive.
//
// Geometry (y grows upwards, angles in degrees, clockwise):
//   A point p of the node's own space (its content rectangle is
//   (0, 0, width, height)) lands in the parent's space at
//       position + (ignoreAnchor ? A : 0) + Rotate(rotation) * Scale(sx, sy) * (p - A)
//   where A is the anchor point in points (anchor * content size). So the
//   anchor is the pivot of scale and rotation, and `position` is where the
//   anchor sits in the parent, unless "ignore anchor point for position" is on
//   (layers and scenes), in which case `position` is where the unscaled,
//   unrotated lower-left corner sits.
//   Node's default anchor is (0, 0); sprites and labels use (0.5, 0.5);
//   Layer and Scene use (0.5, 0.5) with ignore-anchor on.
//
// Drawing order and traversal: getChildren() is always kept sorted by local
// z-order, and within one z-order by the order in which children were added
// (or last re-ordered). visit() draws, back to front: the children with a
// negative local z-order (recursively), then the node itself (draw()), then the
// other children. Invisible nodes are skipped with their subtree. A renderer
// may further sort by global z-order (higher is drawn later). The event
// dispatcher uses the same order, front to back, for touches.
//
// Life cycle: onEnter() runs when the node joins a running scene (recursively,
// parent first) and resumes its schedules, actions and listeners; onExit()
// pauses them. Schedules and actions added while off stage start when the node
// enters. Removing with cleanup (the default) stops the node's actions and
// schedules and drops its event listeners, recursively.
//
// Colour and opacity: the displayed values are the node's own values
// multiplied by the parent's displayed values when the parent has cascading
// switched on (off by default for Node).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/RefVector.h"
#include "engine/Types.h"

namespace engine {

class RenderContext; // defined by the renderer
class DrawSignature;
class KeptSubtree;
class Scene;
class Scheduler;
class ActionManager;
class EventDispatcher;
class Action;
class Touch;

class Node : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    static Node* create();
    Node();
    ~Node() override;
    virtual bool init();

    // --- Children -----------------------------------------------------------
    // Adding a node that already has a parent, or null, or the node itself, is
    // ignored. A child added to a running node is entered at once.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    // Removing a node that is not a child (or null) does nothing.
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    // Direct children only; the first match in drawing order.
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    // Typed look-up: null when absent or of another class.
    template <typename T>
    T* getChildByNameAs(const std::string& name) const {
        return dynamic_cast<T*>(getChildByName(name));
    }
    template <typename T>
    T* getChildByTagAs(int tag) const {
        return dynamic_cast<T*>(getChildByTag(tag));
    }
    // In drawing order (see the comment at the top).
    const RefVector<Node>& getChildren() const { return children_; }
    std::size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    // The nearest Scene among this node and its ancestors, or null.
    Scene* getScene() const;
    // Changes a child's local z-order; it goes last among the children of that z-order.
    virtual void reorderChild(Node* child, int localZOrder);

    // --- Transform ------------------------------------------------------------
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }

    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return anchorPoint_; }
    Vec2 getAnchorPointInPoints() const;
    virtual void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchorPointForPosition_; }

    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return contentSize_; }

    virtual void setScale(float scale);
    void setScale(float scaleX, float scaleY);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    // The x scale (the uniform scale when both are equal).
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }

    // Clockwise, in degrees.
    virtual void setRotation(float degrees);
    float getRotation() const { return rotation_; }

    // Own space -> parent space, and its inverse.
    const AffineTransform& getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const;
    // Own space -> world (the root's space: design coordinates for a scene at the origin).
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // Relative to the anchor point instead of the lower-left corner.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    Vec2 convertTouchToNodeSpaceAR(const Touch* touch) const;
    // The content rectangle transformed into the parent's space (axis-aligned bounds).
    virtual Rect getBoundingBox() const;

    // --- Look -----------------------------------------------------------------
    virtual void setVisible(bool visible);
    bool isVisible() const { return visible_; }

    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return opacity_; }
    // Own opacity times the displayed opacity of a cascading parent, / 255.
    uint8_t getDisplayedOpacity() const;
    virtual void setCascadeOpacityEnabled(bool enabled) { cascadeOpacity_ = enabled; }
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }

    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return color_; }
    Color3B getDisplayedColor() const;
    virtual void setCascadeColorEnabled(bool enabled) { cascadeColor_ = enabled; }
    bool isCascadeColorEnabled() const { return cascadeColor_; }

    // --- Ordering and identity ------------------------------------------------
    // Re-orders the node within its parent (goes last among equal z-orders).
    virtual void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZOrder_; }
    virtual void setGlobalZOrder(float z);
    float getGlobalZOrder() const { return globalZOrder_; }
    // Increases with every addChild / re-order; ties within a z-order are broken by it.
    unsigned long getOrderOfArrival() const { return orderOfArrival_; }
    // Changes whenever the drawing order of nodes with event listeners may
    // have changed (a child added, removed or re-ordered with such a node in
    // its subtree, such a node's global z-order set), so that the listeners' order worked
    // out from the tree can be kept until then.
    static unsigned long getDrawOrderVersion();

    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    // A raw pointer the node neither owns nor reads.
    void setUserData(void* data) { userData_ = data; }
    void* getUserData() const { return userData_; }
    // An object the node holds one reference to while set.
    void setUserObject(Ref* object) { assignRetained(userObject_, object); }
    Ref* getUserObject() const { return userObject_; }

    // --- Life cycle -----------------------------------------------------------
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    bool isRunning() const { return running_; }
    // Stops actions and schedules and drops listeners of this node and its subtree.
    virtual void cleanup();
    // Pauses / resumes this node's schedules, actions and listeners (not the children's).
    virtual void pause();
    virtual void resume();

    // --- Drawing hooks (implemented by the renderer's node classes) --------------
    // Back-to-front traversal described at the top. `parentTransform` maps the
    // parent's space to the target space (identity for a root).
    virtual void visit(RenderContext& ctx, const AffineTransform& parentTransform);
    // Draws this node alone; getDrawTransform() holds its own-space -> target transform.
    // Node's own paints nothing and notes that the node's class paints
    // nothing (see appendDrawState()); an override does not call it.
    virtual void draw(RenderContext& ctx);
    // The rectangle of its own space that draw() stays inside. visit() skips
    // draw() when that rectangle lies outside the target's visible area (see
    // RenderContext); false (the default) means not known: always drawn.
    virtual bool getDrawExtent(Rect& ownRect) const;
    const AffineTransform& getDrawTransform() const { return drawTransform_; }
    // Appends this node and its subtree in drawing order (back to front),
    // visible or not. Nodes that show other nodes besides their children
    // (transitions) override it.
    virtual void appendNodesInDrawOrder(std::vector<Node*>& out);
    // Appends to sig what visit() would draw into ctx, in its order (and sets
    // the draw transforms as visit() does); false when the subtree draws in a
    // way it cannot describe. A node that overrides visit() overrides this too.
    virtual bool appendDrawSignature(DrawSignature& sig, RenderContext& ctx, const AffineTransform& parentTransform);
    // What appendDrawState() tells of the node's own drawing.
    enum class DrawState {
        NOTHING,     // it paints nothing
        DESCRIBED,   // the values that fix its pixels are appended
        UNDESCRIBED, // it paints what it does not describe: the tree is drawn directly
    };
    // Appends the values that fix what draw() paints (besides the class,
    // transform and extent). A node that overrides draw() overrides this too.
    // Node's own: NOTHING for a class whose draw() was seen to be Node's
    // (a node of it was drawn), UNDESCRIBED for any other (one that paints
    // and forgot to describe itself is then drawn directly, never stale).
    virtual DrawState appendDrawState(DrawSignature& sig) const;
    // Draws the subtree through a kept picture, repainting only the pixels
    // of what changed since the last frame (see KeptSubtree).
    void setUsesKeptSubtree(bool keep);
    // Null unless using one.
    KeptSubtree* getKeptSubtree() const { return keptSubtree_.get(); }
    // Shows an animation frame (an opaque sprite frame); sprites override it.
    virtual void setDisplayFrame(Ref* frame);

    // --- Schedules ------------------------------------------------------------
    Scheduler* getScheduler() const;
    ActionManager* getActionManager() const;
    EventDispatcher* getEventDispatcher() const;

    // Calls update(dt) every frame.
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    virtual void update(float dt);
    // Per frame (dt = the frame's time).
    void schedule(const std::function<void(float)>& callback, const std::string& key);
    // Every `interval` seconds, once per whole interval elapsed (dt = interval).
    void schedule(const std::function<void(float)>& callback, float interval, const std::string& key);
    // `repeat` extra runs after the first (Scheduler::REPEAT_FOREVER for ever); the first after `delay`.
    void schedule(const std::function<void(float)>& callback, float interval, unsigned repeat, float delay,
                  const std::string& key);
    // Once, after `delay` (0: at the next frame).
    void scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();

    // --- Actions --------------------------------------------------------------
    // Starts the action on this node (returns it; null is ignored).
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    std::size_t getNumberOfRunningActions() const;

protected:
    void markTransformDirty() { transformDirty_ = true; }
    // Whether visit() leaves the child and its subtree out (nothing of them
    // can reach the visible area); `transform` maps this node's space to the
    // target. False here: every child is visited.
    virtual bool skipsChild(const Node* child, const RenderContext& ctx, const AffineTransform& transform) const;
    // The children visit() and appendDrawSignature() go through now, in
    // drawing order, when the node found those that skipsChild() keeps
    // without asking about every child (a long list's items about its view);
    // null here: every child, asking skipsChild().
    virtual const std::vector<Node*>* visitedChildren() const;
    // Called when a child's content size or scale was set to another value.
    virtual void onChildResized(Node* child);

public:
    // Touch dispatch (EventDispatcher): whether this node tells which of its
    // children may take a touch now, for the child given (false here).
    virtual bool narrowsTouchesOf(const Node* child) const;
    // Those children that may take a touch now: the touch listeners in the
    // subtrees of the others it narrows are not asked. False: all may.
    virtual bool childrenTakingTouches(std::vector<const Node*>& children) const;

private:
    void insertChild(Node* child, int localZOrder);
    void detachChild(Node* child, bool cleanup);
    void noteOrderChange(const Node* child);

    Node* parent_ = nullptr;
    RefVector<Node> children_;

    Vec2 position_;
    Vec2 anchorPoint_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    bool ignoreAnchorPointForPosition_ = false;
    mutable AffineTransform transform_;
    mutable bool transformDirty_ = true;
    AffineTransform drawTransform_;

    bool visible_ = true;
    uint8_t opacity_ = 255;
    Color3B color_;
    bool cascadeOpacity_ = false;
    bool cascadeColor_ = false;

    int localZOrder_ = 0;
    float globalZOrder_ = 0;
    unsigned long orderOfArrival_ = 0;
    int tag_ = INVALID_TAG;
    std::string name_;
    void* userData_ = nullptr;
    Ref* userObject_ = nullptr;

    bool running_ = false;
    std::unique_ptr<KeptSubtree> keptSubtree_;
};

} // namespace engine
