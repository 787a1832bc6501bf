#pragma once
// A node whose children show only where its stencil node draws. The stencil
// is not a child: it is drawn (invisibly) in this node's own space, and a
// target pixel counts as "inside" where the stencil's alpha is above the
// alpha threshold (0..1; at 1 or more, anything the stencil draws counts).
// Inverted swaps inside and outside. Without a stencil the children are drawn
// unclipped. The node holds one reference to its stencil.

#include <cstdint>

#include "engine/Node.h"

namespace engine {

class ClippingNode : public Node {
public:
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);
    ClippingNode();
    ~ClippingNode() override;
    bool init() override;
    virtual bool init(Node* stencil);

    void setStencil(Node* stencil);
    Node* getStencil() const { return stencil_; }
    void setAlphaThreshold(float threshold) { mask_.alphaThreshold = threshold; }
    float getAlphaThreshold() const { return mask_.alphaThreshold; }
    void setInverted(bool inverted) { mask_.inverted = inverted; }
    bool isInverted() const { return mask_.inverted; }

    void visit(RenderContext& ctx, const AffineTransform& parentTransform) override;
    bool appendDrawSignature(DrawSignature& sig, RenderContext& ctx, const AffineTransform& parentTransform) override;
    void onEnter() override;
    void onExit() override;

private:
    // How the stencil's pixels make the mask: visit() masks by it and the
    // signature adds it whole, so the two cannot drift apart. No implicit
    // padding: its bytes are its values.
    struct Mask {
        float alphaThreshold = 1.0f;
        bool inverted = false;
        uint8_t unused[3] = {};
    };
    static_assert(sizeof(Mask) == sizeof(float) + 4, "Mask has padding");

    Node* stencil_ = nullptr;
    Mask mask_;
};

} // namespace engine
