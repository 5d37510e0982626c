// Physics: rays and point queries, nearest and topmost first.
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <limits>

namespace engine {

using namespace physics_detail;

// The record holds its collider weakly, so this gives null once the component has expired or is
// marked destroyed. The lock ends on return: the raw pointer keeps nothing alive.
auto PhysicsSystem::Impl::colliderOf(const ColliderRec& rec) const -> Collider2D* {
  auto c = rec.collider.lock();
  return c && !c->isDestroyed() ? c.get() : nullptr;
}

// Finds the colliders under a point in two steps, a box query for candidates and then an exact
// test, and sorts them by draw order, highest first. Callers take the front as the topmost.
auto PhysicsSystem::Impl::containing(Vec2 point) -> std::vector<ColliderRec*> {
  struct Query : b2QueryCallback {
    b2Vec2 p;
    std::vector<ColliderRec*> found;
    bool ReportFixture(b2Fixture* f) override {
      // The query only compares bounding boxes, and a rotated box does not fill its own, so the
      // shape itself has the last word.
      if (f->TestPoint(p)) found.push_back(recOf(f));
      return true;
    }
  } query;
  // A coordinate that is not finite becomes 0, and a huge one is held at the limit.
  query.p = toB2(bounded(point, kMaxCoordinate));
  b2AABB box;
  box.lowerBound = query.p - b2Vec2(b2_epsilon, b2_epsilon);
  box.upperBound = query.p + b2Vec2(b2_epsilon, b2_epsilon);
  b2.QueryAABB(&query, box);
  std::sort(query.found.begin(), query.found.end(),
            [](const ColliderRec* a, const ColliderRec* b) { return a->order > b->order; });
  return query.found;
}

// Every collider on the ray, nearest first (ties: topmost first); those holding the origin at 0.
auto PhysicsSystem::Impl::castRay(Vec2 origin, Vec2 direction, float distance) -> std::vector<Hit> {
  std::vector<Hit> hits;
  origin = bounded(origin, kMaxCoordinate);
  // Colliders around the origin are entered first, at distance 0, since Box2D reports no hit for a
  // ray that starts inside a polygon.
  for (ColliderRec* r : containing(origin)) hits.push_back({r, origin, 0.0f});
  const float len = direction.length();
  distance = std::min(distance, kMaxRayDistance);
  // A zero direction, or a distance that is zero, negative or NaN, casts no ray and leaves just
  // the colliders at the origin. An infinite distance has already been cut to the longest ray.
  if (len > 0.0f && distance > 0.0f && std::isfinite(len) && std::isfinite(distance)) {
    const Vec2 d = direction * (1.0f / len);
    struct Ray : b2RayCastCallback {
      std::vector<Hit>* out = nullptr;
      float length = 0.0f;
      float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2&, float fraction) override {
        ColliderRec* r = recOf(f);
        // A collider already listed keeps its first entry, so one that holds the origin stays at
        // 0.
        const bool inside =
            std::any_of(out->begin(), out->end(), [r](const Hit& h) { return h.rec == r; });
        // The direction was made unit length, so the fraction scales to world units: 0.25 of a ray
        // 8 long is a hit at 2.
        if (!inside) out->push_back({r, fromB2(p), fraction * length});
        return 1.0f;  // keep going: every hit is wanted
      }
    } ray;
    ray.out = &hits;
    ray.length = distance;
    b2.RayCast(&ray, toB2(origin), toB2(origin + d * distance));
  }
  std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.rec->order > b.rec->order;
  });
  return hits;
}

// The sync comes first, so that the ray meets the scene as it is now and ties use the current draw
// order.
RaycastHit2D PhysicsSystem::raycast(Vec2 origin, Vec2 direction, float distance) const {
  impl_->sync();
  const auto hits = impl_->castRay(origin, direction, distance);
  return hits.empty() ? RaycastHit2D{} : impl_->toHit(hits.front());
}

std::vector<RaycastHit2D> PhysicsSystem::raycastAll(Vec2 origin, Vec2 direction,
                                                    float distance) const {
  impl_->sync();
  std::vector<RaycastHit2D> out;
  for (const auto& h : impl_->castRay(origin, direction, distance)) out.push_back(impl_->toHit(h));
  return out;
}

Collider2D* PhysicsSystem::overlapPoint(Vec2 point) const {
  impl_->sync();
  const auto found = impl_->containing(point);
  return found.empty() ? nullptr : impl_->colliderOf(*found.front());
}

std::vector<Collider2D*> PhysicsSystem::overlapPointAll(Vec2 point) const {
  impl_->sync();
  std::vector<Collider2D*> out;
  for (auto* r : impl_->containing(point)) out.push_back(impl_->colliderOf(*r));
  return out;
}

}  // namespace engine
