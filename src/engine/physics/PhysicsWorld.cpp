#include "engine/physics/PhysicsWorld.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/BulletAccess.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/RigidBody.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>
#include <unordered_set>

namespace hf {
using namespace bullet;

namespace {

// Object kinds behind btCollisionObject::getUserIndex().
constexpr int kBodyObject = 1;
constexpr int kColliderObject = 2;

// Bodies at rest below these speeds (m/s, rad/s) for 2 s fall asleep.
constexpr float kSleepLinear = 0.05f;
constexpr float kSleepAngular = 0.05f;
// A solid pair counts as touching while a contact point is closer than this, metres.
constexpr float kTouchDistance = 0.005f;
// Collision margin of hulls and meshes, metres (boxes, spheres and capsules keep their exact size).
constexpr float kMargin = 0.01f;

// The local poses of an object and its ancestors up to (not including) `stop`. A change of any of
// them, or of the chain itself, means the object moved or was re-parented.
class PoseWatch {
 public:
  enum class Change { None, Moved, Reparented };
  void capture(const GameObject& o, const GameObject* stop) {
    links_.clear();
    for (const GameObject* g = &o; g && g != stop; g = g->parent()) {
      const Transform& t = g->transform();
      links_.push_back({g, t.localPosition, t.localRotation, t.localScale});
    }
    stop_ = stop;
  }
  // With ownOnly, only the object's own local pose counts as a move (ancestors may move freely).
  Change check(const GameObject& o, const GameObject* stop, bool ownOnly = false) const {
    if (stop != stop_) return Change::Reparented;
    std::size_t i = 0;
    Change result = Change::None;
    for (const GameObject* g = &o; g && g != stop; g = g->parent(), ++i) {
      if (i >= links_.size() || links_[i].object != g) return Change::Reparented;
      if (ownOnly && i > 0) continue;
      const Transform& t = g->transform();
      const Link& l = links_[i];
      if (t.localPosition != l.position || t.localRotation != l.rotation || t.localScale != l.scale)
        result = Change::Moved;
    }
    if (i != links_.size()) return Change::Reparented;
    return result;
  }
  void clear() { links_.clear(); stop_ = nullptr; }

 private:
  struct Link {
    const GameObject* object;
    Vec3 position;
    Quat rotation;
    Vec3 scale;
  };
  std::vector<Link> links_;
  const GameObject* stop_ = nullptr;
};

btTransform makeTransform(const Vec3& p, const Quat& q) { return btTransform(toBt(q), toBt(p)); }

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

std::uint64_t pairKey(std::uint32_t a, std::uint32_t b) {
  if (a > b) std::swap(a, b);
  return (std::uint64_t(a) << 32) | b;
}

}  // namespace

struct BodyRec;

struct ColliderRec {
  std::uint32_t id = 0;
  std::size_t slot = 0;  // index in the world's list of colliders
  Collider* c = nullptr;
  BodyRec* body = nullptr;
  bool registered = true;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleMesh> mesh;
  std::vector<float> heights;
  btTransform offset = btTransform::getIdentity();  // the shape relative to its object's pose
  Vec3 builtScale{0, 0, 0};
  bool shapeDirty = true;
  std::unique_ptr<btCollisionObject> object;  // static colliders and triggers
  btCollisionObject* external = nullptr;      // a walker's ghost that stands for this collider
  bool inWorld = false;
  PoseWatch watch;
  bool moving() const;
  bool character() const { return external != nullptr; }
  btCollisionObject* collisionObject() const { return external ? external : object.get(); }
};

struct BodyRec {
  RigidBody* rb = nullptr;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btSphereShape> placeholder;
  std::vector<ColliderRec*> solids;
  std::vector<ColliderRec*> triggers;
  bool dirty = true;       // compound or mass needs building
  bool modeDirty = true;   // kinematic switch or filters changed: re-add to the world
  bool inWorld = false;
  bool kinematicInWorld = false;
  bool poseFromTransform = true;  // the next sync places the body where its transform is
  PoseWatch watch;
  int depth = 0;
  btVector3 preStepVelocity{0, 0, 0};
  // The last two simulated world poses, for drawing in between.
  Vec3 prevPos{0}, currPos{0};
  Quat prevRot{1, 0, 0, 0}, currRot{1, 0, 0, 0};
  int posesKept = 0;
  Vec3 initialVelocity{0, 0, 0};
  Vec3 initialAngular{0, 0, 0};
};

bool ColliderRec::moving() const { return body != nullptr || external != nullptr; }

struct JointRec {
  ConfigurableJoint* j = nullptr;
  std::unique_ptr<btGeneric6DofSpring2Constraint> constraint;
  btRigidBody* a = nullptr;
  btRigidBody* b = nullptr;
  bool dirty = true;
  // The bodies' relative turn when they were first joined: the joint's rest, kept when the joint is
  // remade (a new anchor, a body re-added) so that its limits stay where they were.
  const RigidBody* restFor = nullptr;
  bool hasRest = false;
  btMatrix3x3 rest;
};

struct TriggerPair {
  ColliderRec* a;
  ColliderRec* b;
};

// Where a box stands against a triangle, from the axes that separate a box from a triangle (the
// box's three, the triangle's normal, and the nine crossings of their edges). Bullet rounds a box
// off at its edges by its margin: it lies between the box shrunk by the margin and the whole box.
// So a triangle clear of the whole box by kSureGap has no point near it, and a triangle that cuts
// into the shrunk box (by kSureGap too) meets it; anything between is left to Bullet.
enum class BoxTriangle { Apart, Touching, Unsure };
constexpr btScalar kSureGap = 1e-3f;  // metres: well beyond a query's 1e-4 for "touching"

// A triangle's own margin (a mesh's skin) counts as part of it, `skin` metres thick.
BoxTriangle boxAgainstTriangle(const btBoxShape& box, const btTransform& toBox, const btVector3* triangle,
                               btScalar skin) {
  const btVector3 whole = box.getHalfExtentsWithMargin();
  const btVector3 core = box.getHalfExtentsWithoutMargin() - btVector3(kSureGap, kSureGap, kSureGap);
  const btVector3 v[3] = {toBox(triangle[0]), toBox(triangle[1]), toBox(triangle[2])};
  bool meetsCore = core.x() > 0 && core.y() > 0 && core.z() > 0;
  // False when this axis shows the triangle clear of the whole box.
  auto test = [&](const btVector3& axis) {
    const btScalar len = axis.length();
    if (len < btScalar(1e-6)) {
      meetsCore = false;  // edges (nearly) parallel: this axis tells nothing, so nothing is sure
      return true;
    }
    const btScalar p0 = axis.dot(v[0]), p1 = axis.dot(v[1]), p2 = axis.dot(v[2]);
    const btScalar lo = std::min({p0, p1, p2}), hi = std::max({p0, p1, p2});
    const btVector3 a = axis.absolute();
    const btScalar reach = a.dot(whole) + (kSureGap + skin) * len;
    if (lo > reach || hi < -reach) return false;
    const btScalar coreReach = a.dot(core);
    if (lo > coreReach || hi < -coreReach) meetsCore = false;
    return true;
  };
  static const btVector3 kAxes[3] = {btVector3(1, 0, 0), btVector3(0, 1, 0), btVector3(0, 0, 1)};
  for (const btVector3& a : kAxes)
    if (!test(a)) return BoxTriangle::Apart;
  const btVector3 edges[3] = {v[1] - v[0], v[2] - v[1], v[0] - v[2]};
  if (!test(edges[0].cross(edges[1]))) return BoxTriangle::Apart;
  for (const btVector3& a : kAxes)
    for (const btVector3& e : edges)
      if (!test(a.cross(e))) return BoxTriangle::Apart;
  return meetsCore ? BoxTriangle::Touching : BoxTriangle::Unsure;
}

// Whether a box surely meets the terrain: one of the ground's triangles right below the box's
// centre cuts into it (a volume standing on the ground, as round a tractor). False says nothing.
bool boxSurelyMeetsTerrain(const btCollisionObjectWrapper& boxWrap, const btCollisionObjectWrapper& terrainWrap) {
  const auto& box = static_cast<const btBoxShape&>(*boxWrap.getCollisionShape());
  const auto& ground = static_cast<const btHeightfieldTerrainShape&>(*terrainWrap.getCollisionShape());
  if (ground.getUpAxis() != 1) return false;
  // The terrain's frame, in which its triangles come, to the box's and back.
  const btTransform boxInGround = terrainWrap.getWorldTransform().inverseTimes(boxWrap.getWorldTransform());
  struct Probe : btTriangleCallback {
    const btBoxShape& box;
    btTransform toBox;
    bool sure = false;
    Probe(const btBoxShape& b, const btTransform& t) : box(b), toBox(t) {}
    void processTriangle(btVector3* triangle, int, int) override {
      if (!sure) sure = boxAgainstTriangle(box, toBox, triangle, 0) == BoxTriangle::Touching;
    }
  } probe(box, boxInGround.inverse());
  btVector3 lo, hi;
  box.getAabb(boxInGround, lo, hi);
  const btVector3 c = boxInGround.getOrigin();
  constexpr btScalar kAround = 0.25f;  // metres round the centre, across and along
  ground.processAllTriangles(&probe, btVector3(c.x() - kAround, lo.y(), c.z() - kAround),
                             btVector3(c.x() + kAround, hi.y(), c.z() + kAround));
  return probe.sure;
}

// What a query asks of the triangles of a mesh or the terrain that it meets.
class TriangleQuery {
 public:
  virtual ~TriangleQuery() = default;
  // Whether the collider of this triangle was already found touching (its other triangles can
  // add nothing).
  virtual bool foundAlready(const btCollisionObjectWrapper* triangle) const = 0;
  // The triangle (or the terrain) certainly touches: its collider is found without a narrow-phase test.
  virtual void touches(const btCollisionObjectWrapper* shape) = 0;
};

// An overlap test of a convex shape against a mesh or the terrain goes triangle by triangle. Once
// one triangle of a collider has touched, the rest of that collider cannot add to the answer
// ("touches or not"), so a query may ask for them to be skipped: their test is not run at all.
// A box (the usual volume) against a triangle is first placed by the separating axes: one clearly
// apart needs no test (its bounds alone do not show that once the box is turned, as a volume on a
// tractor on a slope is), and one cutting clearly into it touches, without Bullet's search for
// how deep it goes. Only a triangle near the box's surface goes to Bullet's test, so the answer
// is the one that test gives.
class QueryDispatcher : public btCollisionDispatcher {
 public:
  using btCollisionDispatcher::btCollisionDispatcher;
  // Set for the length of one query.
  TriangleQuery* query = nullptr;

  btCollisionAlgorithm* findAlgorithm(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                                      btPersistentManifold* manifold, ebtDispatcherQueryType type) override {
    if (query) {
      const btCollisionObjectWrapper* tri =
          b->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE   ? b
          : a->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE ? a
                                                                               : nullptr;
      if (tri && skip(*(tri == b ? a : b), *tri)) return skipped();
      // A box standing in the terrain: found at once, without going over every triangle below it.
      const btCollisionObjectWrapper* ground =
          b->getCollisionShape()->getShapeType() == TERRAIN_SHAPE_PROXYTYPE   ? b
          : a->getCollisionShape()->getShapeType() == TERRAIN_SHAPE_PROXYTYPE ? a
                                                                              : nullptr;
      const btCollisionObjectWrapper* other = ground == b ? a : b;
      if (ground && other->getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE &&
          boxSurelyMeetsTerrain(*other, *ground)) {
        query->touches(ground);
        return skipped();
      }
    }
    return btCollisionDispatcher::findAlgorithm(a, b, manifold, type);
  }

 private:
  bool skip(const btCollisionObjectWrapper& shape, const btCollisionObjectWrapper& tri) {
    if (query->foundAlready(&tri)) return true;
    if (shape.getCollisionShape()->getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
    const btTransform toBox = shape.getWorldTransform().inverseTimes(tri.getWorldTransform());
    const auto& triangle = static_cast<const btTriangleShape&>(*tri.getCollisionShape());
    switch (boxAgainstTriangle(static_cast<const btBoxShape&>(*shape.getCollisionShape()), toBox,
                               triangle.m_vertices1, triangle.getMargin())) {
      case BoxTriangle::Apart: return true;
      case BoxTriangle::Touching: query->touches(&tri); return true;
      case BoxTriangle::Unsure: return false;
    }
    return false;
  }

  btCollisionAlgorithm* skipped() {
    btCollisionAlgorithmConstructionInfo ci(this, 0);
    return new (allocateCollisionAlgorithm(sizeof(Skipped))) Skipped(ci);
  }

  struct Skipped : btCollisionAlgorithm {
    explicit Skipped(const btCollisionAlgorithmConstructionInfo& ci) : btCollisionAlgorithm(ci) {}
    void processCollision(const btCollisionObjectWrapper*, const btCollisionObjectWrapper*, const btDispatcherInfo&,
                          btManifoldResult*) override {}
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
      return 1;
    }
    void getAllContactManifolds(btManifoldArray&) override {}
  };
};

// Bullet's pools of contact manifolds and collision algorithms, sized for the pairs of colliders
// that touch in a level at once (a few hundred at most); past that it takes memory from the heap.
// Its default of 4096 each is 4 MB held by every world.
namespace {
btDefaultCollisionConstructionInfo poolSizes() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 512;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
  return info;
}
}  // namespace

struct PhysicsWorld::Impl {
  btDefaultCollisionConfiguration config{poolSizes()};
  QueryDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld dyn{&dispatcher, &broadphase, &solver, &config};
  btGhostPairCallback ghostPairs;

  // In the order they were added. A removed collider leaves an empty slot until a good share of them
  // are empty, so that unloading many colliders costs time in proportion to their number.
  std::vector<std::unique_ptr<ColliderRec>> colliders;
  std::size_t emptyColliderSlots = 0;
  std::vector<std::unique_ptr<BodyRec>> bodies;
  std::vector<std::unique_ptr<JointRec>> joints;
  std::unordered_map<const GameObject*, BodyRec*> bodyByObject;
  std::vector<StepHook*> hooks;
  std::uint32_t nextId = 1;
  bool ownersDirty = true;

  // Local poses of interpolated bodies while they show their in-between pose.
  struct Shown {
    BodyRec* body;
    Vec3 localPosition;
    Quat localRotation;
  };
  std::vector<Shown> shown;

  std::unordered_map<std::uint64_t, TriggerPair> triggerPairs;
  std::unordered_set<std::uint64_t> touching;

  Impl() {
    dyn.setGravity(btVector3(0, -9.81f, 0));
    broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostPairs);
    // Static colliders only need their bounds refreshed when they move, which sync() does.
    dyn.setForceUpdateAllAabbs(false);
    dyn.getSolverInfo().m_numIterations = 20;
  }
  ~Impl() {
    for (auto& j : joints) removeJoint(*j);
    for (auto& b : bodies) removeBodyFromWorld(*b);
    for (auto& c : colliders)
      if (c) removeObject(*c);
  }

  // --- records

  ColliderRec* rec(Collider& c) { return static_cast<ColliderRec*>(c.rec_); }
  BodyRec* rec(RigidBody& b) { return static_cast<BodyRec*>(b.rec_); }

  ColliderRec* colliderOf(const btCollisionObject* o, int childIndex) const {
    if (!o) return nullptr;
    if (o->getUserIndex() == kColliderObject) return static_cast<ColliderRec*>(o->getUserPointer());
    if (o->getUserIndex() == kBodyObject) {
      auto* b = static_cast<BodyRec*>(o->getUserPointer());
      if (b->solids.empty()) return nullptr;
      if (childIndex >= 0 && childIndex < b->compound->getNumChildShapes())
        return static_cast<ColliderRec*>(b->compound->getChildShape(childIndex)->getUserPointer());
      return b->solids.front();
    }
    return nullptr;
  }

  static ColliderRec* fromWrapper(const btCollisionObjectWrapper* w, const PhysicsWorld::Impl& self) {
    for (const btCollisionObjectWrapper* p = w; p; p = p->m_parent)
      if (p->m_shape && p->m_shape->getUserPointer()) return static_cast<ColliderRec*>(p->m_shape->getUserPointer());
    return self.colliderOf(w->getCollisionObject(), w->m_index);
  }

  void addCollider(Collider& c) {
    auto r = std::make_unique<ColliderRec>();
    r->id = nextId++;
    r->c = &c;
    c.rec_ = r.get();
    r->slot = colliders.size();
    colliders.push_back(std::move(r));
    ownersDirty = true;
  }

  void addBody(RigidBody& b) {
    auto r = std::make_unique<BodyRec>();
    r->rb = &b;
    b.rec_ = r.get();
    bodyByObject[&b.gameObject()] = r.get();
    bodies.push_back(std::move(r));
    ownersDirty = true;
  }

  void removeObject(ColliderRec& r) {
    if (r.inWorld && r.object) dyn.removeCollisionObject(r.object.get());
    r.inWorld = false;
  }

  void removeBodyFromWorld(BodyRec& b) {
    if (!b.inWorld) return;
    // Joints on this body go first: Bullet keeps pointers to both bodies.
    for (auto& j : joints)
      if (j->constraint && (j->a == b.body.get() || j->b == b.body.get())) {
        removeJoint(*j);
        j->dirty = true;
      }
    dyn.removeRigidBody(b.body.get());
    b.inWorld = false;
  }

  void addJoint(ConfigurableJoint& j) {
    auto r = std::make_unique<JointRec>();
    r->j = &j;
    j.rec_ = r.get();
    joints.push_back(std::move(r));
  }

  void dropJoint(ConfigurableJoint& j) {
    auto* r = static_cast<JointRec*>(j.rec_);
    if (!r) return;
    j.rec_ = nullptr;
    removeJoint(*r);
    joints.erase(std::find_if(joints.begin(), joints.end(), [r](auto& p) { return p.get() == r; }));
  }

  void removeJoint(JointRec& j) {
    if (j.constraint) dyn.removeConstraint(j.constraint.get());
    j.constraint.reset();
    j.a = j.b = nullptr;
  }

  // Ends every overlap and contact of a collider, with exits delivered at once.
  void endPairsOf(ColliderRec& r) {
    std::vector<std::pair<Collider*, Collider*>> exits;
    for (auto it = triggerPairs.begin(); it != triggerPairs.end();) {
      if (it->second.a == &r || it->second.b == &r) {
        exits.push_back({it->second.a->c, it->second.b->c});
        it = triggerPairs.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = touching.begin(); it != touching.end();) {
      const std::uint32_t lo = std::uint32_t(*it >> 32), hi = std::uint32_t(*it);
      if (lo == r.id || hi == r.id)
        it = touching.erase(it);
      else
        ++it;
    }
    for (auto& [a, b] : exits) deliverTrigger(*a, *b, &Component::onTriggerExit);
  }

  void removeCollider(Collider& c) {
    ColliderRec* r = rec(c);
    if (!r) return;
    r->registered = false;
    c.rec_ = nullptr;
    endPairsOf(*r);
    detachFromBody(*r);
    removeObject(*r);
    if (r->external) r->external->setUserPointer(nullptr), r->external->setUserIndex(-1);
    colliders[r->slot].reset();
    if (++emptyColliderSlots > 64 && emptyColliderSlots * 2 > colliders.size()) {
      std::erase_if(colliders, [](const auto& p) { return !p; });
      for (std::size_t i = 0; i < colliders.size(); ++i) colliders[i]->slot = i;
      emptyColliderSlots = 0;
    }
  }

  void removeBody(RigidBody& b) {
    BodyRec* r = rec(b);
    if (!r) return;
    b.rec_ = nullptr;
    restoreShown();
    removeBodyFromWorld(*r);
    for (auto* c : r->solids) c->body = nullptr, c->shapeDirty = true;
    for (auto* c : r->triggers) c->body = nullptr;
    bodyByObject.erase(&b.gameObject());
    bodies.erase(std::find_if(bodies.begin(), bodies.end(), [r](auto& p) { return p.get() == r; }));
    ownersDirty = true;
  }

  void detachFromBody(ColliderRec& r) {
    if (!r.body) return;
    auto& s = r.body->solids;
    s.erase(std::remove(s.begin(), s.end(), &r), s.end());
    auto& t = r.body->triggers;
    t.erase(std::remove(t.begin(), t.end(), &r), t.end());
    r.body->dirty = true;
    r.body = nullptr;
  }

  // --- shapes

  BodyRec* nearestBody(const GameObject& o) const {
    for (const GameObject* g = &o; g; g = g->parent()) {
      auto it = bodyByObject.find(g);
      if (it != bodyByObject.end()) return it->second;
    }
    return nullptr;
  }

  void assignOwners() {
    ownersDirty = false;
    for (auto& up : colliders) {
      if (!up) continue;
      ColliderRec& r = *up;
      BodyRec* b = r.character() ? nullptr : nearestBody(r.c->gameObject());
      const bool trigger = r.c->isTrigger();
      const bool listed = r.body && (trigger ? std::count(r.body->triggers.begin(), r.body->triggers.end(), &r)
                                             : std::count(r.body->solids.begin(), r.body->solids.end(), &r));
      if (b == r.body && (listed || !b)) continue;
      detachFromBody(r);
      removeObject(r);
      r.body = b;
      r.shapeDirty = true;
      r.watch.clear();
      if (b) {
        (trigger ? b->triggers : b->solids).push_back(&r);
        b->dirty = true;
      }
    }
  }

  void buildShape(ColliderRec& r, const Vec3& scaleIn) {
    const Vec3 s = glm::abs(scaleIn);
    r.mesh.reset();
    r.offset = btTransform::getIdentity();
    Collider& c = *r.c;
    switch (c.shape()) {
      case Collider::Shape::Box: {
        auto& b = static_cast<BoxCollider&>(c);
        const Vec3 half = glm::max(glm::abs(b.size()) * s * 0.5f, Vec3(1e-4f));
        r.shape = std::make_unique<btBoxShape>(toBt(half));
        r.shape->setMargin(std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z})));
        r.offset.setOrigin(toBt(b.center() * scaleIn));
        break;
      }
      case Collider::Shape::Sphere: {
        auto& sp = static_cast<SphereCollider&>(c);
        r.shape = std::make_unique<btSphereShape>(std::max(1e-4f, sp.radius() * std::max({s.x, s.y, s.z})));
        r.offset.setOrigin(toBt(sp.center() * scaleIn));
        break;
      }
      case Collider::Shape::Capsule: {
        auto& cp = static_cast<CapsuleCollider&>(c);
        const int ax = cp.direction();
        const float along = s[ax];
        const float across = std::max(s[(ax + 1) % 3], s[(ax + 2) % 3]);
        const float radius = std::max(1e-4f, cp.radius() * across);
        const float cylinder = std::max(0.0f, cp.height() * along - 2 * radius);
        if (ax == 0)
          r.shape = std::make_unique<btCapsuleShapeX>(radius, cylinder);
        else if (ax == 2)
          r.shape = std::make_unique<btCapsuleShapeZ>(radius, cylinder);
        else
          r.shape = std::make_unique<btCapsuleShape>(radius, cylinder);
        r.offset.setOrigin(toBt(cp.center() * scaleIn));
        break;
      }
      case Collider::Shape::ConvexHull:
      case Collider::Shape::Mesh: {
        const std::vector<Vec3>& pts = c.shape() == Collider::Shape::ConvexHull
                                           ? static_cast<ConvexHullCollider&>(c).points()
                                           : static_cast<MeshCollider&>(c).vertices();
        if (c.shape() == Collider::Shape::Mesh && !r.body && !static_cast<MeshCollider&>(c).indices().empty()) {
          auto& m = static_cast<MeshCollider&>(c);
          r.mesh = std::make_unique<btTriangleMesh>();
          const auto& idx = m.indices();
          for (std::size_t i = 0; i + 2 < idx.size(); i += 3)
            r.mesh->addTriangle(toBt(pts[idx[i]] * scaleIn), toBt(pts[idx[i + 1]] * scaleIn),
                                toBt(pts[idx[i + 2]] * scaleIn), true);
          auto bvh = std::make_unique<btBvhTriangleMeshShape>(r.mesh.get(), true);
          bvh->setMargin(kMargin);
          r.shape = std::move(bvh);
          break;
        }
        if (c.shape() == Collider::Shape::Mesh && r.body)
          log("Mesh collider on '{}' is part of a body: it collides as its convex hull", c.gameObject().name());
        if (pts.empty()) {
          // Nothing to collide with (a mesh that was refused).
          r.shape = std::make_unique<btEmptyShape>();
          break;
        }
        auto hull = std::make_unique<btConvexHullShape>();
        for (const Vec3& p : pts) hull->addPoint(toBt(p * scaleIn), false);
        hull->recalcLocalAabb();
        hull->setMargin(kMargin);
        r.shape = std::move(hull);
        break;
      }
      case Collider::Shape::Terrain: {
        auto& t = static_cast<TerrainCollider&>(c);
        if (t.resolutionX() < 2 || t.resolutionZ() < 2) {
          r.shape = std::make_unique<btBoxShape>(btVector3(1e-4f, 1e-4f, 1e-4f));
          break;
        }
        r.heights.resize(t.heights().size());
        for (std::size_t i = 0; i < r.heights.size(); ++i) r.heights[i] = t.heights()[i] * s.y;
        const float lo = t.minHeight() * s.y, hi = std::max(t.maxHeight() * s.y, lo + 1e-3f);
        auto hf = std::make_unique<btHeightfieldTerrainShape>(t.resolutionX(), t.resolutionZ(), r.heights.data(), lo,
                                                              hi, 1, false);
        const float dx = t.size().x * s.x / float(t.resolutionX() - 1);
        const float dz = t.size().y * s.z / float(t.resolutionZ() - 1);
        hf->setLocalScaling(btVector3(dx, 1, dz));
        // Bullet centres the field on its bounds; our terrain starts at the object's origin.
        r.offset.setOrigin(btVector3(t.size().x * s.x * 0.5f, (lo + hi) * 0.5f, t.size().y * s.z * 0.5f));
        r.shape = std::move(hf);
        break;
      }
    }
    r.shape->setUserPointer(&r);
    r.builtScale = scaleIn;
    r.shapeDirty = false;
  }

  // World pose of the collider's shape.
  btTransform shapeWorld(ColliderRec& r) {
    const Transform& t = r.c->gameObject().transform();
    return makeTransform(t.position(), t.rotation()) * r.offset;
  }

  void applyMaterial(btCollisionObject& o, const Collider& c) {
    o.setFriction(c.friction());
    o.setRestitution(c.restitution());
  }

  void placeObject(ColliderRec& r) {
    const Transform& t = r.c->gameObject().transform();
    const Vec3 scale = t.lossyScale();
    if (r.shapeDirty || scale != r.builtScale) {
      removeObject(r);
      r.object.reset();
      buildShape(r, scale);
    }
    if (!r.object) {
      r.object = std::make_unique<btCollisionObject>();
      r.object->setCollisionShape(r.shape.get());
      r.object->setUserIndex(kColliderObject);
      r.object->setUserPointer(&r);
    }
    applyMaterial(*r.object, *r.c);
    r.object->setWorldTransform(shapeWorld(r));
    const bool trigger = r.c->isTrigger();
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    r.object->setCollisionFlags(flags);
    if (!r.inWorld) {
      if (trigger)
        dyn.addCollisionObject(r.object.get(), kTrigger, kQuery);
      else
        dyn.addCollisionObject(r.object.get(), kStatic, kDynamic | kCharacter | kQuery);
      r.object->forceActivationState(ISLAND_SLEEPING);
      r.inWorld = true;
    } else {
      dyn.updateSingleAabb(r.object.get());
    }
  }

  btTransform bodyFrame(BodyRec& b) {
    const Transform& t = b.rb->gameObject().transform();
    const Quat q = t.rotation();
    return makeTransform(t.position() + q * b.rb->centerOfMass(), q);
  }

  void buildBody(BodyRec& b) {
    RigidBody& rb = *b.rb;
    const bool fresh = !b.body;
    if (fresh) {
      b.placeholder = std::make_unique<btSphereShape>(0.05f);
      btRigidBody::btRigidBodyConstructionInfo info(rb.mass(), nullptr, b.placeholder.get());
      b.body = std::make_unique<btRigidBody>(info);
      b.body->setUserIndex(kBodyObject);
      b.body->setUserPointer(&b);
      b.body->setSleepingThresholds(kSleepLinear, kSleepAngular);
    }
    removeBodyFromWorld(b);
    const btTransform frame = bodyFrame(b);
    const btTransform inv = frame.inverse();
    b.compound = std::make_unique<btCompoundShape>(true, int(b.solids.size()));
    float friction = 0.6f, restitution = 0;
    float smallest = 1e9f;
    for (ColliderRec* r : b.solids) {
      const Transform& t = r->c->gameObject().transform();
      if (r->shapeDirty || t.lossyScale() != r->builtScale) buildShape(*r, t.lossyScale());
      b.compound->addChildShape(inv * shapeWorld(*r), r->shape.get());
      r->watch.capture(r->c->gameObject(), &rb.gameObject());
      friction = r->c->friction();
      restitution = r->c->restitution();
      btVector3 lo, hi;
      r->shape->getAabb(btTransform::getIdentity(), lo, hi);
      const btVector3 ext = hi - lo;
      smallest = std::min({smallest, ext.x(), ext.y(), ext.z()});
    }
    btCollisionShape* shape = b.solids.empty() ? static_cast<btCollisionShape*>(b.placeholder.get()) : b.compound.get();
    b.body->setCollisionShape(shape);
    int flags = b.body->getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (b.solids.empty()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    b.body->setCollisionFlags(flags);
    b.body->setFriction(friction);
    b.body->setRestitution(restitution);
    if (rb.continuousCollision() && smallest < 1e8f) {
      // Sweep a sphere a little smaller than the thinnest part when a step moves farther than it.
      b.body->setCcdMotionThreshold(smallest * 0.5f);
      b.body->setCcdSweptSphereRadius(smallest * 0.4f);
    } else {
      b.body->setCcdMotionThreshold(0);
    }
    if (fresh || b.poseFromTransform) {
      b.body->setWorldTransform(frame);
      b.body->setInterpolationWorldTransform(frame);
      b.poseFromTransform = false;
      b.watch.capture(rb.gameObject(), nullptr);
    }
    if (fresh) {
      b.body->setLinearVelocity(toBt(b.initialVelocity));
      b.body->setAngularVelocity(toBt(glm::radians(b.initialAngular)));
    }
    b.dirty = false;
    b.modeDirty = true;
  }

  void applyMode(BodyRec& b) {
    RigidBody& rb = *b.rb;
    removeBodyFromWorld(b);
    btRigidBody& body = *b.body;
    btVector3 inertia(0, 0, 0);
    if (rb.isKinematic()) {
      body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      body.setMassProps(0, inertia);
      body.setLinearVelocity(btVector3(0, 0, 0));
      body.setAngularVelocity(btVector3(0, 0, 0));
      body.forceActivationState(DISABLE_DEACTIVATION);
      dyn.addRigidBody(&body, kStatic, kDynamic | kCharacter | kQuery);
    } else {
      body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
      body.getCollisionShape()->calculateLocalInertia(rb.mass(), inertia);
      body.setMassProps(rb.mass(), inertia);
      body.updateInertiaTensor();
      if (body.getActivationState() == DISABLE_DEACTIVATION) body.forceActivationState(ACTIVE_TAG);
      body.activate(true);
      dyn.addRigidBody(&body, kDynamic, kDynamic | kStatic | kCharacter | kQuery);
    }
    // Bullet's friction acts in one direction at a time (the way the contact slid before the
    // step); an anchored contact also pulls back to where it first touched while it grips.
    if (rb.anchoredFriction())
      body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_HAS_FRICTION_ANCHOR);
    else
      body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_HAS_FRICTION_ANCHOR);
    // addRigidBody sets the world's gravity; ours may be off for this body.
    body.setGravity(rb.useGravity() ? dyn.getGravity() : btVector3(0, 0, 0));
    body.setDamping(std::clamp(rb.drag() * 0.02f, 0.0f, 1.0f), std::clamp(rb.angularDrag() * 0.02f, 0.0f, 1.0f));
    const unsigned c = rb.constraints();
    body.setLinearFactor(btVector3(c & RigidBody::FreezePositionX ? 0 : 1, c & RigidBody::FreezePositionY ? 0 : 1,
                                   c & RigidBody::FreezePositionZ ? 0 : 1));
    body.setAngularFactor(btVector3(c & RigidBody::FreezeRotationX ? 0 : 1, c & RigidBody::FreezeRotationY ? 0 : 1,
                                    c & RigidBody::FreezeRotationZ ? 0 : 1));
    b.inWorld = true;
    b.kinematicInWorld = rb.isKinematic();
    b.modeDirty = false;
  }

  static int depthOf(const GameObject& o) {
    int d = 0;
    for (const GameObject* g = o.parent(); g; g = g->parent()) ++d;
    return d;
  }

  void buildJoint(JointRec& jr) {
    removeJoint(jr);
    ConfigurableJoint& j = *jr.j;
    RigidBody* own = j.gameObject().getComponent<RigidBody>();
    BodyRec* a = own ? rec(*own) : nullptr;
    RigidBody* other = j.connectedBody();
    BodyRec* b = other ? rec(*other) : nullptr;
    jr.dirty = false;
    if (!a || !a->inWorld || (other && (!b || !b->inWorld))) return;
    const btTransform fa = a->body->getWorldTransform();
    // The anchor frame, in the Bullet body's frame (which sits at the centre of mass).
    btTransform frameA = btTransform::getIdentity();
    frameA.setOrigin(toBt(j.anchor() - own->centerOfMass()));
    const btTransform anchorWorld = fa * frameA;
    btTransform frameB;
    if (b) {
      const btTransform fb = b->body->getWorldTransform();
      if (j.autoConfigure_) j.connectedAnchor_ = fromBt(fb.inverse() * anchorWorld.getOrigin()) + other->centerOfMass();
      if (!jr.hasRest || jr.restFor != other) {
        jr.rest = fb.getBasis().transpose() * fa.getBasis();
        jr.restFor = other;
        jr.hasRest = true;
      }
      frameB.setBasis(jr.rest);
      frameB.setOrigin(toBt(j.connectedAnchor_ - other->centerOfMass()));
      jr.constraint = std::make_unique<btGeneric6DofSpring2Constraint>(*a->body, *b->body, frameA, frameB, RO_YXZ);
    } else {
      if (j.autoConfigure_) j.connectedAnchor_ = fromBt(anchorWorld.getOrigin());
      jr.constraint = std::make_unique<btGeneric6DofSpring2Constraint>(*a->body, frameA, RO_YXZ);
      if (!jr.hasRest || jr.restFor != nullptr) {
        jr.rest = anchorWorld.getBasis();
        jr.restFor = nullptr;
        jr.hasRest = true;
      }
      // With one body Bullet takes the frame as the world's; put the world anchor where asked.
      btTransform world(jr.rest, toBt(j.connectedAnchor_));
      jr.constraint->setFrames(world, frameA);
    }
    auto& c = *jr.constraint;
    for (int i = 0; i < 3; ++i) {
      switch (j.linear_[i]) {
        case ConfigurableJoint::Motion::Locked: c.setLimit(i, 0, 0); break;
        case ConfigurableJoint::Motion::Limited: c.setLimit(i, -j.linearLimit_, j.linearLimit_); break;
        case ConfigurableJoint::Motion::Free: c.setLimit(i, 1, -1); break;
      }
      switch (j.angular_[i]) {
        case ConfigurableJoint::Motion::Locked: c.setLimit(3 + i, 0, 0); break;
        case ConfigurableJoint::Motion::Limited:
          c.setLimit(3 + i, glm::radians(j.angularLow_[i]), glm::radians(j.angularHigh_[i]));
          break;
        case ConfigurableJoint::Motion::Free: c.setLimit(3 + i, 1, -1); break;
      }
    }
    // Bodies joined by a joint do not collide with each other (a drawbar inside a hitch).
    dyn.addConstraint(&c, true);
    jr.a = a->body.get();
    jr.b = b ? b->body.get() : nullptr;
    a->body->activate(true);
    if (b) b->body->activate(true);
  }

  // --- the step

  void sync() {
    if (ownersDirty) assignOwners();
    // Colliders re-parented under or out of a body change owner.
    for (auto& up : colliders) {
      if (!up) continue;
      ColliderRec& r = *up;
      if (r.character()) continue;
      const GameObject* stop = r.body ? &r.body->rb->gameObject() : nullptr;
      if (r.watch.check(r.c->gameObject(), stop) == PoseWatch::Change::Reparented && (r.inWorld || r.body)) {
        if (nearestBody(r.c->gameObject()) != r.body) {
          assignOwners();
          break;
        }
      }
    }
    for (auto& up : bodies) {
      BodyRec& b = *up;
      if (!b.dirty && b.body) {
        // A collider of the body moved on it, or its scale changed.
        for (ColliderRec* r : b.solids)
          if (r->shapeDirty || r->watch.check(r->c->gameObject(), &b.rb->gameObject()) != PoseWatch::Change::None ||
              r->c->gameObject().transform().lossyScale() != r->builtScale) {
            b.dirty = true;
            break;
          }
      }
      // Moved by code since the last step: the body goes where its transform is. A dynamic body
      // only follows changes of its own pose; a kinematic one also follows its parents.
      if (b.body) {
        const auto change = b.watch.check(b.rb->gameObject(), nullptr, !b.rb->isKinematic());
        if (change == PoseWatch::Change::Moved || (change == PoseWatch::Change::Reparented && b.rb->isKinematic()))
          b.poseFromTransform = true;
        else if (change == PoseWatch::Change::Reparented)
          b.watch.capture(b.rb->gameObject(), nullptr);
      }
      if (b.dirty || !b.body) buildBody(b);
      if (b.poseFromTransform) {
        const btTransform frame = bodyFrame(b);
        if (b.kinematicInWorld && b.inWorld) {
          // Kinematic bodies move (Bullet derives their velocity from the change).
          b.body->setWorldTransform(frame);
        } else {
          b.body->setWorldTransform(frame);
          b.body->setInterpolationWorldTransform(frame);
          b.body->activate(true);
        }
        if (b.inWorld) dyn.updateSingleAabb(b.body.get());
        b.poseFromTransform = false;
        b.watch.capture(b.rb->gameObject(), nullptr);
      }
      if (b.modeDirty) applyMode(b);
    }
    for (auto& up : colliders) {
      if (!up) continue;
      ColliderRec& r = *up;
      if (r.character()) continue;
      if (r.body && !r.c->isTrigger()) continue;  // part of the body's compound
      if (r.body) {
        // A trigger carried by a body follows it.
        placeObject(r);
        continue;
      }
      if (!r.inWorld || r.shapeDirty || r.watch.check(r.c->gameObject(), nullptr) != PoseWatch::Change::None) {
        placeObject(r);
        r.watch.capture(r.c->gameObject(), nullptr);
      }
    }
    for (auto& j : joints) {
      BodyRec* a = nullptr;
      if (auto* own = j->j->gameObject().getComponent<RigidBody>()) a = rec(*own);
      RigidBody* other = j->j->connectedBody();
      BodyRec* b = other ? rec(*other) : nullptr;
      const btRigidBody* pa = a && a->inWorld ? a->body.get() : nullptr;
      const btRigidBody* pb = b && b->inWorld ? b->body.get() : nullptr;
      if (j->dirty || pa != j->a || pb != j->b || (other && !pb)) buildJoint(*j);
    }
  }

  void writeBack() {
    // Parents first: a child's local pose is computed against its parent's new pose. Depths
    // change when objects are re-parented, so they are taken afresh (a handful of bodies).
    for (auto& b : bodies) b->depth = depthOf(b->rb->gameObject());
    std::stable_sort(bodies.begin(), bodies.end(), [](auto& x, auto& y) { return x->depth < y->depth; });
    for (auto& up : bodies) {
      BodyRec& b = *up;
      if (!b.inWorld || b.kinematicInWorld) continue;
      const btTransform& w = b.body->getWorldTransform();
      const Quat q = glm::normalize(fromBt(w.getRotation()));
      const Vec3 p = fromBt(w.getOrigin()) - q * b.rb->centerOfMass();
      if (!finite(p)) continue;
      Transform& t = b.rb->gameObject().transform();
      t.setPositionAndRotation(p, q);
      b.watch.capture(b.rb->gameObject(), nullptr);
      b.prevPos = b.posesKept ? b.currPos : p;
      b.prevRot = b.posesKept ? b.currRot : q;
      b.currPos = p;
      b.currRot = q;
      b.posesKept = std::min(b.posesKept + 1, 2);
    }
    for (auto& up : colliders)
      if (up && up->body && up->c->isTrigger() && up->inWorld) {
        up->object->setWorldTransform(shapeWorld(*up));
        dyn.updateSingleAabb(up->object.get());
      }
  }

  struct TriggerCallback : btCollisionWorld::ContactResultCallback, TriangleQuery {
    const Impl& impl;
    const btCollisionObject* self;
    bool selfMoves;
    const BodyRec* selfBody;
    std::vector<ColliderRec*> found;
    // `body`: the body whose own parts are skipped (none for a probe that asks for everything).
    TriggerCallback(const Impl& i, const btCollisionObject* s, bool moves, const BodyRec* body)
        : impl(i), self(s), selfMoves(moves), selfBody(body) {
      m_collisionFilterGroup = kQuery;
      m_collisionFilterMask = -1;
    }
    // Only what can pair is tested, not computed and thrown away: a trigger that stands still
    // pairs only with what moves (its narrow phase against the static scenery, the terrain under a
    // bay or a gate, is skipped), and a trigger on a body never pairs with that body's own parts
    // (the entry volume round a tractor and the tractor's colliders).
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      if (!ContactResultCallback::needsCollision(proxy)) return false;
      const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      if (selfBody && o->getUserIndex() == kBodyObject && o->getUserPointer() == selfBody) return false;
      const auto* rec = o->getUserIndex() == kColliderObject ? static_cast<const ColliderRec*>(o->getUserPointer()) : nullptr;
      if (selfBody && rec && rec->body == selfBody) return false;
      if (selfMoves) return true;
      return !rec || rec->moving();
    }
    bool foundAlready(const btCollisionObjectWrapper* w) const override {
      const ColliderRec* r = fromWrapper(w, impl);
      return r && std::find(found.begin(), found.end(), r) != found.end();
    }
    void touches(const btCollisionObjectWrapper* w) override { add(fromWrapper(w, impl)); }
    void add(ColliderRec* r) {
      if (r && std::find(found.begin(), found.end(), r) == found.end()) found.push_back(r);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
      if (cp.getDistance() > 1e-4f) return 0;
      const btCollisionObjectWrapper* other = w0->getCollisionObject() == self ? w1 : w0;
      add(fromWrapper(other, impl));
      return 0;
    }
  };

  // What touches `object`, each collider once; a mesh or the terrain stops being tested once one
  // of its triangles touched.
  void contactTest(btCollisionObject* object, TriggerCallback& cb) {
    dispatcher.query = &cb;
    dyn.contactTest(object, cb);
    dispatcher.query = nullptr;
  }

  bool pairCounts(const ColliderRec& a, const ColliderRec& b) const {
    if (&a == &b) return false;
    if (!a.c->isTrigger() && !b.c->isTrigger()) return false;
    if (!a.moving() && !b.moving()) return false;
    if (a.body && a.body == b.body) return false;  // parts of one body
    return true;
  }

  void findTriggerPairs(std::unordered_map<std::uint64_t, TriggerPair>& now) {
    for (auto& up : colliders) {
      if (!up) continue;
      ColliderRec& t = *up;
      if (!t.c->isTrigger() || !t.collisionObject() || !t.inWorld) continue;
      TriggerCallback cb(*this, t.collisionObject(), t.moving(), t.body);
      contactTest(t.collisionObject(), cb);
      for (ColliderRec* o : cb.found) {
        if (!o->registered || !pairCounts(t, *o)) continue;
        const std::uint64_t key = pairKey(t.id, o->id);
        if (now.count(key)) continue;
        now[key] = TriggerPair{t.id < o->id ? &t : o, t.id < o->id ? o : &t};
      }
    }
  }

  struct ContactEvent {
    ColliderRec* a;
    ColliderRec* b;
    Vec3 point, normalOnB;
    Vec3 velA, velB;
  };

  void findContacts(std::vector<ContactEvent>& enters) {
    std::unordered_set<std::uint64_t> now;
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
      btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      const btCollisionObject* o0 = m->getBody0();
      const btCollisionObject* o1 = m->getBody1();
      if (o0->getUserIndex() != kBodyObject && o1->getUserIndex() != kBodyObject) continue;
      for (int k = 0; k < m->getNumContacts(); ++k) {
        const btManifoldPoint& pt = m->getContactPoint(k);
        if (pt.getDistance() > kTouchDistance) continue;
        ColliderRec* a = colliderOf(o0, pt.m_index0);
        ColliderRec* b = colliderOf(o1, pt.m_index1);
        if (!a || !b || a->character() || b->character() || a->c->isTrigger() || b->c->isTrigger()) continue;
        if (a->body && a->body == b->body) continue;
        const bool dynA = a->body && !a->body->kinematicInWorld, dynB = b->body && !b->body->kinematicInWorld;
        if (!dynA && !dynB) continue;
        const std::uint64_t key = pairKey(a->id, b->id);
        if (!now.insert(key).second) continue;
        if (touching.count(key)) continue;
        ContactEvent e{a, b, fromBt(pt.getPositionWorldOnB()), fromBt(pt.m_normalWorldOnB), {}, {}};
        if (a->body) e.velA = fromBt(a->body->preStepVelocity);
        if (b->body) e.velB = fromBt(b->body->preStepVelocity);
        enters.push_back(e);
      }
    }
    touching = std::move(now);
  }

  using TriggerHook = void (Component::*)(Collider&);

  // Calls `fn` on every enabled component of the collider's object and of its body's object.
  template <class Fn>
  static void forReceivers(Collider& self, Fn&& fn) {
    GameObject& own = self.gameObject();
    RigidBody* body = self.attachedRigidbody();
    GameObject* objects[2] = {&own, body && &body->gameObject() != &own ? &body->gameObject() : nullptr};
    for (GameObject* o : objects) {
      if (!o || o->destroyed() || !o->activeInHierarchy()) continue;
      const auto comps = o->components();  // hooks may add or remove components
      for (auto& c : comps)
        if (c->created() && c->isActiveAndEnabled()) fn(*c);
    }
  }

  static void deliverTrigger(Collider& a, Collider& b, TriggerHook hook) {
    forReceivers(a, [&](Component& c) { (c.*hook)(b); });
    forReceivers(b, [&](Component& c) { (c.*hook)(a); });
  }

  void notify() {
    std::unordered_map<std::uint64_t, TriggerPair> now;
    findTriggerPairs(now);
    struct Event {
      Ref<Collider> a, b;
      TriggerHook hook;
    };
    std::vector<Event> events;
    for (auto& [key, p] : now) {
      auto it = triggerPairs.find(key);
      if (it == triggerPairs.end())
        events.push_back({p.a->c, p.b->c, &Component::onTriggerEnter});
      else
        events.push_back({p.a->c, p.b->c, &Component::onTriggerStay});
    }
    for (auto& [key, p] : triggerPairs)
      if (!now.count(key)) events.push_back({p.a->c, p.b->c, &Component::onTriggerExit});
    triggerPairs = std::move(now);
    // The same order every run: by the pair's colliders.
    std::vector<ContactEvent> contacts;
    findContacts(contacts);

    for (auto& e : events) {
      Collider* a = e.a.get();
      Collider* b = e.b.get();
      if (!a || !b) continue;
      // A pair ended by a hook earlier in this loop already had its exit.
      if (e.hook != &Component::onTriggerExit && (!a->rec_ || !b->rec_)) continue;
      deliverTrigger(*a, *b, e.hook);
    }
    for (auto& e : contacts) {
      Ref<Collider> ra(e.a->c), rbb(e.b->c);
      if (!ra || !rbb) continue;
      Collider* a = ra.get();
      Collider* b = rbb.get();
      Collision forA{b, b->attachedRigidbody(), &b->gameObject(), e.point, e.normalOnB, e.velB - e.velA};
      Collision forB{a, a->attachedRigidbody(), &a->gameObject(), e.point, -e.normalOnB, e.velA - e.velB};
      forReceivers(*a, [&](Component& c) { c.onCollisionEnter(forA); });
      if (ra && rbb && b->rec_) forReceivers(*b, [&](Component& c) { c.onCollisionEnter(forB); });
    }
  }

  // Interpolated bodies show the pose `alpha` of the way from their last step but one to their last.
  void showInBetween(float alpha) {
    restoreShown();
    for (auto& up : bodies) {
      BodyRec& b = *up;
      if (!b.rb->interpolate() || !b.inWorld || b.kinematicInWorld || b.posesKept < 2) continue;
      Transform& t = b.rb->gameObject().transform();
      // Moved by code since the last step: it shows where it was put.
      if (b.watch.check(b.rb->gameObject(), nullptr, true) != PoseWatch::Change::None) continue;
      shown.push_back({&b, t.localPosition, t.localRotation});
      t.setPositionAndRotation(lerp(b.prevPos, b.currPos, alpha), glm::slerp(b.prevRot, b.currRot, alpha));
    }
  }
  void restoreShown() {
    // Children first, in case a body's parent is shown too (locals do not depend on it anyway).
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
      Transform& t = it->body->rb->gameObject().transform();
      t.localPosition = it->localPosition;
      t.localRotation = it->localRotation;
    }
    shown.clear();
  }

  void runStep(float dt) {
    restoreShown();
    sync();
    for (std::size_t i = 0; i < hooks.size(); ++i) hooks[i]->beforeStep(dt);
    for (auto& b : bodies)
      if (b->inWorld) b->preStepVelocity = b->body->getLinearVelocity();
    dyn.stepSimulation(dt, 0, dt);
    writeBack();
    for (std::size_t i = 0; i < hooks.size(); ++i) hooks[i]->afterStep(dt);
    notify();
  }

  // --- queries

  // Every hit (all), or the nearest one past what is ignored.
  struct RayHits : btCollisionWorld::RayResultCallback {
    struct Hit {
      const btCollisionObject* object;
      float fraction;
      btVector3 normal;
      int child;
    };
    const Impl& impl;
    bool all;
    RayIgnore ignore;
    std::vector<Hit> hits;
    std::optional<Hit> nearest;
    RayHits(const Impl& i, bool a, const RayIgnore& ig) : impl(i), all(a), ignore(ig) {}
    static bool carriedBy(const ColliderRec& r, const RigidBody* body) {
      return body && r.body && !r.character() && r.body->rb == body;
    }
    // An ignored body is not looked at at all: not even its parts' shapes are tested.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      if (!RayResultCallback::needsCollision(proxy)) return false;
      if (!ignore.body) return true;
      const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      if (o->getUserIndex() == kBodyObject) return static_cast<const BodyRec*>(o->getUserPointer())->rb != ignore.body;
      if (o->getUserIndex() == kColliderObject) return !carriedBy(*static_cast<const ColliderRec*>(o->getUserPointer()), ignore.body);
      return true;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
      const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      // A hit passed over leaves the nearest so far as it was.
      const ColliderRec* rec = impl.colliderOf(r.m_collisionObject, child);
      if (!rec || !rec->registered || carriedBy(*rec, ignore.body) ||
          (ignore.object && &rec->c->gameObject() == ignore.object))
        return m_closestHitFraction;
      btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                       : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      if (all) {
        hits.push_back({r.m_collisionObject, float(r.m_hitFraction), n, child});
        return m_closestHitFraction;  // keep collecting
      }
      nearest = Hit{r.m_collisionObject, float(r.m_hitFraction), n, child};
      m_closestHitFraction = r.m_hitFraction;
      m_collisionObject = r.m_collisionObject;
      return r.m_hitFraction;
    }
  };

  std::vector<RaycastHit> rays(const Vec3& origin, const Vec3& dirIn, float maxDistance, bool hitTriggers, bool all,
                               const RayIgnore& ignore = {}) {
    std::vector<RaycastHit> out;
    if (!finite(origin) || !finite(dirIn) || !(maxDistance > 0) || glm::dot(dirIn, dirIn) < 1e-12f) return out;
    sync();
    const Vec3 dir = glm::normalize(dirIn);
    const float len = std::min(maxDistance, 1e6f);
    const btVector3 from = toBt(origin), to = toBt(origin + dir * len);
    RayHits cb(*this, all, ignore);
    cb.m_collisionFilterGroup = kQuery;
    cb.m_collisionFilterMask = hitTriggers ? -1 : ~kTrigger;
    // Bullet's ray tests do not hit a convex shape from inside it: a probe in a volume sees past it.
    dyn.rayTest(from, to, cb);
    if (!all) {
      if (cb.nearest) cb.hits.push_back(*cb.nearest);
    } else {
      std::stable_sort(cb.hits.begin(), cb.hits.end(), [](auto& x, auto& y) { return x.fraction < y.fraction; });
    }
    for (auto& h : cb.hits) {
      ColliderRec* r = colliderOf(h.object, h.child);
      if (!r || !r->registered) continue;
      RaycastHit hit;
      hit.collider = r->c;
      hit.rigidbody = r->c->attachedRigidbody();
      hit.distance = h.fraction * len;
      hit.point = origin + dir * hit.distance;
      hit.normal = h.normal.length2() > 0 ? fromBt(h.normal.normalized()) : -dir;
      out.push_back(hit);
      if (!all) break;
    }
    return out;
  }

  btTransform worldOfShape(ColliderRec& r) {
    if (r.character()) return r.external->getWorldTransform();
    if (r.body && !r.c->isTrigger()) {
      for (int i = 0; i < r.body->compound->getNumChildShapes(); ++i)
        if (r.body->compound->getChildShape(i) == r.shape.get())
          return r.body->body->getWorldTransform() * r.body->compound->getChildTransform(i);
    }
    return r.object ? r.object->getWorldTransform() : shapeWorld(r);
  }
};

// --- PhysicsWorld

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::of(World& world) {
  if (auto* p = world.get<PhysicsWorld>()) return *p;
  return world.emplace<PhysicsWorld>();
}

Vec3 PhysicsWorld::gravity() const { return fromBt(impl_->dyn.getGravity()); }

void PhysicsWorld::setGravity(const Vec3& g) {
  impl_->dyn.setGravity(toBt(g));
  for (auto& b : impl_->bodies)
    if (b->inWorld && b->rb->useGravity()) b->body->setGravity(toBt(g)), b->body->activate(true);
}

void PhysicsWorld::onFixedStep(World&, float dt) {
  impl_->runStep(dt);
  ++steps_;
}

void PhysicsWorld::onLateFrame(World& world) {
  const Time& t = world.time();
  if (t.fixedDeltaTime <= 0) return;
  // The share of a step that the game clock has run past the last step.
  const float alpha = std::clamp(float((t.time - t.fixedTime) / t.fixedDeltaTime), 0.0f, 1.0f);
  impl_->showInBetween(alpha);
}

void PhysicsWorld::onFrameEnd(World&) { impl_->restoreShown(); }

std::optional<RaycastHit> PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                bool hitTriggers) {
  auto hits = impl_->rays(origin, direction, maxDistance, hitTriggers, false);
  if (hits.empty()) return std::nullopt;
  return hits.front();
}

std::optional<RaycastHit> PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                bool hitTriggers, const RayIgnore& ignore) {
  auto hits = impl_->rays(origin, direction, maxDistance, hitTriggers, false, ignore);
  if (hits.empty()) return std::nullopt;
  return hits.front();
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                 bool hitTriggers) {
  return impl_->rays(origin, direction, maxDistance, hitTriggers, true);
}

std::vector<Collider*> PhysicsWorld::overlapping(Collider& collider) {
  std::vector<Collider*> out;
  Impl& im = *impl_;
  im.sync();
  ColliderRec* r = im.rec(collider);
  if (!r || !r->shape) return out;
  btCollisionObject probe;
  probe.setCollisionShape(r->character() ? r->external->getCollisionShape() : r->shape.get());
  probe.setWorldTransform(im.worldOfShape(*r));
  Impl::TriggerCallback cb(im, &probe, true, nullptr);
  im.contactTest(&probe, cb);
  for (ColliderRec* o : cb.found)
    if (o != r && o->registered) out.push_back(o->c);
  return out;
}

std::optional<RaycastHit> raycast(const Vec3& origin, const Vec3& direction, float maxDistance, bool hitTriggers) {
  return PhysicsWorld::of(World::current()).raycast(origin, direction, maxDistance, hitTriggers);
}

GameObject& RaycastHit::gameObject() const { return collider->gameObject(); }

// --- RigidBody

RigidBody::~RigidBody() = default;

namespace {
BodyRec* bodyRec(const RigidBody& b, void* rec) { return b.destroyed() ? nullptr : static_cast<BodyRec*>(rec); }
}  // namespace

void RigidBody::onEnable() { PhysicsWorld::of(world()).impl().addBody(*this); }
void RigidBody::onDisable() {
  if (auto* p = world().get<PhysicsWorld>()) p->impl().removeBody(*this);
}

void RigidBody::setMass(float kg) {
  if (!(kg > 0) || !std::isfinite(kg)) {
    log("Rigid body on '{}': mass {} refused", gameObject().name(), kg);
    return;
  }
  mass_ = kg;
  if (auto* r = static_cast<BodyRec*>(rec_)) r->modeDirty = true;
}

void RigidBody::setKinematic(bool on) {
  if (kinematic_ == on) return;
  kinematic_ = on;
  if (auto* r = static_cast<BodyRec*>(rec_)) {
    r->modeDirty = true;
    if (on && r->body) {
      r->body->setLinearVelocity(btVector3(0, 0, 0));
      r->body->setAngularVelocity(btVector3(0, 0, 0));
    }
  }
}

void RigidBody::setUseGravity(bool on) {
  useGravity_ = on;
  if (auto* r = static_cast<BodyRec*>(rec_)) r->modeDirty = true;
}
void RigidBody::setDrag(float d) {
  drag_ = std::max(0.0f, d);
  if (auto* r = static_cast<BodyRec*>(rec_)) r->modeDirty = true;
}
void RigidBody::setAngularDrag(float d) {
  angularDrag_ = std::max(0.0f, d);
  if (auto* r = static_cast<BodyRec*>(rec_)) r->modeDirty = true;
}
void RigidBody::setConstraints(unsigned c) {
  constraints_ = c;
  if (auto* r = static_cast<BodyRec*>(rec_)) {
    r->modeDirty = true;
    if (r->body) r->body->activate(true);
  }
}
void RigidBody::setCenterOfMass(const Vec3& local) {
  if (!finite(local)) return;
  centerOfMass_ = local;
  if (auto* r = static_cast<BodyRec*>(rec_)) r->dirty = true, r->poseFromTransform = true;
}
void RigidBody::setAnchoredFriction(bool on) {
  anchoredFriction_ = on;
  if (auto* r = static_cast<BodyRec*>(rec_)) r->modeDirty = true;
}
void RigidBody::setContinuousCollision(bool on) {
  ccd_ = on;
  if (auto* r = static_cast<BodyRec*>(rec_)) r->dirty = true;
}

Vec3 RigidBody::velocity() const {
  auto* r = bodyRec(*this, rec_);
  if (!r || !r->body) return r ? r->initialVelocity : Vec3(0);
  return fromBt(r->body->getLinearVelocity());
}
void RigidBody::setVelocity(const Vec3& v) {
  if (!finite(v)) return;
  auto* r = bodyRec(*this, rec_);
  if (!r) return;
  if (!r->body) {
    r->initialVelocity = v;
    return;
  }
  if (kinematic_) return;
  r->body->setLinearVelocity(toBt(v));
  r->body->activate(true);
}
Vec3 RigidBody::angularVelocity() const {
  auto* r = bodyRec(*this, rec_);
  if (!r || !r->body) return r ? r->initialAngular : Vec3(0);
  return glm::degrees(fromBt(r->body->getAngularVelocity()));
}
void RigidBody::setAngularVelocity(const Vec3& d) {
  if (!finite(d)) return;
  auto* r = bodyRec(*this, rec_);
  if (!r) return;
  if (!r->body) {
    r->initialAngular = d;
    return;
  }
  if (kinematic_) return;
  r->body->setAngularVelocity(toBt(glm::radians(d)));
  r->body->activate(true);
}
Vec3 RigidBody::worldCenterOfMass() const {
  const Transform& t = gameObject().transform();
  return t.position() + t.rotation() * centerOfMass_;
}
Vec3 RigidBody::pointVelocity(const Vec3& p) const {
  auto* r = bodyRec(*this, rec_);
  if (!r || !r->body) return Vec3(0);
  return fromBt(r->body->getVelocityInLocalPoint(toBt(p) - r->body->getCenterOfMassPosition()));
}

namespace {
btVector3 scaledForce(const btRigidBody& b, const Vec3& f, RigidBody::ForceMode mode, bool& impulse) {
  impulse = mode == RigidBody::ForceMode::Impulse || mode == RigidBody::ForceMode::VelocityChange;
  const float m = b.getInvMass() > 0 ? 1.0f / b.getInvMass() : 0.0f;
  if (mode == RigidBody::ForceMode::VelocityChange || mode == RigidBody::ForceMode::Acceleration)
    return toBt(f) * m;
  return toBt(f);
}
}  // namespace

void RigidBody::addForce(const Vec3& f, ForceMode mode) {
  auto* r = bodyRec(*this, rec_);
  if (!r || !r->body || kinematic_ || !finite(f)) return;
  bool impulse;
  const btVector3 v = scaledForce(*r->body, f, mode, impulse);
  impulse ? r->body->applyCentralImpulse(v) : r->body->applyCentralForce(v);
  r->body->activate(true);
}
void RigidBody::addForceAtPosition(const Vec3& f, const Vec3& p, ForceMode mode) {
  auto* r = bodyRec(*this, rec_);
  if (!r || !r->body || kinematic_ || !finite(f) || !finite(p)) return;
  bool impulse;
  const btVector3 v = scaledForce(*r->body, f, mode, impulse);
  const btVector3 rel = toBt(p) - r->body->getCenterOfMassPosition();
  impulse ? r->body->applyImpulse(v, rel) : r->body->applyForce(v, rel);
  r->body->activate(true);
}
void RigidBody::addTorque(const Vec3& t, ForceMode mode) {
  auto* r = bodyRec(*this, rec_);
  if (!r || !r->body || kinematic_ || !finite(t)) return;
  const bool impulse = mode == ForceMode::Impulse || mode == ForceMode::VelocityChange;
  impulse ? r->body->applyTorqueImpulse(toBt(t)) : r->body->applyTorque(toBt(t));
  r->body->activate(true);
}
bool RigidBody::isSleeping() const {
  auto* r = bodyRec(*this, rec_);
  return r && r->body && r->body->getActivationState() == ISLAND_SLEEPING;
}
void RigidBody::wakeUp() {
  auto* r = bodyRec(*this, rec_);
  if (r && r->body) r->body->activate(true);
}
void RigidBody::teleport(const Vec3& position, const Quat& rotation) {
  if (!finite(position)) return;
  gameObject().transform().setPositionAndRotation(position, rotation);
  if (auto* r = bodyRec(*this, rec_)) r->poseFromTransform = true;
}

// --- Collider

Collider::~Collider() = default;

void Collider::onEnable() { PhysicsWorld::of(world()).impl().addCollider(*this); }
void Collider::onDisable() {
  if (auto* p = world().get<PhysicsWorld>()) p->impl().removeCollider(*this);
}

void Collider::changed() {
  if (auto* r = static_cast<ColliderRec*>(rec_)) {
    r->shapeDirty = true;
    if (r->body) r->body->dirty = true;
  }
}

void Collider::setTrigger(bool on) {
  if (trigger_ == on) return;
  trigger_ = on;
  if (auto* r = static_cast<ColliderRec*>(rec_)) {
    auto* p = world().get<PhysicsWorld>();
    p->impl().endPairsOf(*r);
    p->impl().detachFromBody(*r);
    p->impl().removeObject(*r);
    p->impl().ownersDirty = true;
    r->shapeDirty = true;
  }
}
void Collider::setFriction(float f) {
  friction_ = std::max(0.0f, f);
  changed();
}
void Collider::setRestitution(float r) {
  restitution_ = std::clamp(r, 0.0f, 1.0f);
  changed();
}

RigidBody* Collider::attachedRigidbody() const {
  if (auto* r = static_cast<ColliderRec*>(rec_)) {
    if (!r->body || r->character()) return nullptr;
    return r->body->rb;
  }
  // Not in the simulation: the body it would join.
  for (GameObject* g = &gameObject(); g; g = g->parent())
    if (auto* b = g->getComponent<RigidBody>()) return b;
  return nullptr;
}

// --- ConfigurableJoint (the parts that reach the simulation)

void ConfigurableJoint::onEnable() { PhysicsWorld::of(world()).impl().addJoint(*this); }
void ConfigurableJoint::onDisable() {
  if (auto* p = world().get<PhysicsWorld>()) p->impl().dropJoint(*this);
}
void ConfigurableJoint::changed() {
  if (auto* r = static_cast<JointRec*>(rec_)) r->dirty = true;
}
bool ConfigurableJoint::isConnected() const {
  auto* r = static_cast<JointRec*>(rec_);
  return r && r->constraint && (r->b || !connected_.get());
}

// --- Bullet access for the platform

namespace bullet {

btDiscreteDynamicsWorld& dynamicsWorld(World& world) { return PhysicsWorld::of(world).impl().dyn; }

btRigidBody* body(RigidBody& rb) {
  auto* r = PhysicsWorld::of(rb.world()).impl().rec(rb);
  if (!r) return nullptr;
  if (!r->body || r->dirty || r->modeDirty) PhysicsWorld::of(rb.world()).impl().sync();
  return r->inWorld ? r->body.get() : nullptr;
}

RigidBody* owner(const btCollisionObject* o) {
  if (!o || o->getUserIndex() != kBodyObject) return nullptr;
  return static_cast<BodyRec*>(o->getUserPointer())->rb;
}

void addStepHook(World& world, StepHook* hook) {
  auto& hooks = PhysicsWorld::of(world).impl().hooks;
  if (std::find(hooks.begin(), hooks.end(), hook) == hooks.end()) hooks.push_back(hook);
}

void removeStepHook(World& world, StepHook* hook) {
  if (auto* p = world.get<PhysicsWorld>()) {
    auto& hooks = p->impl().hooks;
    hooks.erase(std::remove(hooks.begin(), hooks.end(), hook), hooks.end());
  }
}

void bindCharacter(Collider& collider, btCollisionObject* object) {
  auto& im = PhysicsWorld::of(collider.world()).impl();
  ColliderRec* r = im.rec(collider);
  if (!r || !object) return;
  im.endPairsOf(*r);
  im.detachFromBody(*r);
  im.removeObject(*r);
  r->object.reset();
  r->external = object;
  r->inWorld = true;  // its owner keeps it in the world
  object->setUserIndex(kColliderObject);
  object->setUserPointer(r);
}

void unbindCharacter(Collider& collider) {
  auto* p = collider.world().get<PhysicsWorld>();
  if (!p) return;
  ColliderRec* r = p->impl().rec(collider);
  if (!r || !r->external) return;
  p->impl().endPairsOf(*r);
  r->external->setUserPointer(nullptr);
  r->external->setUserIndex(-1);
  r->external = nullptr;
  r->inWorld = false;
  r->shapeDirty = true;
  p->impl().ownersDirty = true;
}

void* WheelRaycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
  struct Nearest : btCollisionWorld::ClosestRayResultCallback {
    const btCollisionObject* self;
    Nearest(const btVector3& a, const btVector3& b, const btCollisionObject* s) : ClosestRayResultCallback(a, b), self(s) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      if (o == self || !o->hasContactResponse()) return false;
      return ClosestRayResultCallback::needsCollision(proxy);
    }
  } cb(from, to, self_);
  cb.m_collisionFilterGroup = kQuery;
  cb.m_collisionFilterMask = kStatic | kDynamic;
  world_.rayTest(from, to, cb);
  if (!cb.hasHit()) return nullptr;
  const btRigidBody* body = btRigidBody::upcast(cb.m_collisionObject);
  result.m_hitPointInWorld = cb.m_hitPointWorld;
  result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
  result.m_distFraction = cb.m_closestHitFraction;
  // Bullet's vehicle needs a body to push against; static ground gets Bullet's fixed body.
  if (body && body->hasContactResponse()) return const_cast<btRigidBody*>(body);
  return &btTypedConstraint::getFixedBody();
}

}  // namespace bullet

}  // namespace hf
