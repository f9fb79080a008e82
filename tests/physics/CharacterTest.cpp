// A walker's ghost bound to its capsule collider enters and leaves trigger volumes as that collider.
#include "Recorder.h"
#include "engine/physics/BulletAccess.h"
#include "engine/physics/PhysicsWorld.h"
#include "support/TestWorld.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>

namespace hf::test {
namespace {

class CharacterTest : public WorldTest {};

TEST_F(CharacterTest, ABoundGhostEntersAndLeavesAVolumeAndIsHitByRays) {
  GameObject* ground = w().createObject("Ground");
  ground->transform().localPosition = {0, -0.5f, 0};
  ground->addComponent<BoxCollider>()->setSize({100, 1, 100});
  GameObject* volume = w().createObject("EntryVolume");
  volume->transform().localPosition = {0, 1, 5};
  auto* box = volume->addComponent<BoxCollider>();
  box->setSize({3, 3, 3});
  box->setTrigger(true);
  auto* volumeLog = volume->addComponent<Recorder>();

  GameObject* walker = w().createObject("Walker");
  auto* capsule = walker->addComponent<CapsuleCollider>();
  auto* walkerLog = walker->addComponent<Recorder>();
  frames(1);

  auto& dyn = bullet::dynamicsWorld(w());
  btCapsuleShape shape(0.4f, 1.0f);
  btPairCachingGhostObject ghost;
  ghost.setCollisionShape(&shape);
  ghost.setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT);
  btKinematicCharacterController controller(&ghost, &shape, 0.35f, btVector3(0, 1, 0));
  // The controller turns its ghost when it is made; place the ghost afterwards.
  ghost.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.95f, 0)));
  dyn.addCollisionObject(&ghost, bullet::kCharacter, bullet::kCharacterMask);
  dyn.addAction(&controller);
  bullet::bindCharacter(*capsule, &ghost);

  controller.setWalkDirection(btVector3(0, 0, 0.04f));  // metres per step: 2 m/s
  advance(3.0);
  EXPECT_GT(ghost.getWorldTransform().getOrigin().z(), 5.5f);
  EXPECT_EQ(volumeLog->count("enter Walker"), 1);
  EXPECT_EQ(walkerLog->count("enter EntryVolume"), 1);
  EXPECT_EQ(walkerLog->count("exit EntryVolume"), 0);
  EXPECT_GT(walkerLog->count("stay EntryVolume"), 10);
  auto hit = PhysicsWorld::of(w()).raycast({0, 1, 20}, {0, 0, -1}, 30, false);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, capsule);
  advance(2.0);
  EXPECT_EQ(volumeLog->count("exit Walker"), 1);
  EXPECT_EQ(walkerLog->count("exit EntryVolume"), 1);

  // Back in the volume, then the walker disappears with its object: an exit at once.
  controller.setWalkDirection(btVector3(0, 0, -0.04f));
  advance(2.5);
  EXPECT_EQ(volumeLog->count("enter Walker"), 2);
  walker->setActive(false);
  EXPECT_EQ(volumeLog->count("exit Walker"), 2);
  dyn.removeAction(&controller);
  dyn.removeCollisionObject(&ghost);
}

}  // namespace
}  // namespace hf::test
