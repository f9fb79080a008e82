#pragma once
// Collision shapes on objects. A collider belongs to the rigid body of its nearest ancestor that
// has one (its own object included), or is static. A trigger collider takes no part in contacts;
// it reports what overlaps it. Sizes are in the object's local space, scaled by its world scale.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/Collision.h"

#include <cstdint>
#include <vector>

namespace hf {

class Collider : public Component {
 public:
  enum class Shape { Box, Sphere, Capsule, ConvexHull, Mesh, Terrain };
  explicit Collider(Shape s) : shape_(s) {}
  ~Collider() override;

  Shape shape() const { return shape_; }
  bool isTrigger() const { return trigger_; }
  void setTrigger(bool on);
  // Friction coefficient (0..1+) and bounciness (0..1).
  float friction() const { return friction_; }
  void setFriction(float f);
  float restitution() const { return restitution_; }
  void setRestitution(float r);

  // The body this collider is part of, null when static.
  RigidBody* attachedRigidbody() const;
  // World-space axis-aligned bounds of the shape at the object's current pose.
  Bounds bounds() const;

  void onEnable() override;
  void onDisable() override;

 protected:
  // A size or offset changed: the physics world rebuilds the shape before the next step or query.
  void changed();
  // Bounds of the shape in the object's local space (before the object's scale).
  virtual void localCorners(std::vector<Vec3>& out) const = 0;

 private:
  friend class PhysicsWorld;
  Shape shape_;
  bool trigger_ = false;
  float friction_ = 0.6f;
  float restitution_ = 0.0f;
  void* rec_ = nullptr;  // the physics world's record while registered
};

class BoxCollider : public Collider {
 public:
  BoxCollider() : Collider(Shape::Box) {}
  // Full size and centre offset, metres, local space.
  Vec3 size() const { return size_; }
  void setSize(const Vec3& s);
  Vec3 center() const { return center_; }
  void setCenter(const Vec3& c);

 protected:
  void localCorners(std::vector<Vec3>& out) const override;

 private:
  Vec3 size_{1, 1, 1};
  Vec3 center_{0, 0, 0};
};

class SphereCollider : public Collider {
 public:
  SphereCollider() : Collider(Shape::Sphere) {}
  float radius() const { return radius_; }
  void setRadius(float r);
  Vec3 center() const { return center_; }
  void setCenter(const Vec3& c);

 protected:
  void localCorners(std::vector<Vec3>& out) const override;

 private:
  float radius_ = 0.5f;
  Vec3 center_{0, 0, 0};
};

// A capsule along a local axis (0 = X, 1 = Y, 2 = Z); height is end to end, caps included.
class CapsuleCollider : public Collider {
 public:
  CapsuleCollider() : Collider(Shape::Capsule) {}
  float radius() const { return radius_; }
  void setRadius(float r);
  float height() const { return height_; }
  void setHeight(float h);
  int direction() const { return direction_; }
  void setDirection(int axis);
  Vec3 center() const { return center_; }
  void setCenter(const Vec3& c);

 protected:
  void localCorners(std::vector<Vec3>& out) const override;

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
  Vec3 center_{0, 0, 0};
};

// The convex hull of a set of local points; static or on a body.
class ConvexHullCollider : public Collider {
 public:
  ConvexHullCollider() : Collider(Shape::ConvexHull) {}
  const std::vector<Vec3>& points() const { return points_; }
  void setPoints(std::vector<Vec3> pts);

 protected:
  void localCorners(std::vector<Vec3>& out) const override;

 private:
  std::vector<Vec3> points_;
};

// A static triangle mesh (roads, ramps, buildings). On a body it is used as its convex hull.
class MeshCollider : public Collider {
 public:
  MeshCollider() : Collider(Shape::Mesh) {}
  const std::vector<Vec3>& vertices() const { return vertices_; }
  const std::vector<std::uint32_t>& indices() const { return indices_; }
  // Three indices per triangle; indices past the vertex list drop the mesh (one log line).
  void setMesh(std::vector<Vec3> vertices, std::vector<std::uint32_t> indices);

 protected:
  void localCorners(std::vector<Vec3>& out) const override;

 private:
  std::vector<Vec3> vertices_;
  std::vector<std::uint32_t> indices_;
};

// A heightfield whose corner sits at the object's origin and that spans size.x by size.z metres.
// heights holds resolutionX * resolutionZ samples in metres, row after row along +Z.
class TerrainCollider : public Collider {
 public:
  TerrainCollider() : Collider(Shape::Terrain) {}
  // Fewer than 2 samples per side, a size of 0 or a non-finite height is refused (one log line).
  bool setHeights(int resolutionX, int resolutionZ, std::vector<float> heights, float sizeX, float sizeZ);
  int resolutionX() const { return resX_; }
  int resolutionZ() const { return resZ_; }
  const std::vector<float>& heights() const { return heights_; }
  Vec2 size() const { return {sizeX_, sizeZ_}; }
  float minHeight() const { return minH_; }
  float maxHeight() const { return maxH_; }
  // Height of the ground below a world point (bilinear between samples), world metres; the
  // terrain's own height at its edge outside it.
  float sampleHeight(const Vec3& worldPoint) const;

 protected:
  void localCorners(std::vector<Vec3>& out) const override;

 private:
  int resX_ = 0, resZ_ = 0;
  std::vector<float> heights_;
  float sizeX_ = 0, sizeZ_ = 0;
  float minH_ = 0, maxH_ = 0;
};

}  // namespace hf
