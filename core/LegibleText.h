#pragma once
// Texts fitted into their places at a size a person can read, and kept off
// the screen's edge (edgeMargin()).
//
// A label that shrinks to fit its place (the engine label's SHRINK) goes no
// lower than the legible size: 9 dp on this screen, in the font units of the
// space the label is drawn in (`space`: the node whose units its sizes are
// given in, as it stands in its scene; null for design units). A text that
// does not fit at that size takes the first form of FORMS that fits, rather
// than shrinking further:
//
//   1. the text as the label lays it out (wrapping or not), shrunk no lower
//      than the legible size;
//   2. the text wrapped onto the lines its place has room for (a label
//      that wraps already has no other form);
//   3. the shorter form the texts give (its key + ".short"), as in 1;
//   4. the shorter form wrapped, as in 2.
//
// When none fits, the shorter form (else the text) is drawn at the legible
// size, cut after its last whole character that leaves room for "…". A text
// that a tap reads back (a value plate) or that changes (a range) keeps its
// characters: it only shrinks, no lower than the legible size, and is drawn
// cut when too long (shrink()); the label's text stays whole.
//
//   LegibleText::fit(caption, LegibleText::shortForm("function.earth"), 1, LegibleText::legibleSize(window));

#include <string>

namespace engine {
class Label;
class Node;
} // namespace engine

namespace btframework {

class LegibleText {
public:
    static constexpr float LEGIBLE_DP = 9;
    static constexpr float EDGE_DP = 8;

    // The font size, in whole points, whose em is at least 9 dp on this
    // screen, in the units of `space` (null: design units), or in units
    // drawn `unitScale` design units large.
    static float legibleSize(const engine::Node* space);
    static float legibleSize(float unitScale);

    // The least distance of a text from the screen's edge, 8 dp, in the
    // units of `space` (null: design units).
    static float edgeMargin(const engine::Node* space = nullptr);

    // Fits the label's text (already set) into its box (its dimensions) by
    // the forms above, no lower than `legible`, on at most `lines` lines (0:
    // as many as its box holds).
    static void fit(engine::Label* label, const std::string& shorter, int lines, float legible);
    // Shrinks the label into its box no lower than `legible`; its text stays
    // as it is.
    static void shrink(engine::Label* label, float legible);
    // The shorter form the texts give for the key; empty when they give none.
    static std::string shortForm(const std::string& key);
};

} // namespace btframework
