// The physics world as set-up builds it, with the zero gravity the game gives it, and a statistics
// record for the mesh and body counts; no window.
#pragma once

#include <gtest/gtest.h>

#include "app.h"
#include "physics.h"
#include "stats.h"

class PhysicsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        initPhysics();
        gPhysicsWorld->setGravity(btVector3(0, 0, 0));
        gStats = new Stats();
    }
    void TearDown() override {
        delete gStats;
        gStats = nullptr;
        destroyPhysics();
    }
    // Physics steps as the game loop makes them.
    static void step(int count) {
        for (int i = 0; i < count; ++i) gPhysicsWorld->stepSimulation(0.001f, 1, 0.016f);
    }
};
