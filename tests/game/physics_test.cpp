/*
 * Tests for the physics layer: the world that initPhysics builds, bodies made by createRigidBody,
 * their reset and destruction, and how the game loop steps the world. The Physics fixture builds
 * each body through makeBody and records it in `bodies`. Its TearDown destroys those bodies before
 * the base fixture deletes the statistics record and the world. A test that destroys a body itself
 * must also erase it from `bodies`, or TearDown would destroy it a second time.
 */
#include <gtest/gtest.h>

#include "app.h"
#include "game_fixture.h"
#include "physics_fixture.h"
#include "physics.h"
#include "stats.h"

namespace {

class Physics : public PhysicsFixture {
protected:
    // Bodies go first: destroyPhysicsBody takes the body out of the world and lowers
    // gStats->rigidBodies, so both must still exist.
    void TearDown() override {
        for (PhysicsBody* body : bodies) destroyPhysicsBody(body);
        PhysicsFixture::TearDown();
    }

    // The board's spin body: a unit box of mass 10 in group 0 with mask 0.
    PhysicsBody* makeBody(const btVector3& position, const btQuaternion& rotation, trov::ObjectData* owner = nullptr) {
        auto* body = new PhysicsBody();
        body->shape = new btBoxShape(btVector3(0.5f, 0.5f, 0.5f));
        body->mass = 10;
        // The mass must be set before this call; a mass of 10 comes back as an inverse mass of
        // 0.1.
        createRigidBody(body, position, rotation, owner);
        // The caller raises the count here, and destroyPhysicsBody lowers it again.
        gStats->rigidBodies += 1;
        bodies.push_back(body);
        return body;
    }
    // Reads the pose the motion state hands out, which can differ from the body's own world
    // transform between internal steps.
    static btTransform motionPose(const PhysicsBody* body) {
        btTransform t;
        body->motionState->getWorldTransform(t);
        return t;
    }
    static void expectPose(const btTransform& t, const btVector3& position, const btQuaternion& rotation,
                           const char* what) {
        EXPECT_NEAR(t.getOrigin().distance(position), 0, 1e-6) << what;
        // q and -q are the same turn.
        EXPECT_NEAR(std::abs(t.getRotation().dot(rotation)), 1, 1e-6) << what;
    }

    std::vector<PhysicsBody*> bodies;
};

// An impulse of (3, 1, -2) at (0.4, 0.5, 0.1) from the centre, on mass 10. It adds a drift of
// (0.3, 0.1, -0.2), about 0.374 long, and a spin from the lever arm crossed with the impulse.
void kick(PhysicsBody* body) { body->rigidBody->applyImpulse(btVector3(3, 1, -2), btVector3(0.4f, 0.5f, 0.1f)); }

}  // namespace

TEST(PhysicsSetUp, WorldStartsWithDownwardGravityAndTheContactHook) {
    // Cleared first, so the check below shows that initPhysics itself installs the hook.
    gContactProcessedCallback = nullptr;
    initPhysics();
    EXPECT_EQ(gPhysicsWorld->getGravity(), btVector3(0, -20, 0));
    EXPECT_EQ(gContactProcessedCallback, &onContactProcessed);
    EXPECT_EQ(gPhysicsWorld->getDispatcher(), gDispatcher);
    EXPECT_EQ(gPhysicsWorld->getBroadphase(), gBroadphase);
    EXPECT_EQ(gPhysicsWorld->getConstraintSolver(), gSolver);
    EXPECT_EQ(gPhysicsWorld->getNumCollisionObjects(), 0);
    destroyPhysics();
}

TEST_F(Physics, NewBodyIsInTheWorldAwakeForGoodAtItsPose) {
    const btVector3 at(1, 2, 3);
    const btQuaternion turn(btVector3(0, 1, 0), 0.7f);
    int owner = 0;
    PhysicsBody* body = makeBody(at, turn, reinterpret_cast<trov::ObjectData*>(&owner));
    btRigidBody* rigid = body->rigidBody;
    ASSERT_NE(rigid, nullptr);
    ASSERT_NE(body->motionState, nullptr);
    EXPECT_EQ(gPhysicsWorld->getNumCollisionObjects(), 1);
    EXPECT_TRUE(rigid->isInWorld());
    EXPECT_EQ(rigid->getUserPointer(), &owner);
    EXPECT_EQ(rigid->getActivationState(), DISABLE_DEACTIVATION);
    EXPECT_EQ(rigid->getMotionState(), body->motionState);
    EXPECT_FLOAT_EQ(rigid->getInvMass(), 0.1f);
    // A box of mass 10 and side 1: inertia m (1 + 1) / 12 on every axis.
    EXPECT_NEAR(rigid->getLocalInertia().x(), 10.0f / 6.0f, 1e-5);
    EXPECT_EQ(rigid->getBroadphaseProxy()->m_collisionFilterGroup, 0);
    EXPECT_EQ(rigid->getBroadphaseProxy()->m_collisionFilterMask, 0);
    expectPose(rigid->getWorldTransform(), at, turn, "body");
    expectPose(motionPose(body), at, turn, "motion state");
}

TEST_F(Physics, KickedBodyTurnsWithoutGravityAndSlowsOnlyByItsDamping) {
    PhysicsBody* body = makeBody(btVector3(0, 0, 0), btQuaternion::getIdentity());
    // With linear damping 0 the drift stays constant, and only the spin decays.
    body->rigidBody->setDamping(0, 0.5f);
    kick(body);
    const btScalar spin = body->rigidBody->getAngularVelocity().length();
    ASSERT_GT(spin, 0);
    // Each call adds 1 ms, and the world takes one 16 ms internal step every 16 calls: 62 steps,
    // about 0.99 s. The unit cube has the same inertia on every axis, so damping alone scales the
    // spin, by about 0.5^0.99 ≈ 0.5 of its start. That lies inside the 0.3 to 1 window.
    step(1000);
    EXPECT_LT(body->rigidBody->getAngularVelocity().length(), spin);
    EXPECT_GT(body->rigidBody->getAngularVelocity().length(), 0.3f * spin);
    // The off-centre kick also gave it a drift, which nothing damps.
    EXPECT_NEAR(body->rigidBody->getLinearVelocity().length(), btVector3(3, 1, -2).length() / 10, 1e-5);
    EXPECT_GT(std::abs(motionPose(body).getRotation().getAngle()), 0.1f);
}

TEST_F(Physics, ResetLeavesTheBodyAtRestAtTheNewPose) {
    PhysicsBody* body = makeBody(btVector3(0, 0, 0), btQuaternion::getIdentity());
    body->rigidBody->setDamping(0, 0.5f);
    kick(body);
    // 100 ms is 6 internal steps, with 4 ms left over toward the next one.
    step(100);
    // A force still waiting for the next internal step must not move the body after the reset.
    body->rigidBody->applyCentralForce(btVector3(500, 0, 0));
    body->rigidBody->applyTorque(btVector3(0, 500, 0));

    const btVector3 at(2, -1, 0.5f);
    const btQuaternion turn(btVector3(1, 1, 0).normalized(), 1.1f);
    resetRigidBody(body, at, turn);
    btRigidBody* rigid = body->rigidBody;
    EXPECT_EQ(rigid->getLinearVelocity(), btVector3(0, 0, 0));
    EXPECT_EQ(rigid->getAngularVelocity(), btVector3(0, 0, 0));
    EXPECT_EQ(rigid->getTotalForce(), btVector3(0, 0, 0));
    EXPECT_EQ(rigid->getTotalTorque(), btVector3(0, 0, 0));
    EXPECT_EQ(rigid->getActivationState(), DISABLE_DEACTIVATION);
    EXPECT_TRUE(rigid->isInWorld());
    EXPECT_EQ(gPhysicsWorld->getNumCollisionObjects(), 1);
    expectPose(rigid->getWorldTransform(), at, turn, "body right after the reset");
    expectPose(motionPose(body), at, turn, "motion state right after the reset");

    // Every call until well past the next internal steps: the pose holds.
    for (int i = 1; i <= 50; ++i) {
        step(1);
        expectPose(motionPose(body), at, turn, ("motion state after step " + std::to_string(i)).c_str());
    }
    expectPose(rigid->getWorldTransform(), at, turn, "body after 50 steps");
    EXPECT_EQ(rigid->getLinearVelocity(), btVector3(0, 0, 0));
    EXPECT_EQ(rigid->getAngularVelocity(), btVector3(0, 0, 0));

    // And it moves again on the next kick.
    kick(body);
    // Two or more internal steps at about 0.374 per second move the body around 0.012, well past
    // the 0.001 threshold.
    step(32);
    EXPECT_GT(motionPose(body).getOrigin().distance(at), 0.001f);
}

TEST_F(Physics, DestroyingABodyTakesItOutOfTheWorldAndTheCount) {
    PhysicsBody* first = makeBody(btVector3(0, 0, 0), btQuaternion::getIdentity());
    makeBody(btVector3(5, 0, 0), btQuaternion::getIdentity());
    ASSERT_EQ(gStats->rigidBodies, 2);
    btRigidBody* rigid = first->rigidBody;
    destroyPhysicsBody(first);
    // Erased so that TearDown does not destroy it again.
    bodies.erase(bodies.begin());
    EXPECT_EQ(gStats->rigidBodies, 1);
    EXPECT_EQ(gPhysicsWorld->getNumCollisionObjects(), 1);
    // Only the second body is left in the world.
    EXPECT_NE(gPhysicsWorld->getCollisionObjectArray()[0], rigid);
    step(20);  // the world works on without it
}

using GamePhysics = GameFixture;

TEST_F(GamePhysics, TheGameRecordTakesTheGravityAwayAndTheLoopStepsTheWorld) {
    EXPECT_EQ(gPhysicsWorld->getGravity(), btVector3(0, 0, 0));
    // A free body of our own falls only under gravity; put some back to watch the loop step it.
    gPhysicsWorld->setGravity(btVector3(0, -20, 0));
    // Saved to check that destroying this body brings the count back.
    const std::int32_t bodies = gStats->rigidBodies;
    auto* body = new PhysicsBody();
    body->shape = new btSphereShape(0.5f);
    body->mass = 1;
    // This body is not kept in any list, so the test destroys it itself below.
    createRigidBody(body, btVector3(0, 0, 0), btQuaternion::getIdentity(), nullptr);
    gStats->rigidBodies += 1;
    update(16);  // 16 steps of 1 ms: exactly one internal step of 16 ms
    // One step of 16 ms under -20 gives -0.32.
    EXPECT_NEAR(body->rigidBody->getLinearVelocity().y(), -20 * 0.016f, 1e-4);
    update(15);
    EXPECT_NEAR(body->rigidBody->getLinearVelocity().y(), -20 * 0.016f, 1e-4) << "the next 16 ms are not up";
    // The 16th ms completes a second internal step: -0.64.
    update(1);
    EXPECT_NEAR(body->rigidBody->getLinearVelocity().y(), -40 * 0.016f, 1e-4);
    destroyPhysicsBody(body);
    EXPECT_EQ(gStats->rigidBodies, bodies);
}
