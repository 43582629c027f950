/*
 * Implements the kit's quaternion, 4x4 matrix, ray and camera maths. Matrices are read at(row,
 * col), multiply column vectors and keep translation in column 3, so A * B applies B first. The
 * camera keeps orientation_, viewDirection_ and eyePoint_ in step: lookAt and setOrientation each
 * set both orientation and direction, and getModelViewMatrix and generateRay read them together.
 */
#include "kit/math.h"

#include <algorithm>
#include <numbers>

namespace kit {

// Three half-angle rotations multiplied out; xRot = pi with the others 0 gives cx = 0, sx = 1, so
// w = 0, x = 1, y = z = 0: a half turn about x.
Quatf::Quatf(float xRot, float yRot, float zRot) {
    float cx = std::cos(xRot * 0.5f), sx = std::sin(xRot * 0.5f);
    float cy = std::cos(yRot * 0.5f), sy = std::sin(yRot * 0.5f);
    float cz = std::cos(zRot * 0.5f), sz = std::sin(zRot * 0.5f);
    w = cx * cy * cz - sx * sy * sz;
    x = sx * cy * cz + cx * sy * sz;
    y = cx * sy * cz - sx * cy * sz;
    z = cx * cy * sz + sx * sy * cz;
}

Quatf::Quatf(const Vec3f& axis, float radians) {
    // Normalising lets any non-zero axis length give a unit quaternion: axis (0, 0, 2) at pi/2
    // gives z = w = 0.7071.
    Vec3f a = axis.normalized();
    float s = std::sin(radians * 0.5f);
    x = a.x * s;
    y = a.y * s;
    z = a.z * s;
    w = std::cos(radians * 0.5f);
}

Quatf::Quatf(const Matrix44f& mat) {
    // Shepperd's method: the trace while it is positive, else the largest diagonal term, to keep the
    // square root well away from zero.
    float m00 = mat.at(0, 0), m11 = mat.at(1, 1), m22 = mat.at(2, 2);
    // Only the upper-left 3x3 is read, so any translation in the matrix is ignored.
    float trace = m00 + m11 + m22;
    if (trace > 0) {
        // s is 4w here; the identity matrix has trace 3, so s = 4, w = 1 and x = y = z = 0.
        float s = std::sqrt(trace + 1.0f) * 2;
        w = 0.25f * s;
        x = (mat.at(2, 1) - mat.at(1, 2)) / s;
        y = (mat.at(0, 2) - mat.at(2, 0)) / s;
        z = (mat.at(1, 0) - mat.at(0, 1)) / s;
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        w = (mat.at(2, 1) - mat.at(1, 2)) / s;
        x = 0.25f * s;
        y = (mat.at(0, 1) + mat.at(1, 0)) / s;
        z = (mat.at(0, 2) + mat.at(2, 0)) / s;
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        w = (mat.at(0, 2) - mat.at(2, 0)) / s;
        x = (mat.at(0, 1) + mat.at(1, 0)) / s;
        y = 0.25f * s;
        z = (mat.at(1, 2) + mat.at(2, 1)) / s;
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        w = (mat.at(1, 0) - mat.at(0, 1)) / s;
        x = (mat.at(0, 2) + mat.at(2, 0)) / s;
        y = (mat.at(1, 2) + mat.at(2, 1)) / s;
        z = 0.25f * s;
    }
}

Vec3f Quatf::operator*(const Vec3f& v) const {
    // Computes q v q*, where the conjugate stands for the inverse only on a unit quaternion; a
    // longer one also scales v by its squared length.
    Quatf p = *this * fromXyzw(v.x, v.y, v.z, 0) * conjugate();
    return {p.x, p.y, p.z};
}

Quatf Quatf::normalized() const {
    float l = length();
    // A zero-length quaternion becomes the identity rather than dividing by zero.
    return l > 0 ? fromXyzw(x / l, y / l, z / l, w / l) : identity();
}

// Assumes a unit quaternion; its layout matches what Quatf(const Matrix44f&) reads back.
Matrix44f Quatf::toMatrix44() const {
    Matrix44f r;
    float xx = x * x, yy = y * y, zz = z * z;
    float xy = x * y, xz = x * z, yz = y * z, wx = w * x, wy = w * y, wz = w * z;
    r.at(0, 0) = 1 - 2 * (yy + zz);
    r.at(0, 1) = 2 * (xy - wz);
    r.at(0, 2) = 2 * (xz + wy);
    r.at(1, 0) = 2 * (xy + wz);
    r.at(1, 1) = 1 - 2 * (xx + zz);
    r.at(1, 2) = 2 * (yz - wx);
    r.at(2, 0) = 2 * (xz - wy);
    r.at(2, 1) = 2 * (yz + wx);
    r.at(2, 2) = 1 - 2 * (xx + yy);
    return r;
}

Matrix44f Matrix44f::operator*(const Matrix44f& o) const {
    Matrix44f r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, col);
            r.at(row, col) = s;
        }
    return r;
}

Vec4f Matrix44f::operator*(const Vec4f& v) const {
    return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z + at(0, 3) * v.w,
            at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z + at(1, 3) * v.w,
            at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z + at(2, 3) * v.w,
            at(3, 0) * v.x + at(3, 1) * v.y + at(3, 2) * v.z + at(3, 3) * v.w};
}

Vec3f Matrix44f::transformPoint(const Vec3f& p) const {
    Vec4f r = *this * Vec4f(p.x, p.y, p.z, 1);
    // Divides only when w is neither 0 nor 1; a w of 0 returns x, y, z undivided.
    if (r.w != 0 && r.w != 1) return {r.x / r.w, r.y / r.w, r.z / r.w};
    return {r.x, r.y, r.z};
}

Vec3f Matrix44f::transformVec(const Vec3f& v) const {
    // With w = 0 the translation column drops out, so only rotation and scale act on the
    // direction.
    Vec4f r = *this * Vec4f(v.x, v.y, v.z, 0);
    return {r.x, r.y, r.z};
}

Matrix44f Matrix44f::createTranslation(const Vec3f& t) {
    Matrix44f r;
    r.at(0, 3) = t.x;
    r.at(1, 3) = t.y;
    r.at(2, 3) = t.z;
    return r;
}

Matrix44f Matrix44f::createScale(const Vec3f& s) {
    Matrix44f r;
    r.at(0, 0) = s.x;
    r.at(1, 1) = s.y;
    r.at(2, 2) = s.z;
    return r;
}

bool Ray::calcTriangleIntersection(const Vec3f& a, const Vec3f& b, const Vec3f& c, float* distance) const {
    // Moeller-Trumbore, without the back-face test, so either winding meets.
    const float epsilon = 1e-6f;
    Vec3f e1 = b - a, e2 = c - a;
    Vec3f p = direction.cross(e2);
    float det = e1.dot(p);
    // A determinant near zero means the ray runs parallel to the triangle's plane.
    if (det > -epsilon && det < epsilon) return false;
    float inv = 1.0f / det;
    Vec3f t = origin - a;
    float u = t.dot(p) * inv;
    // u and v are barycentric weights; the hit lies inside only while u, v >= 0 and u + v <= 1.
    if (u < 0 || u > 1) return false;
    Vec3f q = t.cross(e1);
    float v = direction.dot(q) * inv;
    if (v < 0 || u + v > 1) return false;
    // The distance is in units of the direction's length and is not checked for sign, so a
    // triangle behind the origin still counts as a hit.
    if (distance) *distance = e2.dot(q) * inv;
    return true;
}

namespace {

// The orientation whose -z looks along `view` and whose y leans toward `up`.
Quatf orientationFor(const Vec3f& view, const Vec3f& up) {
    Vec3f w = -view.normalized();
    Vec3f u = up.cross(w).normalized();
    if (u.lengthSquared() == 0) u = Vec3f::xAxis();  // looking straight along up: any right will do
    Vec3f v = w.cross(u);
    Matrix44f m;
    // The camera's right, up and back axes go into the columns, so the matrix takes camera axes to
    // world axes.
    m.at(0, 0) = u.x, m.at(1, 0) = u.y, m.at(2, 0) = u.z;
    m.at(0, 1) = v.x, m.at(1, 1) = v.y, m.at(2, 1) = v.z;
    m.at(0, 2) = w.x, m.at(1, 2) = w.y, m.at(2, 2) = w.z;
    return Quatf(m).normalized();
}

}  // namespace

void Camera::lookAt(const Vec3f& eye, const Vec3f& target) {
    eyePoint_ = eye;
    viewDirection_ = (target - eye).normalized();
    orientation_ = orientationFor(viewDirection_, worldUp_);
    centerOfInterest_ = eye.distance(target);
}

void Camera::setOrientation(const Quatf& q) {
    orientation_ = q.normalized();
    viewDirection_ = orientation_ * Vec3f(0, 0, -1);
}

void Camera::setCenterOfInterestPoint(const Vec3f& p) {
    float distance = eyePoint_.distance(p);
    lookAt(eyePoint_, p);
    centerOfInterest_ = distance;
}

Matrix44f Camera::getModelViewMatrix() const {
    Vec3f u = orientation_ * Vec3f::xAxis();
    Vec3f v = orientation_ * Vec3f::yAxis();
    Vec3f w = -viewDirection_.normalized();
    Matrix44f m;
    // Rows are the camera axes and column 3 is minus each axis dotted with the eye; eye (0, 0, 5)
    // looking down -z gives m(2, 3) = -5, putting the eye at the origin.
    m.at(0, 0) = u.x, m.at(0, 1) = u.y, m.at(0, 2) = u.z, m.at(0, 3) = -u.dot(eyePoint_);
    m.at(1, 0) = v.x, m.at(1, 1) = v.y, m.at(1, 2) = v.z, m.at(1, 3) = -v.dot(eyePoint_);
    m.at(2, 0) = w.x, m.at(2, 1) = w.y, m.at(2, 2) = w.z, m.at(2, 3) = -w.dot(eyePoint_);
    return m;
}

Ray Camera::generateRay(float u, float v, float aspect) const {
    Vec3f right = orientation_ * Vec3f::xAxis();
    Vec3f up = orientation_ * Vec3f::yAxis();
    Vec3f back = -viewDirection_.normalized();
    // Image plane at distance 1: half the width from the camera's own field of view and aspect.
    float halfHeight = std::tan(fovDegrees_ * std::numbers::pi_v<float> / 360.0f);
    float halfWidth = halfHeight * aspectRatio_;
    float s = (u - 0.5f) * 2 * halfWidth;
    // Dividing by the caller's aspect makes t span halfHeight when it equals aspectRatio_:
    // halfHeight 1, aspect 2 gives halfWidth 2, so u = 1 yields s = 2 and v = 1 yields t = 1.
    float t = (v - 0.5f) * 2 * halfWidth / aspect;
    return Ray(eyePoint_, (right * s + up * t - back).normalized());
}

void CameraPersp::setPerspective(float verticalFovDegrees, float aspect, float nearPlane, float farPlane) {
    fovDegrees_ = verticalFovDegrees;
    aspectRatio_ = aspect;
    nearClip_ = nearPlane;
    farClip_ = farPlane;
}

Matrix44f CameraPersp::getProjectionMatrix() const {
    float f = 1.0f / std::tan(fovDegrees_ * std::numbers::pi_v<float> / 360.0f);
    Matrix44f p;
    p.at(0, 0) = f / aspectRatio_;
    p.at(1, 1) = f;
    // Maps z = -near to depth -1 and z = -far to +1 after the divide by w = -z: near 1, far 3
    // gives p22 = -2, p23 = -3, so z = -1 becomes -1 and z = -3 becomes 3/3 = 1.
    p.at(2, 2) = (farClip_ + nearClip_) / (nearClip_ - farClip_);
    p.at(2, 3) = 2 * farClip_ * nearClip_ / (nearClip_ - farClip_);
    p.at(3, 2) = -1;
    p.at(3, 3) = 0;
    return p;
}

std::ostream& operator<<(std::ostream& os, const Vec3f& v) {
    return os << '[' << v.x << ',' << v.y << ',' << v.z << ']';
}

std::ostream& operator<<(std::ostream& os, const Quatf& q) {
    // Prints x, y, z, then w last.
    return os << '(' << q.x << ',' << q.y << ',' << q.z << ',' << q.w << ')';
}

}  // namespace kit
