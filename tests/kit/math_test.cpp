/*
 * Checks kit's quaternion, matrix, ray and perspective-camera math against values worked by hand
 * or rebuilt from simpler operations. Euler-angle quaternions are compared with the product of
 * single-axis turns, and rotations are checked through both the quaternion and its 4x4 matrix. The
 * camera tests push points through the model-view and projection matrices to confirm that rays
 * from generateRay land where the projection draws them. Two helpers compare components within a
 * tolerance and tag each failure with a label.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "kit/math.h"

using namespace kit;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The fixed 1e-6 tolerance suits unit quaternions, whose components lie in [-1, 1].
void expectQuat(const Quatf& q, float x, float y, float z, float w, const char* what) {
    EXPECT_NEAR(q.x, x, 1e-6f) << what;
    EXPECT_NEAR(q.y, y, 1e-6f) << what;
    EXPECT_NEAR(q.z, z, 1e-6f) << what;
    EXPECT_NEAR(q.w, w, 1e-6f) << what;
}

void expectVec(const Vec3f& v, const Vec3f& want, float tolerance, const std::string& what) {
    EXPECT_NEAR(v.x, want.x, tolerance) << what << " got " << v;
    EXPECT_NEAR(v.y, want.y, tolerance) << what << " got " << v;
    EXPECT_NEAR(v.z, want.z, tolerance) << what << " got " << v;
}

}  // namespace

TEST(Quatf, EulerAnglesAreTheProductOfTheThreeAxisTurns) {
    struct Row {
        float ax, ay, az;
    } rows[] = {{0, 0, 0}, {kPi / 2, 0, 0}, {0, -kPi / 2, 0}, {0, 0, kPi}, {0.25f, 0.25f, 0.25f}, {0.3f, -1.2f, 2.5f}};
    for (const Row& r : rows) {
        Quatf q(r.ax, r.ay, r.az);
        // Since the left factor turns last, this product applies the z turn first, then y, then x.
        Quatf product = Quatf(Vec3f::xAxis(), r.ax) * Quatf(Vec3f::yAxis(), r.ay) * Quatf(Vec3f::zAxis(), r.az);
        std::string what = "angles " + std::to_string(r.ax) + " " + std::to_string(r.ay) + " " + std::to_string(r.az);
        expectQuat(q, product.x, product.y, product.z, product.w, what.c_str());
    }
    // The closed form for three equal angles t: x = z = c*s*(c + s), y = c*s*(c - s), w = c^3 - s^3.
    float c = std::cos(0.125f), s = std::sin(0.125f);
    // Each angle is 0.25, so each half-angle is 0.125; multiplying (s,0,0,c)(0,s,0,c)(0,0,s,c)
    // gives these components.
    expectQuat(Quatf(0.25f, 0.25f, 0.25f), c * s * (c + s), c * s * (c - s), c * s * (c + s), c * c * c - s * s * s,
               "closed form");
    expectQuat(Quatf(0, 0, 0), 0, 0, 0, 1, "identity");
}

TEST(Quatf, TurnsVectorsAndMatchesItsMatrix) {
    Quatf q(Vec3f(0, 1, 0), kPi / 2);
    // A quarter turn about +y carries +z onto +x by the right-hand rule.
    expectVec(q * Vec3f(0, 0, 1), Vec3f(1, 0, 0), 1e-6f, "+z about y");
    Matrix44f m = q.toMatrix44();
    expectVec(m.transformPoint(Vec3f(0, 0, 1)), Vec3f(1, 0, 0), 1e-6f, "matrix");
    // The left factor turns last.
    Quatf xThenY = Quatf(Vec3f::yAxis(), kPi / 2) * Quatf(Vec3f::xAxis(), kPi / 2);
    // The x turn first takes (0,1,0) to (0,0,1), then the y turn takes that to (1,0,0).
    expectVec(xThenY * Vec3f(0, 1, 0), Vec3f(1, 0, 0), 1e-6f, "x then y");
    Quatf back(m);
    // q and -q are the same rotation, so the quaternion rebuilt from the matrix may come back
    // negated; a dot product of magnitude 1 accepts either sign.
    EXPECT_NEAR(std::fabs(back.x * q.x + back.y * q.y + back.z * q.z + back.w * q.w), 1.0f, 1e-6f);
}

TEST(Matrix44f, ComposesTranslateRotateScale) {
    // Points are scaled, then rotated, then translated: (1,0,0) becomes (2,0,0), then (0,2,0),
    // then (1,4,3).
    Matrix44f m = Matrix44f::createTranslation(Vec3f(1, 2, 3)) * Quatf(Vec3f::zAxis(), kPi / 2).toMatrix44() *
                  Matrix44f::createScale(Vec3f(2, 2, 2));
    expectVec(m.transformPoint(Vec3f(1, 0, 0)), Vec3f(1, 4, 3), 1e-5f, "point");
    // A direction ignores the translation, so it stops at (0,2,0).
    expectVec(m.transformVec(Vec3f(1, 0, 0)), Vec3f(0, 2, 0), 1e-5f, "vector");
}

TEST(Ray, MeetsTrianglesOfEitherWindingAtTheRayParameter) {
    Ray ray(Vec3f(0, 0, 20), Vec3f(0, 0, -1));
    Vec3f a(-1, -1, 0.5f), b(1, -1, 0.5f), c(0, 1, 0.5f);
    float d = 0;
    ASSERT_TRUE(ray.calcTriangleIntersection(a, b, c, &d));
    // The triangle's plane is z = 0.5, which is 19.5 units along the ray from z = 20.
    EXPECT_FLOAT_EQ(d, 19.5f);
    // With the winding reversed the ray still hits at the same distance, so the test does not
    // depend on which side faces the ray.
    ASSERT_TRUE(ray.calcTriangleIntersection(a, c, b, &d));
    EXPECT_FLOAT_EQ(d, 19.5f);
    // This triangle spans x and y of 2 to 3, so the ray along the z axis misses it.
    EXPECT_FALSE(ray.calcTriangleIntersection(Vec3f(2, 2, 0), Vec3f(3, 2, 0), Vec3f(2, 3, 0), &d));
    // A ray parallel to the triangle's plane never meets it.
    EXPECT_FALSE(Ray(Vec3f(0, 0, 0.5f), Vec3f(1, 0, 0)).calcTriangleIntersection(a, b, c, &d));
}

TEST(CameraPersp, LooksAtItsTargetFromItsEye) {
    CameraPersp cam;
    cam.setPerspective(60, 8.0f / 9.0f, 1, 1000);
    cam.lookAt(Vec3f(0, 0, -20), Vec3f(0, 0, 0));
    cam.setCenterOfInterestPoint(Vec3f(0, 0, 0));
    expectVec(cam.getEyePoint(), Vec3f(0, 0, -20), 0, "eye");
    expectVec(cam.getViewDirection(), Vec3f(0, 0, 1), 1e-6f, "view");
    // The centre of interest is the eye-to-target distance, here 20.
    EXPECT_FLOAT_EQ(cam.getCenterOfInterest(), 20);
    expectVec(cam.getCenterOfInterestPoint(), Vec3f(0, 0, 0), 1e-5f, "centre of interest");
    expectVec(cam.getOrientation() * Vec3f(0, 1, 0), Vec3f(0, 1, 0), 1e-6f, "up stays up");
    // The target is in the middle of the picture, in front of the eye.
    Vec3f eyeSpace = cam.getModelViewMatrix().transformPoint(Vec3f(0, 0, 0));
    // Eye space looks down -z, so a target 20 units ahead sits at z = -20.
    expectVec(eyeSpace, Vec3f(0, 0, -20), 1e-5f, "target in eye space");
    Vec4f clip = cam.getProjectionMatrix() * Vec4f(0, 0, -20, 1);
    EXPECT_NEAR(clip.x / clip.w, 0, 1e-6f);
    EXPECT_NEAR(clip.y / clip.w, 0, 1e-6f);
    // The target's depth of 20 lies between near 1 and far 1000, so its normalised depth falls
    // strictly inside (-1, 1).
    EXPECT_GT(clip.z / clip.w, -1);
    EXPECT_LT(clip.z / clip.w, 1);
}

TEST(CameraPersp, RayThroughImagePlaneFollowsTheDrawnPicture) {
    CameraPersp cam;
    cam.setPerspective(60, 8.0f / 9.0f, 1, 1000);
    cam.lookAt(Vec3f(0, 0, 20), Vec3f(0, 0, 0));
    // (0.5, 0.5) is the middle of the image, so this ray heads straight at the target.
    Ray centre = cam.generateRay(0.5f, 0.5f, 8.0f / 9.0f);
    expectVec(centre.getOrigin(), Vec3f(0, 0, 20), 0, "origin");
    expectVec(centre.getDirection(), Vec3f(0, 0, -1), 1e-6f, "centre ray");

    // A ray through a corner, or a point inside, lands where the projection draws that point.
    Matrix44f viewProj = cam.getProjectionMatrix() * cam.getModelViewMatrix();
    struct Row {
        float u, v;
    } rows[] = {{1, 1}, {0, 0}, {0.25f, 0.8f}};
    for (const Row& r : rows) {
        Ray ray = cam.generateRay(r.u, r.v, 8.0f / 9.0f);
        EXPECT_NEAR(ray.getDirection().length(), 1, 1e-6f);
        Vec3f p = ray.calcPosition(10);
        Vec4f clip = viewProj * Vec4f(p.x, p.y, p.z, 1);
        // An image coordinate u in [0, 1] maps to normalised x = 2u - 1; for example u = 0.25
        // gives -0.5 and v = 0.8 gives 0.6.
        EXPECT_NEAR(clip.x / clip.w, r.u * 2 - 1, 1e-5f) << r.u << "," << r.v;
        EXPECT_NEAR(clip.y / clip.w, r.v * 2 - 1, 1e-5f) << r.u << "," << r.v;
    }
    // Another aspect keeps the horizontal angle and scales the vertical offset by camera/given.
    Ray wide = cam.generateRay(1, 1, 16.0f / 9.0f);
    Ray own = cam.generateRay(1, 1, 8.0f / 9.0f);
    float wideX = wide.getDirection().x / -wide.getDirection().z, ownX = own.getDirection().x / -own.getDirection().z;
    float wideY = wide.getDirection().y / -wide.getDirection().z, ownY = own.getDirection().y / -own.getDirection().z;
    EXPECT_NEAR(wideX, ownX, 1e-6f);
    // 16/9 is twice 8/9, so the vertical slope is halved.
    EXPECT_NEAR(wideY, ownY * 0.5f, 1e-6f);
}

TEST(Camera, SetOrientationTurnsTheViewDirection) {
    CameraPersp cam;
    cam.lookAt(Vec3f(0, 0, 20), Vec3f(0, 0, 0));
    cam.setOrientation(Quatf(Vec3f::yAxis(), kPi / 2) * cam.getOrientation());
    // A quarter turn about +y carries the view direction (0,0,-1) onto (-1,0,0).
    expectVec(cam.getViewDirection(), Vec3f(-1, 0, 0), 1e-6f, "turned");
    cam.setEyePoint(Vec3f(20, 0, 0));
    // From (20,0,0) looking along -x, the origin is 20 units ahead, which is (0,0,-20) in eye
    // space.
    expectVec(cam.getModelViewMatrix().transformPoint(Vec3f(0, 0, 0)), Vec3f(0, 0, -20), 1e-5f, "origin ahead");
}
