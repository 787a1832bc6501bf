#pragma once
// A node whose children show only where its stencil node draws. The stencil
// is not a child: it is drawn (invisibly) in this node's own space, and a
// target pixel counts as "inside" where the stencil's alpha is above the
// alpha threshold (0..1; at 1 or more, anything the stencil draws counts).
// Inverted swaps inside and outside. Without a stencil the children are drawn
// unclipped. The node holds one reference to its stencil.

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
    void setAlphaThreshold(float threshold) { alphaThreshold_ = threshold; }
    float getAlphaThreshold() const { return alphaThreshold_; }
    void setInverted(bool inverted) { inverted_ = inverted; }
    bool isInverted() const { return inverted_; }

    void visit(RenderContext& ctx, const AffineTransform& parentTransform) override;
    bool appendDrawSignature(DrawSignature& sig, RenderContext& ctx, const AffineTransform& parentTransform) override;
    void onEnter() override;
    void onExit() override;

private:
    Node* stencil_ = nullptr;
    float alphaThreshold_ = 1.0f;
    bool inverted_ = false;
};

} // namespace engine
