// The scene's lifecycle: who wakes, starts, updates and is destroyed, in which frame and in which
// order, and what copying an object does to the references its components hold.
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/CopyMap.h"
#include "platform/GameObject.h"
#include "platform/Routine.h"
#include "platform/Scene.h"
#include "support/TestScene.h"

namespace hl {
namespace {

class SceneLifecycleTest : public ::testing::Test {
protected:
    // An object carrying a Probe tagged with its name.
    GameObject& object(const std::string& name, GameObject* parent = nullptr) {
        GameObject& o = t.scene.createObject(name, parent);
        o.addComponent<Probe>(t, name);
        return o;
    }
    static Probe& probeOf(const GameObject& o) { return *o.getComponent<Probe>(); }
    // The journal so far, leaving it empty for the next step.
    Journal take() { return std::exchange(t.journal, {}); }

    TestScene t;
};

// Before, the float clock stood still once a step was under half its spacing: at 144 frames a
// second after about 36 hours, when an ad's countdown never ended and no interstitial passed
// the gap again. Before that it ran up to twice too fast.
TEST_F(SceneLifecycleTest, TheRealTimeClockKeepsGoingAfterALongRun) {
    const struct {
        double hours;
        float fps;
    } runs[] = {{20.0, 240.0f}, {36.5, 144.0f}, {146.0, 60.0f}};
    for (const auto& run : runs) {
        TestScene scene;
        FrameInput idle;
        idle.deltaTime = idle.realDeltaTime = 0.25f;  // the capped steps of a long idle
        const long frames = static_cast<long>(run.hours * 3600.0 / 0.25);
        for (long i = 0; i < frames; ++i) scene.scene.runFrame(idle);
        const float before = scene.scene.time().realtimeSinceStartup;
        FrameInput play;
        play.deltaTime = play.realDeltaTime = 1.0f / run.fps;
        for (int i = 0; i < static_cast<int>(run.fps) * 10; ++i) scene.scene.runFrame(play);
        EXPECT_NEAR(scene.scene.time().realtimeSinceStartup - before, 10.0f, 0.07f)
            << run.hours << " h, then 10 s at " << run.fps << " frames a second";
    }
}

TEST_F(SceneLifecycleTest, InitialSceneWakesEveryComponentBeforeAnyStarts) {
    GameObject& a = object("A");
    object("C", &a);
    GameObject& b = object("B");
    b.addComponent<Probe>(t, "B2");

    t.scene.begin();

    const Journal expected{"A.awake@0",  "C.awake@0",  "B.awake@0",  "B2.awake@0",
                           "A.start@0",  "C.start@0",  "B.start@0",  "B2.start@0"};
    EXPECT_EQ(take(), expected);
}

// Scene order: roots in creation order, each followed depth-first by its children, however late
// a child was created.
TEST_F(SceneLifecycleTest, UpdatesRunInSceneOrder) {
    GameObject& a = object("A");
    object("B");
    GameObject& a1 = object("A1", &a);
    object("A2", &a);
    object("A1x", &a1);
    t.scene.begin();
    take();

    t.backend.step();

    const Journal expected{"A.update@1", "A1.update@1", "A1x.update@1", "A2.update@1", "B.update@1"};
    EXPECT_EQ(take(), expected);
}

// Components that keep the empty update are left out of the update pass; they still wake and
// start, and the ones with an update of their own keep their order around them.
struct StartsOnly : Behaviour<StartsOnly> {
    explicit StartsOnly(Journal* j) : journal(j) {}
    void start() override { journal->push_back("S.start"); }
    Journal* journal;
};
struct Plain : Component {
    std::unique_ptr<Component> clone() const override { return std::make_unique<Plain>(*this); }
};

TEST_F(SceneLifecycleTest, OnlyComponentsWithTheirOwnUpdateAreInTheUpdatePass) {
    GameObject& a = object("A");
    auto& quiet = a.addComponent<StartsOnly>(&t.journal);
    object("B", &a);
    EXPECT_FALSE(quiet.updates());
    EXPECT_TRUE(probeOf(a).updates());
    EXPECT_TRUE(Plain{}.updates()) << "a component not made through Behaviour cannot be told apart; it stays in";
    t.scene.begin();
    EXPECT_EQ(take(), (Journal{"A.awake@0", "B.awake@0", "A.start@0", "S.start", "B.start@0"}));

    t.backend.step();
    EXPECT_EQ(take(), (Journal{"A.update@1", "B.update@1"}));
}

// A component that copies another object in its start (as the match makes the bots from the
// player's pawn): the copy wakes inside instantiate and still starts before the first frame.
TEST_F(SceneLifecycleTest, CopiesMadeDuringStartWakeAtOnceAndStartBeforeTheFirstFrame) {
    GameObject& p = object("P");
    GameObject& s = object("S");
    probeOf(s).onStart = [&p](Probe& self) { self.scene().instantiate(p); };

    t.scene.begin();
    const Journal atBegin{"P.awake@0", "S.awake@0", "P.start@0", "S.start@0", "P'.awake@0", "P'.start@0"};
    EXPECT_EQ(take(), atBegin);

    t.backend.step();
    const Journal frame1{"P.update@1", "S.update@1", "P'.update@1"};
    EXPECT_EQ(take(), frame1);
}

// Objects created in a frame's update wake at once, start at the next frame's start step, and get
// their first update in that next frame, never in the frame that created them.
TEST_F(SceneLifecycleTest, ObjectsCreatedDuringAnUpdateJoinTheNextFrame) {
    GameObject& p = object("P");
    GameObject& s = object("S");
    probeOf(s).onUpdate = [this, &p](Probe& self) {
        if (self.time().frameCount != 2) return;
        self.scene().instantiate(p);
        object("N");
    };
    t.scene.begin();
    t.backend.step();
    take();

    t.backend.step();
    const Journal frame2{"P.update@2", "S.update@2", "P'.awake@2", "N.awake@2"};
    EXPECT_EQ(take(), frame2);

    t.backend.step();
    const Journal frame3{"P'.start@3", "N.start@3",    "P.update@3",
                         "S.update@3", "P'.update@3", "N.update@3"};
    EXPECT_EQ(take(), frame3);
}

// An inactive prefab and its copies stay asleep until activated; activation wakes the whole
// subtree at once, and start and the first update follow in the next frame.
TEST_F(SceneLifecycleTest, ObjectCreatedInactiveWakesOnlyWhenActivated) {
    GameObject& q = object("Q");
    object("K", &q);
    q.setActive(false);
    GameObject* copy = nullptr;
    GameObject& s = object("S");
    probeOf(s).onUpdate = [&](Probe& self) {
        if (self.time().frameCount == 1) copy = &self.scene().instantiate(q);
        if (self.time().frameCount == 2) copy->setActive(true);
    };

    t.scene.begin();
    const Journal atBegin{"S.awake@0", "S.start@0"};
    EXPECT_EQ(take(), atBegin);

    t.backend.step();
    const Journal frame1{"S.update@1"};
    EXPECT_EQ(take(), frame1);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->activeSelf());

    t.backend.step();
    const Journal frame2{"S.update@2", "Q'.awake@2", "K'.awake@2"};
    EXPECT_EQ(take(), frame2);

    t.backend.step();
    const Journal frame3{"Q'.start@3", "K'.start@3", "S.update@3", "Q'.update@3", "K'.update@3"};
    EXPECT_EQ(take(), frame3);
}

// The same for an object built inactive in a begun scene and activated between frames.
TEST_F(SceneLifecycleTest, ComponentAddedToInactiveObjectWakesAtActivation) {
    t.scene.begin();
    GameObject& n = t.scene.createObject("N");
    n.setActive(false);
    n.addComponent<Probe>(t, "N");
    t.backend.step();
    EXPECT_EQ(take(), Journal{});

    n.setActive(true);
    EXPECT_EQ(take(), Journal{"N.awake@1"});

    t.backend.step();
    const Journal frame2{"N.start@2", "N.update@2"};
    EXPECT_EQ(take(), frame2);
}

TEST_F(SceneLifecycleTest, ActiveInHierarchyNeedsEveryAncestorActive) {
    GameObject& g = t.scene.createObject("G");
    GameObject& p = t.scene.createObject("P", &g);
    GameObject& c = t.scene.createObject("C", &p);
    for (int bits = 0; bits < 8; ++bits) {
        const bool ga = bits & 1, pa = bits & 2, ca = bits & 4;
        g.setActive(ga);
        p.setActive(pa);
        c.setActive(ca);
        EXPECT_EQ(c.activeInHierarchy(), ga && pa && ca) << "g=" << ga << " p=" << pa << " c=" << ca;
        EXPECT_EQ(p.activeInHierarchy(), ga && pa) << "g=" << ga << " p=" << pa;
        EXPECT_EQ(c.activeSelf(), ca);
    }
}

TEST_F(SceneLifecycleTest, InactiveParentStopsChildUpdatesUntilReactivated) {
    GameObject& p = object("P");
    GameObject& c = object("C", &p);
    t.scene.begin();
    take();

    t.backend.step();
    EXPECT_EQ(take(), (Journal{"P.update@1", "C.update@1"}));

    p.setActive(false);
    t.backend.step();
    EXPECT_EQ(take(), Journal{});
    EXPECT_TRUE(c.activeSelf());
    EXPECT_FALSE(c.activeInHierarchy());

    // Coming back wakes and starts nothing a second time.
    p.setActive(true);
    t.backend.step();
    EXPECT_EQ(take(), (Journal{"P.update@3", "C.update@3"}));
}

// An update that switches objects off or on is seen by the updates after it in the same frame:
// the frame's view of which objects are active gives way once a flag changes.
TEST_F(SceneLifecycleTest, AnUpdateThatSwitchesObjectsIsSeenLaterInTheSameFrame) {
    GameObject& a = object("A");
    GameObject& p = object("P");
    GameObject& c = object("C", &p);
    GameObject& q = object("Q");
    GameObject& d = object("D", &q);
    q.setActive(false);
    t.scene.begin();
    take();
    // A switches P's subtree off and Q's on: C is skipped, Q and D (woken now) run this frame.
    probeOf(a).onUpdate = [&](Probe&) {
        p.setActive(false);
        q.setActive(true);
    };
    t.backend.step();
    const Journal j = take();
    EXPECT_EQ(std::count(j.begin(), j.end(), "C.update@1"), 0) << ::testing::PrintToString(j);
    EXPECT_EQ(std::count(j.begin(), j.end(), "D.update@1"), 0) << "D had not started: " << ::testing::PrintToString(j);
    probeOf(a).onUpdate = nullptr;
    t.backend.step();
    const Journal next = take();
    EXPECT_EQ(std::count(next.begin(), next.end(), "C.update@2"), 0) << ::testing::PrintToString(next);
    EXPECT_EQ(std::count(next.begin(), next.end(), "D.update@2"), 1) << ::testing::PrintToString(next);
    (void)c;
    (void)d;
}

Routine noteEveryEndOfFrame(Probe* probe) {
    for (;;) {
        co_await WaitForEndOfFrame{};
        probe->note("eof");
    }
}

// Destroy marks the subtree at once (no more updates, find() forgets it, its routines stop) but
// frees it only at the end of the frame, after drawing and the end-of-frame routines.
TEST_F(SceneLifecycleTest, DestroyTakesEffectAtOnceAndFreesAtTheEndOfTheFrame) {
    GameObject& k = object("K");
    GameObject& d = object("D");
    GameObject& dc = object("DC", &d);
    probeOf(d).onStart = [](Probe& self) { self.startRoutine("blink", noteEveryEndOfFrame(&self)); };
    probeOf(k).onUpdate = [&](Probe& self) {
        if (self.time().frameCount != 2) return;
        self.scene().destroy(d);
        if (d.isDestroyed() && dc.isDestroyed() && !self.scene().find("D") && !self.scene().find("DC") &&
            !probeOf(d).isRoutineRunning("blink"))
            self.note("sees-destroyed");
    };
    t.scene.setDrawHook([this] { t.note("scene", "draw"); });
    t.scene.begin();
    take();

    t.backend.step();
    const Journal frame1{"K.update@1", "D.update@1", "DC.update@1", "scene.draw@1", "D.eof@1"};
    EXPECT_EQ(take(), frame1);

    t.backend.step();
    const Journal frame2{"K.update@2", "K.sees-destroyed@2", "scene.draw@2", "D.destroy@2", "DC.destroy@2"};
    EXPECT_EQ(take(), frame2);
    EXPECT_EQ(t.scene.routineCount(), 0u);

    t.backend.step();
    EXPECT_EQ(take(), (Journal{"K.update@3", "scene.draw@3"}));
    EXPECT_EQ(t.scene.objectsInOrder(), std::vector<GameObject*>{&k});
}

TEST_F(SceneLifecycleTest, DestroyBetweenFramesTakesEffectAtTheEndOfTheNextFrame) {
    object("K");
    GameObject& d = object("D");
    t.scene.begin();
    t.backend.step();
    take();

    t.scene.destroy(d);
    EXPECT_TRUE(d.isDestroyed());
    EXPECT_EQ(t.scene.find("D"), nullptr);
    EXPECT_EQ(take(), Journal{});

    t.backend.step();
    EXPECT_EQ(take(), (Journal{"K.update@2", "D.destroy@2"}));
}

// Guards a use after free: the child's pending entry must not outlive its parent's removal.
TEST_F(SceneLifecycleTest, DestroyingAChildThenItsParentDestroysEachOnce) {
    GameObject& k = object("K");
    GameObject& p = object("P");
    GameObject& c = object("C", &p);
    probeOf(k).onUpdate = [&](Probe& self) {
        if (self.time().frameCount != 1) return;
        self.scene().destroy(c);
        self.scene().destroy(p);
        self.scene().destroy(c);  // again: no effect
    };
    t.scene.begin();
    take();

    t.backend.step();
    Journal got = take();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (Journal{"C.destroy@1", "K.update@1", "P.destroy@1"}));
    EXPECT_EQ(t.scene.objectsInOrder(), std::vector<GameObject*>{&k});
}

TEST_F(SceneLifecycleTest, OnDestroyMayDestroyMoreInTheSameFrame) {
    GameObject& d = object("D");
    GameObject& e = object("E");
    probeOf(d).onDestroyed = [&e](Probe& self) { self.scene().destroy(e); };
    t.scene.begin();
    take();

    t.scene.destroy(d);
    t.backend.step();
    EXPECT_EQ(take(), (Journal{"E.update@1", "D.destroy@1", "E.destroy@1"}));
    EXPECT_TRUE(t.scene.objectsInOrder().empty());
}

TEST(SceneTeardownTest, TearingDownDestroysEveryAwakeComponentInSceneOrder) {
    std::vector<std::string> destroyed;
    {
        TestScene t;
        auto add = [&](const std::string& name, GameObject* parent) -> GameObject& {
            GameObject& o = t.scene.createObject(name, parent);
            o.addComponent<Probe>(t, name).onDestroyed = [&destroyed](Probe& p) { destroyed.push_back(p.tag); };
            return o;
        };
        GameObject& a = add("A", nullptr);
        add("B", nullptr);
        add("A1", &a);
        add("Asleep", nullptr).setActive(false);
        t.scene.begin();
        t.backend.step();
    }
    EXPECT_EQ(destroyed, (std::vector<std::string>{"A", "A1", "B"}));
}

// --- Copying -------------------------------------------------------------------------------

class SideBrush;

// A pawn's brain points at its two side brushes, at one of their objects and at the arena,
// which lies outside the pawn.
class PawnBrain : public Behaviour<PawnBrain> {
public:
    void awake() override;
    void remapReferences(const CopyMap& m) override {
        m.remap(left);
        m.remap(right);
        m.remap(leftObject);
        m.remap(arena);
    }

    SideBrush* left = nullptr;
    SideBrush* right = nullptr;
    GameObject* leftObject = nullptr;
    GameObject* arena = nullptr;
    int speed = 0;
    bool ownBrushesAtAwake = false;
};

class SideBrush : public Behaviour<SideBrush> {
public:
    void remapReferences(const CopyMap& m) override { m.remap(owner); }
    PawnBrain* owner = nullptr;
};

void PawnBrain::awake() {
    // Awake already sees the redirected references.
    ownBrushesAtAwake = left && right && left->gameObject().parent() == &gameObject() &&
                        right->gameObject().parent() == &gameObject();
}

class CopyTest : public ::testing::Test {
protected:
    CopyTest() {
        pawn.setPosition({3.0f, 0.5f, -2.0f});
        leftObj.setLocalPosition({-1.0f, 0.0f, 0.0f});
        rightObj.setLocalPosition({1.0f, 0.0f, 0.0f});
        brain.left = &leftBrush;
        brain.right = &rightBrush;
        brain.leftObject = &leftObj;
        brain.arena = &arena;
        brain.speed = 7;
        leftBrush.owner = &brain;
        rightBrush.owner = &brain;
        t.scene.begin();
    }

    // Every reference of a pawn (original or copy) points into that same pawn, and at the arena.
    void expectSelfContained(const GameObject& root) {
        ASSERT_EQ(root.children().size(), 2u);
        const auto* b = root.getComponent<PawnBrain>();
        const auto* l = root.children()[0]->getComponent<SideBrush>();
        const auto* r = root.children()[1]->getComponent<SideBrush>();
        ASSERT_TRUE(b && l && r);
        EXPECT_EQ(b->left, l);
        EXPECT_EQ(b->right, r);
        EXPECT_EQ(b->leftObject, root.children()[0]);
        EXPECT_EQ(b->arena, &arena);
        EXPECT_EQ(l->owner, b);
        EXPECT_EQ(r->owner, b);
    }

    TestScene t;
    GameObject& arena = t.scene.createObject("Arena");
    GameObject& pawn = t.scene.createObject("Pawn");
    GameObject& leftObj = t.scene.createObject("Left", &pawn);
    GameObject& rightObj = t.scene.createObject("Right", &pawn);
    PawnBrain& brain = pawn.addComponent<PawnBrain>();
    SideBrush& leftBrush = leftObj.addComponent<SideBrush>();
    SideBrush& rightBrush = rightObj.addComponent<SideBrush>();
};

TEST_F(CopyTest, CopyPointsIntoItselfAndLeavesOutsideReferencesAlone) {
    GameObject& copy = t.scene.instantiate(pawn);

    ASSERT_NE(&copy, &pawn);
    EXPECT_EQ(copy.name(), "Pawn");
    EXPECT_EQ(copy.parent(), nullptr);
    EXPECT_TRUE(copy.position() == pawn.position());
    ASSERT_EQ(copy.children().size(), 2u);
    EXPECT_NE(copy.children()[0], &leftObj);
    EXPECT_NE(copy.children()[1], &rightObj);
    EXPECT_EQ(copy.children()[0]->name(), "Left");
    EXPECT_EQ(copy.children()[1]->name(), "Right");
    EXPECT_EQ(copy.getComponent<PawnBrain>()->speed, 7);
    EXPECT_TRUE(copy.getComponent<PawnBrain>()->ownBrushesAtAwake);
    expectSelfContained(copy);
    expectSelfContained(pawn);
    EXPECT_EQ(brain.left, &leftBrush);
    EXPECT_EQ(leftBrush.owner, &brain);
}

TEST_F(CopyTest, CopyOfACopyPointsIntoTheNewestCopy) {
    GameObject& first = t.scene.instantiate(pawn);
    GameObject& second = t.scene.instantiate(first);
    expectSelfContained(first);
    expectSelfContained(second);
    EXPECT_NE(second.getComponent<PawnBrain>(), first.getComponent<PawnBrain>());
}

// Copying only a side brush: its owner lies outside what was copied, so it stays the original
// pawn; the copy becomes a root at the brush's world position.
TEST_F(CopyTest, CopyOfAPartKeepsReferencesToTheRest) {
    GameObject& copy = t.scene.instantiate(leftObj);
    EXPECT_EQ(copy.parent(), nullptr);
    EXPECT_TRUE(copy.position() == leftObj.position());
    EXPECT_EQ(copy.getComponent<SideBrush>()->owner, &brain);
}

TEST_F(CopyTest, CopyUnderAnotherParentKeepsItsLocalTransform) {
    GameObject& holder = t.scene.createObject("Holder");
    holder.setPosition({10.0f, 0.0f, 0.0f});
    GameObject& copy = t.scene.instantiate(pawn, &holder);
    EXPECT_EQ(copy.parent(), &holder);
    EXPECT_EQ(holder.children(), std::vector<GameObject*>{&copy});
    EXPECT_TRUE(copy.localPosition() == pawn.localPosition());
    expectSelfContained(copy);
}

// Guards against copying the copy itself (endless recursion) when it is placed inside the
// subtree being copied.
TEST_F(CopyTest, CopyPlacedUnderTheOriginalCopiesOnlyTheOriginalSubtree) {
    GameObject& copy = t.scene.instantiate(pawn, &pawn);
    ASSERT_EQ(pawn.children().size(), 3u);
    EXPECT_EQ(pawn.children()[2], &copy);
    expectSelfContained(copy);

    GameObject& deeper = t.scene.instantiate(pawn, &leftObj);
    EXPECT_EQ(deeper.parent(), &leftObj);
    ASSERT_EQ(deeper.children().size(), 3u);  // Left, Right and the first copy
    EXPECT_EQ(deeper.children()[0]->children().size(), 0u);
    EXPECT_EQ(deeper.getComponent<PawnBrain>()->left, deeper.children()[0]->getComponent<SideBrush>());
}

Routine everyFrame() {
    for (;;) co_await WaitForNextFrame{};
}

// Reuse instead of a fresh copy: what play did to a copy's objects is undone, and its references
// still point into itself. A copy whose shape changed is refused untouched.
TEST_F(CopyTest, RearmPutsACopysObjectsBackAsCopiedAndStopsItsTweensAndRoutines) {
    GameObject& copy = t.scene.instantiate(pawn);
    GameObject& left = *copy.children()[0];
    GameObject& right = *copy.children()[1];
    copy.setPosition({-4.0f, 0.5f, 6.0f});
    copy.setLocalEulerAngles({0.0f, 90.0f, 0.0f});
    left.setLocalPosition({0.0f, 2.0f, 0.0f});
    right.setActive(false);
    t.scene.tweens().moveYLoop(left, 3.0f, 1.0f);
    auto& copyBrain = *copy.getComponent<PawnBrain>();
    copyBrain.startRoutine("spin", everyFrame());
    t.backend.step();
    const std::size_t objects = t.scene.objectsInOrder().size();

    ASSERT_TRUE(t.scene.rearm(pawn, copy));
    EXPECT_TRUE(copy.position().same(pawn.position()));
    EXPECT_TRUE(copy.localEulerAngles().same(pawn.localEulerAngles()));
    EXPECT_TRUE(left.localPosition().same(leftObj.localPosition()));
    EXPECT_TRUE(right.activeSelf());
    EXPECT_EQ(t.scene.tweens().count(), 0u);
    EXPECT_FALSE(copyBrain.isRoutineRunning("spin"));
    expectSelfContained(copy);
    t.backend.step();
    EXPECT_TRUE(left.localPosition().same(leftObj.localPosition())) << "the tween no longer moves it";
    EXPECT_EQ(t.scene.objectsInOrder().size(), objects);

    copy.setPosition({5.0f, 0.5f, 5.0f});
    t.scene.createObject("Extra", &right);
    EXPECT_FALSE(t.scene.rearm(pawn, copy));
    EXPECT_TRUE(copy.position().same({5.0f, 0.5f, 5.0f}));
}

}  // namespace
}  // namespace hl
