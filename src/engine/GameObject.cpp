/*
 * Keeps an object's transform in local terms and derives world values on demand by walking up the
 * parent chain. World setters go the other way, turning a world value into a local one through the
 * parent's matrix or rotation. The local matrix and its inverse are cached, while world matrices
 * are recomputed for every query. Activation and attaching components also pass through here,
 * waking things only once the scene has begun.
 */
#include "platform/GameObject.h"

#include <cstring>

#include "engine/Rotation.h"
#include "platform/Scene.h"

namespace hl {

namespace {

// Compares bits, not values: 0 and -0 count as different, and a NaN matches itself instead of
// forcing a rebuild each time.
bool sameBits(Vec3 a, Vec3 b) { return std::memcmp(&a, &b, sizeof(Vec3)) == 0; }

}  // namespace

// The transform arithmetic, with a friend's view of each object's cached local matrix.
struct TransformMath {
    // Staleness is found on read by comparing the stored angles and scale with the current ones,
    // so setters need not invalidate anything. A rebuild also drops the cached inverse, which
    // belonged to the old matrix.
    static const GameObject::LinearCache& linear(const GameObject& o) {
        GameObject::LinearCache& c = o.linear_;
        if (!c.valid || !sameBits(c.euler, o.localEuler_) || !sameBits(c.scale, o.localScale_)) {
            const Mat3 l = Mat3::fromEuler(o.localEuler_) * Mat3::scale(o.localScale_);
            std::memcpy(c.linear, l.m, sizeof l.m);
            c.euler = o.localEuler_;
            c.scale = o.localScale_;
            c.valid = true;
            c.inverseKnown = false;
        }
        return c;
    }
    static Affine local(const GameObject& o) {
        Affine a;
        std::memcpy(a.linear.m, linear(o).linear, sizeof a.linear.m);
        a.offset = o.localPosition_;
        return a;
    }
    // The inverse of the local matrix, as Mat3::inverse gives it; false when singular.
    static bool localInverse(const GameObject& o, Mat3& out) {
        const GameObject::LinearCache& c = linear(o);
        if (!c.inverseKnown) {
            Mat3 inv;
            // `c` refers to this same cache, so what is written here is what the lines below read.
            // A singular result is remembered too and not retried until the matrix changes.
            o.linear_.invertible = toMat3(c.linear).inverse(inv);
            std::memcpy(o.linear_.inverse, inv.m, sizeof inv.m);
            o.linear_.inverseKnown = true;
        }
        std::memcpy(out.m, c.inverse, sizeof out.m);
        return c.invertible;
    }
    static Mat3 toMat3(const float (&m)[3][3]) {
        Mat3 r;
        std::memcpy(r.m, m, sizeof r.m);
        return r;
    }
};

namespace {

Affine localAffine(const GameObject& o) { return TransformMath::local(o); }

Affine worldAffine(const GameObject& o) {
    Affine a = localAffine(o);
    for (const GameObject* p = o.parent(); p; p = p->parent()) {
        const Affine pa = localAffine(*p);
        // The parent goes on the left. With an unrotated parent at x = 10 and scale 2, a child at
        // local x = 1 lands at 12.
        a = {pa.linear * a.linear, pa.apply(a.offset)};
    }
    return a;
}

// Leaves scale out, so the product stays a pure rotation that can be turned into angles or
// inverted by transposing.
Mat3 worldRotation(const GameObject& o) {
    Mat3 r = Mat3::fromEuler(o.localEulerAngles());
    for (const GameObject* p = o.parent(); p; p = p->parent()) r = Mat3::fromEuler(p->localEulerAngles()) * r;
    return r;
}

}  // namespace

GameObject::GameObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {}

GameObject::~GameObject() = default;

// Searches depth first: a match deep under the first child beats a direct second child. The object
// itself is not tested.
GameObject* GameObject::findChild(std::string_view name) const {
    for (GameObject* child : children_) {
        if (child->name_ == name) return child;
        if (GameObject* found = child->findChild(name)) return found;
    }
    return nullptr;
}

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (!o->active_) return false;
    return true;
}

void GameObject::setActive(bool active) {
    active_ = active;
    // The flag is kept even when nothing wakes; an inactive ancestor holds the subtree back.
    if (active && !destroyed_ && scene_->hasBegun() && activeInHierarchy()) scene_->wakeSubtree(*this);
}

void GameObject::setLocalEulerAngles(Vec3 d) {
    localEuler_ = {wrapDegrees(d.x), wrapDegrees(d.y), wrapDegrees(d.z)};
}

// Needs a parent: the pointer is used unchecked.
Vec3 GameObject::positionUnderParent() const { return worldAffine(*parent_).apply(localPosition_); }

void GameObject::setPosition(Vec3 world) {
    if (!parent_) {
        localPosition_ = world;
        return;
    }
    placeUnder(worldAffine(*parent_), world);
}

void GameObject::setWorldY(float y) {
    if (!parent_) {
        localPosition_.y = y;
        return;
    }
    const Affine pa = worldAffine(*parent_);
    Vec3 world = pa.apply(localPosition_);
    world.y = y;
    // Under a rotated parent, moving only the world height can change all three local coordinates.
    placeUnder(pa, world);
}

void GameObject::placeUnder(const Affine& pa, Vec3 world) {
    Mat3 inv;
    // Under a root the parent's world matrix is its local one, whose inverse is kept.
    const bool invertible = parent_->parent_ ? pa.linear.inverse(inv) : TransformMath::localInverse(*parent_, inv);
    // With the parent at x = 10 and scale 2, world x = 14 gives local 2. A parent scaled to zero
    // has no inverse, so only its offset is removed, giving 4.
    localPosition_ = invertible ? inv * (world - pa.offset) : world - pa.offset;
}

Vec3 GameObject::eulerAngles() const {
    if (!parent_) return localEuler_;
    return worldRotation(*this).toEuler();
}

void GameObject::setEulerAngles(Vec3 d) {
    if (!parent_) {
        setLocalEulerAngles(d);
        return;
    }
    // World rotation is parent times local, so local is the parent's inverse times the world
    // rotation; for a pure rotation the transpose is that inverse.
    localEuler_ = (worldRotation(*parent_).transposed() * Mat3::fromEuler(d)).toEuler();
}

// Multiplies scales per axis and ignores rotation, so it is only approximate when a rotated object
// sits under an unevenly scaled parent.
Vec3 GameObject::lossyScale() const {
    Vec3 s = localScale_;
    for (const GameObject* p = parent_; p; p = p->parent_) {
        const Vec3 ps = p->localScale_;
        s = {s.x * ps.x, s.y * ps.y, s.z * ps.z};
    }
    return s;
}

Vec3 GameObject::transformPoint(Vec3 local) const { return worldAffine(*this).apply(local); }

Component& GameObject::attach(std::unique_ptr<Component> component) {
    // The owner must be set before awake() runs, since components reach the scene through it.
    component->owner_ = this;
    Component& ref = *component;
    components_.push_back(std::move(component));
    scene_->orderDirty_ = true;
    // On a live, active object the component awakes at once and is queued as unstarted; otherwise
    // nothing is called here.
    if (scene_->hasBegun() && !destroyed_ && activeInHierarchy()) {
        ref.awoken_ = true;
        ref.awake();
        scene_->unstarted_.push_back(&ref);
    }
    return ref;
}

}  // namespace hl
