/*
 * Follows the lifetime of reference-counted objects through a static count that construction
 * raises and destruction lowers. Each test creates objects through the shared autorelease pool or
 * a RefVector and reads the count to see whether they have died.
 */
#include <gtest/gtest.h>

#include "engine/Ref.h"
#include "engine/RefVector.h"

namespace {

struct Counted : engine::Ref {
    static int alive;
    Counted() { ++alive; }
    ~Counted() override { --alive; }
    bool init(bool ok) { return ok; }
};
int Counted::alive = 0;

TEST(RefTest, CreateReturnsAutoreleasedObjectThatDiesWhenPoolDrains) {
    auto& pool = engine::AutoreleasePool::getInstance();
    // Empties the pool first, so that the later count comes from this test's own object.
    pool.drain();
    Counted* c = engine::createAutoreleased<Counted>(true);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(pool.contains(c));
    EXPECT_EQ(Counted::alive, 1);
    pool.drain();
    EXPECT_EQ(Counted::alive, 0);
}

TEST(RefTest, CreateReturnsNullAndFreesWhenInitFails) {
    EXPECT_EQ(engine::createAutoreleased<Counted>(false), nullptr);
    EXPECT_EQ(Counted::alive, 0);
}

TEST(RefTest, RefVectorKeepsItsElementsAlivePastTheDrain) {
    auto& pool = engine::AutoreleasePool::getInstance();
    engine::RefVector<Counted> v;
    v.pushBack(engine::createAutoreleased<Counted>(true));
    v.insert(0, engine::createAutoreleased<Counted>(true));
    pool.drain();
    EXPECT_EQ(Counted::alive, 2);
    // The copy holds references of its own, so clearing v frees nothing; erasing one element from
    // the copy then takes the count from 2 to 1.
    engine::RefVector<Counted> copy = v;
    v.clear();
    EXPECT_EQ(Counted::alive, 2);
    copy.erase(0);
    EXPECT_EQ(Counted::alive, 1);
    copy.clear();
    EXPECT_EQ(Counted::alive, 0);
}

} // namespace
