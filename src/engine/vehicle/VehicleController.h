#pragma once
// A drivable vehicle on Bullet's raycast vehicle: wheels on suspension rays, an engine that pushes
// in the selected gear, brakes and steering. It sits on an object with a RigidBody.
//
// Gears: 0 drives forward, -1 reverse. With semi-automatic gears the gear changes only through
// changeGear(); otherwise holding the brake at a standstill selects reverse (the brake then drives
// backwards) and the throttle at a standstill selects forward again. A gear change takes
// tuning.gearShiftSeconds of game time, during which the engine does not push.
//
// A disabled controller takes no input and does not drive; its wheels still carry it and its
// parking brake holds it. With the engine off the parking brake holds it too.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/vehicle/VehicleControls.h"

#include <memory>
#include <vector>

namespace hf {

class AudioSource;
class RigidBody;

struct VehicleWheel {
  Vec3 position{0, 0, 0};   // wheel centre at rest, in the vehicle's local space, metres
  float radius = 0.4f;      // metres
  bool steers = false;
  bool drives = false;
  bool handbrake = false;   // held by the handbrake
  Ref<GameObject> visual;   // optional: turned and moved to show spin, steering and suspension
};

struct VehicleTuning {
  float motorForce = 13000;       // N at the wheels in forward, shared by the driven wheels, at standstill
  float reverseMotorForce = 7000; // N in reverse: gentler, for backing up to a trailer
  float maxForwardSpeed = 30;     // km/h: the push fades out up to it
  float maxReverseSpeed = 7;      // km/h: slow enough to line up with a trailer
  float brakeForce = 12000;       // N, shared by all wheels, at full brake input
  float parkingBrakeForce = 8000; // N while the engine is off or the controller is disabled
  float rollingResistance = 2500; // N of braking off the throttle (engine braking, tyres): a let-go gas button stops it
  float maxSteerAngle = 35;       // degrees at the steered wheels, at low speed
  float highSpeedSteerAngle = 12; // degrees at maxForwardSpeed
  float steerSpeed = 120;         // degrees per second the wheels turn towards the asked angle
  float suspensionRestLength = 0.3f;  // metres
  float suspensionStiffness = 35;     // per unit of chassis mass
  float suspensionCompression = 3.5f; // damping while compressing
  float suspensionRelaxation = 4.5f;  // damping while extending
  float maxSuspensionForce = 100000;  // N per wheel
  float frictionSlip = 1.6f;          // tyre grip
  float rollInfluence = 0.1f;         // 0 keeps side forces at the ground (no roll), 1 at the axle
  float gearShiftSeconds = 0.3f;      // game seconds
  float idleRpm = 800, maxRpm = 2400;
  // The gearbox's forward ranges, which the engine speed follows on the way up to the top speed:
  // the top of each range as a share of maxForwardSpeed (the last is 1). The driver's gear stays
  // 0 or -1; the ranges change by themselves, and the engine speed drops at each change up.
  float rangeTops[3] = {0.3f, 0.6f, 1.0f};
  float rpmRisePerSecond = 3500;   // how fast the engine speeds up, rpm/s
  float rpmFallPerSecond = 2500;   // and slows down off the gas, rpm/s
  float rangeChangeSeconds = 0.25f;  // game seconds the engine is off the load at a change of range
};

class VehicleController : public Component {
 public:
  VehicleController();
  ~VehicleController() override;

  // Written by the driver's input source each frame; ignored while disabled.
  VehicleControls controls;
  VehicleTuning tuning;
  // With semi-automatic gears the driver changes gear (the gear selector); see the top comment.
  bool semiAutomaticGear = false;

  // Wheels in the vehicle's local space; add them before the first physics step.
  void addWheel(const VehicleWheel& w);
  int wheelCount() const { return int(wheels_.size()); }
  bool wheelGrounded(int i) const;

  void startEngine();
  void killEngine();
  bool engineRunning() const { return engineRunning_; }
  bool neutral() const { return neutral_; }
  void setNeutral(bool on) { neutral_ = on; }
  // Timed change to gear 0 (forward) or -1 (reverse); other gears are refused (one log line).
  void changeGear(int gear);
  int currentGear() const { return gear_; }
  bool changingGear() const { return shiftLeft_ > 0; }

  // What the engine gets now, 0..1 (the gas pedal, or the brake pedal driving in automatic reverse):
  // zero with the engine off or the controller disabled; in neutral and while shifting it is the
  // pedal the engine revs to. Kept up to date while the body is kinematic too.
  float throttleInput() const { return effectiveThrottle_; }
  // km/h, unsigned; forwardSpeed is m/s along the vehicle's forward axis (negative backing up).
  float speed() const;
  float forwardSpeed() const;
  // Engine speed: idle at a standstill, rising with the road speed in each range of the gearbox
  // and with the gas while the clutch slips or in neutral; it speeds up and slows down at the
  // tuning's rates. 0 with the engine off.
  float engineRpm() const { return rpm_; }
  // The forward range the gearbox is in now, 0 first.
  int gearRange() const { return range_; }
  // The engine working against the load now, 0..1: the gas, but none for a moment at a change of
  // range or of gear (what the engine note's loudness and brightness follow).
  float engineLoad() const { return load_; }
  // Degrees at the steered wheels now (positive to the right).
  float steerAngle() const { return steerAngle_; }

  // The engine sound: it plays while the engine runs (and its object is active), and stops when
  // the engine stops. It is heard from where the vehicle is. Its pitch follows the engine speed
  // (0.8 at idle, in proportion above); its loudness and brightness follow the load: full and
  // bright on the gas, muffled and softer on the over-run (off the gas at speed), dipping at a
  // change of range. The source's volume when it is set is the loudest it gets.
  void setEngineSound(AudioSource* source);

  void onCreate() override;
  void onDestroy() override;
  void onUpdate() override;

 private:
  struct Sim;  // the Bullet side, run before each physics step
  // frozen: the body is kinematic; the pedals and engine are read, the wheels left alone.
  void drive(float dt, bool frozen);
  // ratio: road speed as a share of the gear's top speed.
  void updateEngineSpeed(float dt, float ratio);
  void updateVisuals();

  std::vector<VehicleWheel> wheels_;
  std::unique_ptr<Sim> sim_;
  Ref<AudioSource> engineSound_;
  bool engineRunning_ = false;
  bool neutral_ = false;
  int gear_ = 0;
  int pendingGear_ = 0;
  float shiftLeft_ = 0;
  float effectiveThrottle_ = 0;
  float steerAngle_ = 0;
  float rpm_ = 0;
  int range_ = 0;
  float rangeDip_ = 0;     // game seconds left off the load after a change of range
  float load_ = 0;
  float noteLoad_ = 0;     // the load as the note follows it, eased
  float engineVolume_ = 1; // the engine sound's loudest
  std::vector<float> spin_;  // wheel spin angle, degrees, for the visuals
};

}  // namespace hf
