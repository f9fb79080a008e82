/*
 * Measures a parsed level layout against fixed limits and gives back a list of problems, each a
 * field name with a sentence about it. checkFile parses a file and hands the layout to checkLevel,
 * which runs one Checker whose rules append to a shared list. Routes are handled as sampled
 * polylines and solid things as turned rectangles, with the helpers of LevelGeometry.
 * estimateDrive turns route lengths into seconds, for the countdown rule and for figuresOf alike.
 * checkCurve and checkRewards then compare those figures between levels and modes; they rely on
 * input order, because a position in a vector becomes a level number or a Mode.
 */
#include "levelcheck/LevelChecks.h"

#include "levelcheck/LevelGeometry.h"
#include "scenes/GamePlayLayout.h"
#include "scenes/LevelGround.h"
#include "state/DataProvider.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace levelcheck {
namespace {

using levels::LevelLayout;
using levels::Mode;

// Half the width of the widest tractor or load, plus a little room, metres: how far a driven route
// stays from anything solid.
constexpr float kDriveClearance = 1.6f;
// How far the walked route stays from water, buildings and hurdles.
constexpr float kWalkClearance = 0.5f;
// How near the parts of the route must begin and end at what they join, metres.
constexpr float kJoin = 4.0f;
// Nothing may stand closer than this to the world's edge, metres.
constexpr float kEdge = 2.0f;

// The steepest grade a tractor climbs towing its load, and alone (degrees), measured over a
// wheelbase's length of the ground.
constexpr float kTowGrade = 18, kAloneGrade = 25, kGradeBase = 4;
// How high a bump may stand: a hump above the tractor's ground clearance beaches it, a ramp's flat
// top may be higher; a rut's ridges are steps the wheels must climb.
constexpr float kBumpHeight = 0.45f, kRampHeight = 1.2f, kRidgeHeight = 0.25f;
// How far the rig's way into the bay may turn from the bay's heading, degrees.
constexpr float kBayEntryTurn = 25;

// Careful speeds, m/s, and the fixed costs of the hitch and the bay, seconds.
constexpr float kApproachSpeed = 4.5f;
constexpr float kReverseSpeed = 1.2f;
constexpr float kHitchSeconds = 14;  // get out, the hitch view, the attach press, back to driving
constexpr float kParkSeconds = 5;    // slow into the bay and the hold that completes the level
constexpr float kTurnSeconds = 1.5f; // each bend of more than 30 degrees on the route

// Metres per second with the load on. estimateDrive divides by the result, so no case may return
// zero: 100 m of tow take about 29 s in City and 36 s in Bumpy. The return after the switch covers
// a Mode value outside the four cases.
float towSpeed(Mode mode) {
  switch (mode) {
    case Mode::Hill: return 3.5f;
    case Mode::Offroad: return 3.2f;
    case Mode::City: return 3.5f;
    case Mode::Bumpy: return 2.8f;
  }
  return 3;
}

// Level ids count from 1 and the catalog list from 0, so id 1 reads list[0]. An id outside the
// list gives 0, which timeAgainstCountdown reports as a missing countdown and figuresOf turns into
// a share of 1.
int countdownOf(Mode mode, int id) {
  LevelList list;
  switch (mode) {
    case Mode::Hill: list = DataProvider::GetHillLevelsDataList(); break;
    case Mode::Offroad: list = DataProvider::GetOffroadLevelsDataList(); break;
    case Mode::City: list = DataProvider::GetCityLevelsDataList(); break;
    case Mode::Bumpy: list = DataProvider::GetBumpyLevelsDataList(); break;
  }
  return id >= 1 && id <= static_cast<int>(list.size()) ? list[id - 1]->TimeSeconds : 0;
}

// Counts the inner points where the route turns by more than 30 degrees. Cosines are compared
// instead of angles, and a cosine falls as its angle grows: a right-angled corner gives 0, below
// cos 30 (about 0.87), and counts; a 20 degree bend gives 0.94 and does not. Fewer than three
// points have no bend.
int bends(const levels::PointList& points) {
  int n = 0;
  for (std::size_t i = 2; i < points.size(); ++i) {
    const V2 a = toV2(points[i - 1]) - toV2(points[i - 2]), b = toV2(points[i]) - toV2(points[i - 1]);
    const float la = length(a), lb = length(b);
    // Legs shorter than a millimetre have no usable direction, and dividing by their length would
    // blow up, so the pair is skipped.
    if (la > 1e-3f && lb > 1e-3f && dot(a, b) / (la * lb) < std::cos(30 * 3.14159265f / 180)) ++n;
  }
  return n;
}

// A solid thing reduced to a rectangle on the ground, with the field name that the problem
// sentences quote for it.
struct Obstacle {
  Rect rect;
  std::string field;
  bool water = false;
};

// Hurdles, buildings and water stop both walker and tractor; trees and fences are added only for
// driving. The list is built anew on each call, so callers that test several routes keep it in a
// local.
std::vector<Obstacle> obstaclesOf(const LevelLayout& L, bool forWalking) {
  std::vector<Obstacle> out;
  for (std::size_t i = 0; i < L.hurdles.size(); ++i) out.push_back({rectOf(L.hurdles[i]), fmt::format("hurdles[{}]", i)});
  for (std::size_t i = 0; i < L.buildings.size(); ++i)
    out.push_back({rectOf(L.buildings[i]), fmt::format("buildings[{}]", i)});
  for (std::size_t i = 0; i < L.water.size(); ++i) out.push_back({rectOf(L.water[i]), fmt::format("water[{}]", i), true});
  if (forWalking) return out;
  for (std::size_t i = 0; i < L.decoration.trees.size(); ++i) {
    const auto& t = L.decoration.trees[i];
    out.push_back({Rect{{t[0], t[1]}, 0, 1.2f, 1.2f}, fmt::format("decoration.trees[{}]", i)});
  }
  for (std::size_t i = 0; i < L.decoration.fences.size(); ++i) {
    const auto& f = L.decoration.fences[i];
    // The rectangle takes width before length, so the fence is 0.3 m thick and runs along its
    // heading.
    out.push_back({Rect{{f.x, f.z}, f.heading, 0.3f, f.length}, fmt::format("decoration.fences[{}]", i)});
  }
  return out;
}

// Holds a reference to the layout and a borrowed pointer to the ground, so both must outlive it.
// It is meant for one run: problems_ is not cleared, and a second run would append the same
// problems again.
class Checker {
 public:
  Checker(const LevelLayout& level, Mode mode, int id, const scenes::LevelGround* ground)
      : L(level), mode_(mode), id_(id), ground_(ground) {}

  // The order of the calls only sets the order of the problems. A rule that fails does not stop
  // the ones after it, so each must cope with a layout that earlier rules have already faulted,
  // such as one with an empty route.
  std::vector<Problem> run() {
    sizes();
    insideWorld();
    onTheGround();
    hitchInLine();
    routeJoins();
    routeClear();
    gatesOnTheTow();
    gradesClimbable();
    bumpsClimbable();
    bayEnteredStraight();
    timeAgainstCountdown();
    return problems_;
  }

 private:
  const LevelLayout& L;
  Mode mode_;
  int id_;
  // May be null; gradesClimbable then builds the ground itself.
  const scenes::LevelGround* ground_;
  std::vector<Problem> problems_;

  // The format string is tied to the types of its arguments, so under C++20 fmt can reject a
  // placeholder that does not fit while compiling.
  template <typename... Args>
  void problem(std::string field, fmt::format_string<Args...> what, Args&&... args) {
    problems_.push_back({std::move(field), fmt::format(what, std::forward<Args>(args)...)});
  }

  // The limits themselves are allowed: a hitch zone exactly 2 m or 6 m across passes. Gates have a
  // lower limit only.
  void sizes() {
    if (L.hitchZone.width < 2 || L.hitchZone.width > 6)
      problem("hitchZone.width", "{:g} m: a hitch zone is 2 to 6 m across", L.hitchZone.width);
    if (L.hitchZone.length < 2 || L.hitchZone.length > 8)
      problem("hitchZone.length", "{:g} m: a hitch zone is 2 to 8 m long", L.hitchZone.length);
    if (L.parkingBay.width < 3.5f || L.parkingBay.width > 30)
      problem("parkingBay.width", "{:g} m: a bay is 3.5 to 30 m across (the tractor is 2.4 m wide)", L.parkingBay.width);
    if (L.parkingBay.length < 5 || L.parkingBay.length > 40)
      problem("parkingBay.length", "{:g} m: a bay is 5 to 40 m long", L.parkingBay.length);
    for (std::size_t i = 0; i < L.gates.size(); ++i) {
      if (L.gates[i].width < 5)
        problem(fmt::format("gates[{}].width", i), "{:g} m: a gate lets a 2.2 m load through only from 5 m", L.gates[i].width);
      // The comparison is exact, so a tag written "gate" is reported as well.
      if (L.gates[i].tag != "Gate" && L.gates[i].tag != "Gate2")
        problem(fmt::format("gates[{}].tag", i), "'{}': a gate is tagged \"Gate\" or \"Gate2\"", L.gates[i].tag);
    }
  }

  // The world is a square centred on the origin, so a coordinate may reach half its size less the
  // edge margin: 98 m either way in a 200 m world. The test is written as a negation so that a NaN
  // coordinate, for which each comparison is false, is reported instead of slipping through.
  void within(const std::string& field, V2 p) {
    const float half = L.worldSize * 0.5f - kEdge;
    if (!(std::abs(p.x) <= half && std::abs(p.z) <= half))
      problem(field, "({:g}, {:g}) lies outside the world ({:g} m square, {:g} m from its edge)", p.x, p.z, L.worldSize,
              kEdge);
  }
  // Four corners are enough, because the world is convex: when they lie inside, so does the whole
  // rectangle. It stops at the first corner outside, giving one problem for a rectangle, not up to
  // four.
  void withinRect(const std::string& field, const Rect& r) {
    for (int c = 0; c < 4; ++c) {
      const V2 p = r.corner(c);
      const float half = L.worldSize * 0.5f - kEdge;
      if (!(std::abs(p.x) <= half && std::abs(p.z) <= half)) {
        problem(field, "reaches outside the world at ({:g}, {:g})", p.x, p.z);
        return;
      }
    }
  }
  // Testing the points covers the straight legs between them too, since the world is convex. Each
  // point gets its own problem, named like "route.tow[2]".
  void withinList(const std::string& field, const levels::PointList& points) {
    for (std::size_t i = 0; i < points.size(); ++i) within(fmt::format("{}[{}]", field, i), toV2(points[i]));
  }

  void insideWorld() {
    within("tractorStart", {L.tractorStart.x, L.tractorStart.z});
    within("onFootStart", {L.onFootStart.x, L.onFootStart.z});
    within("load", {L.load.x, L.load.z});
    // The hitch point depends on the tractor's style as well as on the load, so a load near the
    // edge can suit one tractor and not another. Styles run from 0 to 2 in code and are printed as
    // 1 to 3.
    for (int style = 0; style < 3; ++style) within(fmt::format("hitchZone (tractor {})", style + 1), hitchPoint(L, style));
    withinRect("parkingBay", rectOf(L.parkingBay));
    for (std::size_t i = 0; i < L.gates.size(); ++i) within(fmt::format("gates[{}]", i), {L.gates[i].x, L.gates[i].z});
    for (std::size_t i = 0; i < L.hurdles.size(); ++i) withinRect(fmt::format("hurdles[{}]", i), rectOf(L.hurdles[i]));
    for (std::size_t i = 0; i < L.buildings.size(); ++i) withinRect(fmt::format("buildings[{}]", i), rectOf(L.buildings[i]));
    for (std::size_t i = 0; i < L.bumps.size(); ++i) withinRect(fmt::format("bumps[{}]", i), rectOf(L.bumps[i]));
    for (std::size_t i = 0; i < L.water.size(); ++i) withinRect(fmt::format("water[{}]", i), rectOf(L.water[i]));
    for (std::size_t i = 0; i < L.mud.size(); ++i) withinRect(fmt::format("mud[{}]", i), rectOf(L.mud[i]));
    // The road and the landslide are optional parts of a level, hence the tests before they are
    // read.
    if (L.road) withinList("road.points", L.road->points);
    for (std::size_t i = 0; i < L.traffic.size(); ++i) withinList(fmt::format("traffic[{}].points", i), L.traffic[i].points);
    if (L.landslide) {
      withinRect("landslide.trigger", rectOf(L.landslide->trigger));
      within("landslide.stones", {L.landslide->stones.x, L.landslide->stones.z});
    }
    withinList("route.walk", L.route.walk);
    withinList("route.approach", L.route.approach);
    withinList("route.tow", L.route.tow);
  }

  // What must stand on open ground: not in water, not inside a building or a hurdle.
  void onTheGround() {
    // The walking list is used here, so trees and fences are not held against these places. Only
    // the centre point of each thing is tested, not its outline, and a point inside two obstacles
    // gives two problems.
    const auto solid = obstaclesOf(L, true);
    auto open = [&](const std::string& field, V2 p) {
      for (const Obstacle& o : solid)
        if (inside(p, o.rect)) problem(field, "stands inside {}", o.field);
    };
    open("tractorStart", {L.tractorStart.x, L.tractorStart.z});
    open("onFootStart", {L.onFootStart.x, L.onFootStart.z});
    open("load", {L.load.x, L.load.z});
    open("hitchZone", hitchPoint(L, 0));
    open("parkingBay", {L.parkingBay.x, L.parkingBay.z});
    for (std::size_t i = 0; i < L.gates.size(); ++i) open(fmt::format("gates[{}]", i), {L.gates[i].x, L.gates[i].z});
  }

  // The approach ends ahead of the zone, in line with the load, and the way back into the zone is
  // clear: a tractor lined up there reverses straight onto the drawbar eye.
  void hitchInLine() {
    // Without points there is no end to measure; routeJoins reports the empty route.
    if (L.route.approach.empty()) return;
    const V2 fwd = forwardOf(L.load.heading), right = rightOf(L.load.heading);
    for (int style = 0; style < 3; ++style) {
      const V2 zone = hitchPoint(L, style);
      // The offset from the zone is split along the load's heading and across it. An end 5 m
      // forward and 1 m to the side gives ahead 5 and across 1, which passes for a zone 3 m wide
      // (at most 1.5 m to the side); 2 m to the side would not.
      const V2 end = toV2(L.route.approach.back()) - zone;
      const float ahead = dot(end, fwd), across = dot(end, right);
      // The reach differs between tractors, so an end that is far enough ahead for one may be too
      // near for another. The return keeps one misplaced end from being reported for several
      // styles.
      if (ahead < 3 || std::abs(across) > L.hitchZone.width * 0.5f) {
        problem("route.approach", "ends {:.1f} m ahead of and {:.1f} m beside the hitch zone of tractor {}: it must end at "
                "least 3 m ahead of it and within half the zone's width of its line, facing the load's heading",
                ahead, across, style + 1);
        return;
      }
    }
    // The reverse is taken as one straight leg to the first tractor's hitch point. That line is
    // the path of the tractor's middle, which is why the full driving clearance is asked for
    // around it.
    const V2 zone = hitchPoint(L, 0);
    levels::PointList back{L.route.approach.back(), {zone.x, zone.z}};
    // The first sample that comes too near ends the rule, so the distance printed belongs to that
    // sample and need not be the smallest along the way.
    for (const Obstacle& o : obstaclesOf(L, false))
      for (V2 p : samples(back, 0.5f))
        if (distance(p, o.rect) < kDriveClearance) {
          problem("hitchZone", "the straight reverse into the zone passes within {:.1f} m of {}", distance(p, o.rect), o.field);
          return;
        }
  }

  void routeJoins() {
    // Measures from the route's first or last point to the target. The size test has to come
    // first, because front and back may not be called on an empty list.
    auto near = [&](const char* field, const levels::PointList& list, bool first, V2 target, float reach,
                    const char* what) {
      if (list.size() < 2) {
        problem(field, "needs at least two points");
        return;
      }
      const V2 p = toV2(first ? list.front() : list.back());
      const float d = length(p - target);
      if (d > reach) problem(field, "{} is {:.1f} m from {} (at most {:g} m)", first ? "begins" : "ends", d, what, reach);
    };
    near("route.walk", L.route.walk, true, {L.onFootStart.x, L.onFootStart.z}, kJoin, "onFootStart");
    near("route.walk", L.route.walk, false, {L.tractorStart.x, L.tractorStart.z}, 8, "the tractor");
    near("route.approach", L.route.approach, true, {L.tractorStart.x, L.tractorStart.z}, kJoin, "tractorStart");
    near("route.tow", L.route.tow, true, hitchPoint(L, 0), 8, "the hitch zone");
    // The size test protects back() and leaves a route that is too short to the problem already
    // raised for it above.
    if (L.route.tow.size() >= 2 && !inside(toV2(L.route.tow.back()), rectOf(L.parkingBay)))
      problem("route.tow", "ends outside the parking bay");
  }

  // Gives at most one problem for an obstacle, at the sample nearest to it, however long the route
  // runs beside it. An empty route has no samples, so nearest keeps its huge starting value and
  // nothing is reported.
  void clearOf(const char* field, const levels::PointList& route, const std::vector<Obstacle>& obstacles, float clearance) {
    for (const Obstacle& o : obstacles) {
      float nearest = 1e9f;
      V2 where;
      // Samples lie at most half a metre apart, so the true nearest point is within 0.25 m of one,
      // and the measured distance is too large by 0.25 m at most. A longer step would widen that
      // error.
      for (V2 p : samples(route, 0.5f)) {
        const float d = distance(p, o.rect);
        if (d < nearest) nearest = d, where = p;
      }
      if (nearest < clearance)
        problem(field, "passes within {:.1f} m of {} at ({:.0f}, {:.0f}); keep {:g} m clear", nearest, o.field, where.x,
                where.z, clearance);
    }
  }

  void routeClear() {
    clearOf("route.walk", L.route.walk, obstaclesOf(L, true), kWalkClearance);
    // Both driven routes are held against this one list, which has the trees and fences that the
    // walk ignores.
    const auto all = obstaclesOf(L, false);
    clearOf("route.approach", L.route.approach, all, kDriveClearance);
    clearOf("route.tow", L.route.tow, all, kDriveClearance);
    // Traffic drives its loop round the blocks, not through them.
    std::vector<Obstacle> blocks;
    for (std::size_t i = 0; i < L.buildings.size(); ++i) blocks.push_back({rectOf(L.buildings[i]), fmt::format("buildings[{}]", i)});
    for (std::size_t i = 0; i < L.traffic.size(); ++i) {
      // A copy, because the first point is appended to close the loop: traffic also drives the leg
      // from its last point back to its first, which the plain list does not contain.
      levels::PointList loop = L.traffic[i].points;
      if (!loop.empty()) loop.push_back(loop.front());
      // The temporary name lives until the call returns, and clearOf keeps no pointer to it.
      clearOf(fmt::format("traffic[{}].points", i).c_str(), loop, blocks, kDriveClearance);
    }
  }

  // Where along a route a gate's arm is crossed (segment index + fraction), or -1.
  static float crossing(const levels::PointList& route, const levels::Gate& g) {
    // The arm is a segment laid across the gate's heading, half the width to each side: a 6 m gate
    // reaches 3 m either way. The first leg that meets it decides, so a route that passes twice
    // counts by its first pass.
    const V2 c{g.x, g.z}, r = rightOf(g.heading) * (g.width * 0.5f);
    for (std::size_t i = 1; i < route.size(); ++i)
      if (crosses(toV2(route[i - 1]), toV2(route[i]), c - r, c + r)) return static_cast<float>(i);
    return -1;
  }

  void gatesOnTheTow() {
    // The furthest position reached by a gate in good order. It does not move on a gate that
    // fails, so one misplaced gate does not spoil the next: with gates met on legs 2, 5, 3 and 6
    // only the third is reported, since the mark stays at 5.
    float last = 0;
    for (std::size_t i = 0; i < L.gates.size(); ++i) {
      const std::string field = fmt::format("gates[{}]", i);
      if (crossing(L.route.walk, L.gates[i]) >= 0 || crossing(L.route.approach, L.gates[i]) >= 0)
        problem(field, "stands before the hitch zone: it opens only for a tractor towing its load, so the level "
                "could not be finished");
      const float at = crossing(L.route.tow, L.gates[i]);
      if (at < 0)
        problem(field, "the tow route does not pass through it");
      else if (at < last)
        problem(field, "the tow route passes it before gates[{}]: list the gates in the order they are met", i - 1);
      else
        last = at;
    }
  }

  // The ground along the driven route, as the scene builds it, is no steeper than the tractor climbs:
  // towing on the tow route, alone on the approach.
  void gradesClimbable() {
    // Owns the ground when the caller gave none. It is declared outside the test because the plain
    // pointer below, and the lambda that uses it, need it until the method ends.
    std::unique_ptr<scenes::LevelGround> built;
    const scenes::LevelGround* ground = ground_;
    if (!ground) ground = (built = scenes::buildLevelGround(L, mode_, id_)).get();
    auto steepest = [&](const char* field, const levels::PointList& route, float most) {
      const auto pts = samples(route, 1.0f);
      float worst = 0;
      V2 where;
      for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        // the grade over a wheelbase centred here, along the way the route goes
        const V2 p = pts[i], q = pts[i + 1];
        // Two samples on the same spot give no direction to lay the wheelbase along.
        const float len = length(q - p);
        if (len < 1e-3f) continue;
        const V2 dir = (q - p) * (1 / len), a = p - dir * (kGradeBase * 0.5f), b = p + dir * (kGradeBase * 0.5f);
        // Rise over the 4 m base, as an angle. A difference of 1.2 m gives atan 0.3, about 17
        // degrees, within the towing limit of 18; 1.4 m gives about 19 and fails on the tow. The
        // absolute value makes a descent count like a climb. Heights are read 2 m behind and
        // ahead, so at the route's ends they come from ground just beyond it.
        const float g = std::atan(std::abs(ground->height(b.x, b.z) - ground->height(a.x, a.z)) / kGradeBase) * 180 / 3.14159265f;
        if (g > worst) worst = g, where = p;
      }
      // The closing words are picked by comparing the limit with kTowGrade, so they hold only
      // while the two limits differ; with equal values the approach would be described as towing
      // too.
      if (worst > most)
        problem(field, "climbs a {:.0f} degree grade at ({:.0f}, {:.0f}); the tractor manages at most {:g} degrees {}",
                worst, where.x, where.z, most, most == kTowGrade ? "towing its load" : "on its own");
    };
    steepest("route.approach", L.route.approach, kAloneGrade);
    steepest("route.tow", L.route.tow, kTowGrade);
  }

  // Bumps and ramps the loaded rig can climb and not beach on; ridges it can step over.
  void bumpsClimbable() {
    for (std::size_t i = 0; i < L.bumps.size(); ++i) {
      const levels::Block& b = L.bumps[i];
      const std::string field = fmt::format("bumps[{}]", i);
      // A rut is judged by the height of its ridges alone; the grade of its faces is not worked
      // out.
      if (b.kind == "rut") {
        if (b.height > kRidgeHeight)
          problem(field + ".height", "{:g} m: a rut's ridges are steps the wheels climb, at most {:g} m", b.height, kRidgeHeight);
        continue;
      }
      // A kind other than "rut" and "ramp" falls under the lower bump limit.
      const float most = b.kind == "ramp" ? kRampHeight : kBumpHeight;
      if (b.height > most)
        problem(field + ".height", "{:g} m: a {} stands at most {:g} m, or the tractor grounds on its top", b.height, b.kind, most);
      // the faces as the scene builds them: from the ends to a flat top 0.3 (ramp) or 0.15 (bump) of
      // the half length
      const float run = b.length * 0.5f * (b.kind == "ramp" ? 0.7f : 0.85f);
      // The lower bound on the run keeps a block of zero length from dividing by zero; it comes
      // out as a nearly upright face instead.
      const float grade = std::atan(b.height / std::max(run, 0.01f)) * 180 / 3.14159265f;
      if (grade > kTowGrade)
        problem(field, "its faces climb {:.0f} degrees; towing, the tractor manages at most {:g} (make it longer or lower)",
                grade, kTowGrade);
    }
  }

  // The rig drives into the bay along it: over the rig's length before the bay's centre the tow route
  // keeps to the bay's heading (either way), so the tractor and its load both end inside.
  void bayEnteredStraight() {
    const auto& tow = L.route.tow;
    if (tow.size() < 2) return;
    // Reckoned with style 2, the last of the three tractor styles that the other rules go through.
    const float rig = scenes::gameplay::layout::hitchReach(L.load.kind, 2) +
                      scenes::gameplay::layout::loadEyeOffsetOf(L.load.kind);
    const V2 bayDir = forwardOf(L.parkingBay.heading);
    // Metres before the route's end that still have to be straight. The loop walks the legs
    // backwards and spends them: with a rig of 10 m and a last leg of 6 m, 4 m remain, so the leg
    // before is tested too; if that one is 20 m long, the loop ends there.
    float left = rig;
    for (std::size_t i = tow.size() - 1; i > 0 && left > 0; --i) {
      const V2 a = toV2(tow[i - 1]), b = toV2(tow[i]);
      const float len = length(b - a);
      if (len < 1e-3f) continue;
      // The absolute value accepts the bay's heading in either direction, so a leg 170 degrees off
      // counts as 10. Rounding can lift the product slightly above 1, where acos gives NaN and the
      // comparison below would let the leg pass; min prevents that.
      const float turn = std::acos(std::min(1.0f, std::abs(dot((b - a) * (1 / len), bayDir)))) * 180 / 3.14159265f;
      if (turn > kBayEntryTurn) {
        problem("parkingBay.heading", "the tow route comes into the bay {:.0f} degrees off its heading within {:.0f} m of "
                "its centre; the rig ({:.0f} m) must drive in along it (at most {:g} degrees off)",
                turn, rig - left + std::min(len, left), rig, kBayEntryTurn);
        return;
      }
      left -= len;
    }
  }

  void timeAgainstCountdown() {
    const DriveEstimate e = estimateDrive(L, mode_, id_);
    // Returning here leaves the one problem about the catalog; measured against a countdown of
    // zero, the drive would be reported as too slow as well.
    if (e.countdown <= 0) {
      problem("file", "level {} has no countdown in the catalog", id_);
      return;
    }
    if (e.seconds > kMostOfCountdown * e.countdown)
      problem("route", "a careful drive takes about {:.0f} s of the {} s countdown; leave at least {:.0f} % to spare "
              "(at most {:.0f} s)", e.seconds, e.countdown, (1 - kMostOfCountdown) * 100, kMostOfCountdown * e.countdown);
  }
};

}  // namespace

// Adds up distances over speeds, the fixed costs and the bends; the walk is not counted. On a Hill
// level with 90 m of approach, 6 m of reverse, 140 m of tow and two bends this gives 20 + 5 + 14 +
// 40 + 5 + 3 = 87 s. A countdown of 120 s allows 90, so that level passes.
DriveEstimate estimateDrive(const LevelLayout& L, Mode mode, int id) {
  DriveEstimate e;
  e.countdown = countdownOf(mode, id);
  e.approachMetres = polylineLength(L.route.approach);
  // Measured straight to the first tractor's hitch point, like the reverse in hitchInLine. With no
  // approach it stays 0.
  if (!L.route.approach.empty()) e.reverseMetres = length(toV2(L.route.approach.back()) - hitchPoint(L, 0));
  e.towMetres = polylineLength(L.route.tow);
  e.seconds = e.approachMetres / kApproachSpeed + e.reverseMetres / kReverseSpeed + kHitchSeconds +
              e.towMetres / towSpeed(mode) + kParkSeconds +
              kTurnSeconds * static_cast<float>(bends(L.route.approach) + bends(L.route.tow));
  return e;
}

std::vector<Problem> checkLevel(const LevelLayout& level, Mode mode, int id, const scenes::LevelGround* ground) {
  return Checker(level, mode, id, ground).run();
}

LevelFigures figuresOf(const LevelLayout& L, Mode mode, int id) {
  const DriveEstimate e = estimateDrive(L, mode, id);
  LevelFigures f;
  f.reward = L.reward;
  f.towMetres = e.towMetres;
  f.gates = static_cast<int>(L.gates.size());
  // Each item counts as one, whatever its size, and a landslide adds one more.
  f.hazards = static_cast<int>(L.hurdles.size() + L.water.size() + L.mud.size() + L.bumps.size() + L.traffic.size()) +
              (L.landslide ? 1 : 0);
  f.mass = L.load.mass;
  f.zoneWidth = L.hitchZone.width;
  f.bayWidth = L.parkingBay.width;
  // Without a countdown the share is 1, as if the drive used all of it, which also avoids a
  // division by zero. 87 s of 120 s give 0.725.
  f.share = e.countdown > 0 ? e.seconds / static_cast<float>(e.countdown) : 1;
  f.load = L.load.kind;
  f.tow = L.route.tow;
  return f;
}

std::vector<Problem> checkCurve(const std::vector<LevelFigures>& levels) {
  std::vector<Problem> out;
  // Without this return, the last rule would report each kind of load as missing from a mode that
  // has no levels.
  if (levels.empty()) return out;
  // Level by level, the pay never falls and the hitch zone never widens.
  for (std::size_t i = 1; i < levels.size(); ++i) {
    // Equal pay is allowed. The hitch zone below gets a millimetre of slack, so float rounding is
    // not taken for widening.
    if (levels[i].reward < levels[i - 1].reward)
      out.push_back({"curve.reward", fmt::format("level {} pays {} coins, less than level {} ({})", i + 1,
                                                  levels[i].reward, i, levels[i - 1].reward)});
    if (levels[i].zoneWidth > levels[i - 1].zoneWidth + 1e-3f)
      out.push_back({"curve.hitchZone.width", fmt::format("level {}'s hitch zone ({:g} m) is wider than level {}'s ({:g} m)",
                                                           i + 1, levels[i].zoneWidth, i, levels[i - 1].zoneWidth)});
  }
  // The rest may vary with the load and the countdown from one level to the next, but each third of
  // the mode asks more than the one before it.
  struct Figure {
    const char* field;
    const char* what;
    // A plain function pointer, so the functions in the table must be lambdas that capture
    // nothing.
    float (*of)(const LevelFigures&);
    // Which way is harder: true when the figure must rise from third to third, false when it must
    // fall, as the bay width does.
    bool grows;
  };
  // A further figure needs only a row here; the loop below reads nothing else about it.
  const Figure figures[] = {
      {"curve.route.tow", "tow route, m", [](const LevelFigures& f) { return f.towMetres; }, true},
      {"curve.gates", "gates", [](const LevelFigures& f) { return static_cast<float>(f.gates); }, true},
      {"curve.hazards", "hurdles, water, mud, bumps, traffic and slides",
       [](const LevelFigures& f) { return static_cast<float>(f.hazards); }, true},
      {"curve.load.mass", "load mass, kg", [](const LevelFigures& f) { return f.mass; }, true},
      {"curve.parkingBay.width", "bay width, m", [](const LevelFigures& f) { return f.bayWidth; }, false},
      {"curve.route", "share of the countdown a careful drive takes, %",
       [](const LevelFigures& f) { return 100 * f.share; }, true},
  };
  // Rounded down: 15 levels make thirds of 5, and with 17 the last two enter no average. With
  // fewer than three levels the comparison is skipped, which also avoids dividing by zero.
  const std::size_t third = levels.size() / 3;
  if (third > 0)
    for (const Figure& fig : figures) {
      float mean[3] = {0, 0, 0};
      for (int t = 0; t < 3; ++t) {
        // With thirds of 5, t = 1 sums indices 5 to 9, which the sentence below prints as levels
        // 6-10.
        for (std::size_t i = t * third; i < (t + 1) * third; ++i) mean[t] += fig.of(levels[i]);
        mean[t] /= static_cast<float>(third);
      }
      // Standing still is reported too: averages of 1.2, 2 and 2 gates fail at the last third. The
      // comparisons are negated so that a NaN average fails as well.
      for (int t = 1; t < 3; ++t)
        if (fig.grows ? !(mean[t] > mean[t - 1]) : !(mean[t] < mean[t - 1]))
          out.push_back({fig.field, fmt::format("levels {}-{} average {:.1f} ({}), levels {}-{} {:.1f}: the later ones "
                                                "must ask more", t * third + 1, (t + 1) * third, mean[t], fig.what,
                                                (t - 1) * third + 1, t * third, mean[t - 1])});
    }
  // No two levels are one layout: their tow routes differ in the number of legs, a leg's length (by a
  // tenth) or a turn (by 10 degrees), wherever they lie and whichever way they face.
  auto shape = [](const levels::PointList& route) {
    // Holds no position and no absolute heading, so a route that was merely moved or rotated gives
    // the same list. The first leg has nothing before it and gets a turn of 0.
    std::vector<std::pair<float, float>> legs;  // length, turn from the leg before (degrees)
    for (std::size_t i = 1; i < route.size(); ++i) {
      const V2 d = toV2(route[i]) - toV2(route[i - 1]);
      float turn = 0;
      if (i > 1) {
        const V2 before = toV2(route[i - 1]) - toV2(route[i - 2]);
        // The cross product gives the angle its sign, so left and right turns differ and a
        // mirrored route does not count as the same shape.
        turn = std::atan2(cross(before, d), dot(before, d)) * 180 / 3.14159265f;
      }
      legs.emplace_back(length(d), turn);
    }
    return legs;
  };
  for (std::size_t a = 0; a < levels.size(); ++a)
    for (std::size_t b = a + 1; b < levels.size(); ++b) {
      // Routes with different numbers of legs are never the same, nor are routes without legs. The
      // tolerance is a tenth of the longer leg: 40 m and 37 m differ by 3, within 4, and match; 40
      // m and 35 m do not. The first leg that differs ends the comparison.
      const auto sa = shape(levels[a].tow), sb = shape(levels[b].tow);
      bool same = sa.size() == sb.size() && !sa.empty();
      for (std::size_t i = 0; same && i < sa.size(); ++i)
        same = std::abs(sa[i].first - sb[i].first) <= 0.1f * std::max(sa[i].first, sb[i].first) &&
               std::abs(sa[i].second - sb[i].second) <= 10;
      if (same)
        out.push_back({"curve.layout", fmt::format("levels {} and {} share one layout: their tow routes have the "
                                                       "same legs and turns", a + 1, b + 1)});
    }
  // Every trailer, the car and the bus are towed in the mode.
  for (levels::LoadKind kind : {levels::LoadKind::Flatbed, levels::LoadKind::Hay, levels::LoadKind::Tipper,
                                levels::LoadKind::Tanker, levels::LoadKind::Logs, levels::LoadKind::Car,
                                levels::LoadKind::Bus})
    if (std::none_of(levels.begin(), levels.end(), [&](const LevelFigures& f) { return f.load == kind; }))
      out.push_back({"curve.load.kind", fmt::format("no level tows the {}", levels::loadKindName(kind))});
  return out;
}

std::vector<Problem> checkRewards(const std::vector<std::vector<LevelFigures>>& modes) {
  std::vector<Problem> out;
  const VehicleList tractors = DataProvider::GetVehiclesDataList();
  // With fewer than three tractors or two modes there is nothing to compare, and the indexing
  // below needs the second and third tractor to exist.
  if (tractors.size() < 3 || modes.size() < 2) return out;
  const int second = tractors[1]->Price, third = tractors[2]->Price;
  // "Most of a mode": its first two thirds.
  std::vector<int> whole;
  // The index doubles as the Mode value in the names below, so the modes must come in the order of
  // the enum.
  for (std::size_t m = 0; m < modes.size(); ++m) {
    int most = 0, all = 0;
    for (std::size_t i = 0; i < modes[m].size(); ++i) {
      all += modes[m][i].reward;
      // Whole-number form of i < size * 2 / 3 without rounding: of 15 levels, indices 0 to 9
      // count, which are the first ten.
      if (3 * i < 2 * modes[m].size()) most += modes[m][i].reward;
    }
    whole.push_back(all);
    // Together the rules box in the pay. If the two prices were 2000 and 5000, the first two
    // thirds of a mode would have to pay at least 2000, the whole mode less than 7000, and any two
    // modes together at least 7000.
    if (most < second)
      out.push_back({fmt::format("rewards[{}]", levels::modeFolder(static_cast<Mode>(m))),
                     fmt::format("the first two thirds of the mode pay {} coins, short of the second tractor's {}", most,
                                 second)});
    if (all >= second + third)
      out.push_back({fmt::format("rewards[{}]", levels::modeFolder(static_cast<Mode>(m))),
                     fmt::format("the mode alone pays {} coins, enough for both tractors ({}): the third should take "
                                 "about two modes", all, second + third)});
  }
  // Starting b after a takes each pair of modes once and never pairs a mode with itself.
  for (std::size_t a = 0; a < whole.size(); ++a)
    for (std::size_t b = a + 1; b < whole.size(); ++b)
      if (whole[a] + whole[b] < second + third)
        out.push_back({fmt::format("rewards[{}+{}]", levels::modeFolder(static_cast<Mode>(a)),
                                   levels::modeFolder(static_cast<Mode>(b))),
                       fmt::format("two modes pay {} coins, short of both tractors ({})", whole[a] + whole[b],
                                   second + third)});
  return out;
}

// The problem pointer may be null, and what it points to is written only on failure.
std::optional<LevelLayout> readLevelFile(const std::string& path, Problem* problem) {
  // Binary mode hands the parser the file's bytes without newline translation.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (problem) *problem = {"file", "cannot be read"};
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::string field, what;
  auto layout = levels::parseLevel(text.str(), &field, &what);
  if (!layout && problem) *problem = {field, what};
  return layout;
}

// Both out pointers may be null. A file that cannot be read or parsed gives a list of that one
// problem, and none of the level rules run on the default layout.
std::vector<Problem> checkFile(const std::string& path, Mode mode, int id, LevelLayout* level, bool* parsed) {
  // Set before the first return, so a failed read leaves it false.
  if (parsed) *parsed = false;
  Problem unread;
  auto layout = readLevelFile(path, &unread);
  if (!layout) {
    if (level) *level = levels::defaultLevel();
    return {unread};
  }
  if (parsed) *parsed = true;
  if (level) *level = *layout;
  // No ground is passed, so the grade rule builds its own.
  return checkLevel(*layout, mode, id);
}

}  // namespace levelcheck
