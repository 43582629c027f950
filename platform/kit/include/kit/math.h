// Geometry value types of the kit: vectors, quaternions, 4x4 matrices, rectangles, colours, rays
// and cameras. Plain single-precision values, copied freely.
#pragma once

#include <cmath>
#include <ostream>

namespace kit {

struct Vec2f {
    float x = 0, y = 0;
    constexpr Vec2f() = default;
    constexpr Vec2f(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2f operator+(const Vec2f& o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2f operator-(const Vec2f& o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2f operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vec2f&) const = default;
};

struct Vec3f {
    float x = 0, y = 0, z = 0;
    constexpr Vec3f() = default;
    constexpr Vec3f(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    constexpr Vec3f operator+(const Vec3f& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3f operator-(const Vec3f& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3f operator-() const { return {-x, -y, -z}; }
    constexpr Vec3f operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3f operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3f& operator+=(const Vec3f& o) { return *this = *this + o; }
    Vec3f& operator-=(const Vec3f& o) { return *this = *this - o; }
    Vec3f& operator*=(float s) { return *this = *this * s; }
    constexpr bool operator==(const Vec3f&) const = default;

    constexpr float dot(const Vec3f& o) const { return x * o.x + y * o.y + z * o.z; }
    constexpr Vec3f cross(const Vec3f& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    constexpr float lengthSquared() const { return dot(*this); }
    float length() const { return std::sqrt(lengthSquared()); }
    float distance(const Vec3f& o) const { return (*this - o).length(); }
    // A zero vector stays zero rather than turning into NaNs.
    Vec3f normalized() const {
        float l = length();
        return l > 0 ? *this / l : *this;
    }

    static constexpr Vec3f zero() { return {0, 0, 0}; }
    static constexpr Vec3f xAxis() { return {1, 0, 0}; }
    static constexpr Vec3f yAxis() { return {0, 1, 0}; }
    static constexpr Vec3f zAxis() { return {0, 0, 1}; }
};

constexpr Vec3f operator*(float s, const Vec3f& v) { return v * s; }

struct Vec4f {
    float x = 0, y = 0, z = 0, w = 0;
    constexpr Vec4f() = default;
    constexpr Vec4f(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr bool operator==(const Vec4f&) const = default;
};

struct Matrix44f;

// A rotation, stored as (x, y, z, w). The product a * b is the Hamilton product: b turns first, a last.
struct Quatf {
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quatf() = default;
    // Euler angles in radians: the product qx * qy * qz of the three axis turns.
    Quatf(float xRot, float yRot, float zRot);
    // A turn of `radians` about `axis` (normalised here).
    Quatf(const Vec3f& axis, float radians);
    // The rotation part of a matrix whose upper 3x3 is orthonormal.
    explicit Quatf(const Matrix44f& m);

    static constexpr Quatf fromXyzw(float x, float y, float z, float w) {
        Quatf q;
        q.x = x, q.y = y, q.z = z, q.w = w;
        return q;
    }
    static constexpr Quatf identity() { return {}; }

    constexpr Quatf operator*(const Quatf& b) const {
        return fromXyzw(w * b.x + x * b.w + y * b.z - z * b.y, w * b.y - x * b.z + y * b.w + z * b.x,
                        w * b.z + x * b.y - y * b.x + z * b.w, w * b.w - x * b.x - y * b.y - z * b.z);
    }
    // Turns a vector.
    Vec3f operator*(const Vec3f& v) const;
    constexpr bool operator==(const Quatf&) const = default;

    constexpr Quatf conjugate() const { return fromXyzw(-x, -y, -z, w); }
    float length() const { return std::sqrt(x * x + y * y + z * z + w * w); }
    Quatf normalized() const;
    Matrix44f toMatrix44() const;
};

// Column-major 4x4 matrix acting on column vectors, laid out as OpenGL expects.
struct Matrix44f {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }

    Matrix44f operator*(const Matrix44f& o) const;
    Vec3f transformPoint(const Vec3f& p) const;  // w = 1, divided by the resulting w unless it is 0
    Vec3f transformVec(const Vec3f& v) const;    // w = 0
    Vec4f operator*(const Vec4f& v) const;
    bool operator==(const Matrix44f&) const = default;

    static Matrix44f identity() { return {}; }
    static Matrix44f createTranslation(const Vec3f& t);
    static Matrix44f createScale(const Vec3f& s);
    static Matrix44f createRotation(const Quatf& q) { return q.toMatrix44(); }
};

// Integer rectangle (x1, y1) to (x2, y2), x2 and y2 exclusive.
struct Area {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    constexpr Area() = default;
    constexpr Area(int x1_, int y1_, int x2_, int y2_) : x1(x1_), y1(y1_), x2(x2_), y2(y2_) {}
    constexpr int getWidth() const { return x2 - x1; }
    constexpr int getHeight() const { return y2 - y1; }
    constexpr bool operator==(const Area&) const = default;
};

struct Rectf {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    constexpr Rectf() = default;
    constexpr Rectf(float x1_, float y1_, float x2_, float y2_) : x1(x1_), y1(y1_), x2(x2_), y2(y2_) {}
    constexpr explicit Rectf(const Area& a) : x1(float(a.x1)), y1(float(a.y1)), x2(float(a.x2)), y2(float(a.y2)) {}
    constexpr float getWidth() const { return x2 - x1; }
    constexpr float getHeight() const { return y2 - y1; }
    constexpr bool operator==(const Rectf&) const = default;
};

struct ColorA {
    float r = 0, g = 0, b = 0, a = 1;
    constexpr ColorA() = default;
    constexpr ColorA(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const ColorA&) const = default;
};

struct Ray {
    Vec3f origin, direction;
    constexpr Ray() = default;
    constexpr Ray(const Vec3f& o, const Vec3f& d) : origin(o), direction(d) {}
    const Vec3f& getOrigin() const { return origin; }
    const Vec3f& getDirection() const { return direction; }
    Vec3f calcPosition(float t) const { return origin + direction * t; }
    // Whether the line of the ray meets the triangle (either winding); on a meeting *distance is the
    // ray parameter. Meetings behind the origin are not rejected.
    bool calcTriangleIntersection(const Vec3f& a, const Vec3f& b, const Vec3f& c, float* distance) const;
};

// A camera placed by eye point and orientation; the view looks along the orientation's -z.
class Camera {
public:
    virtual ~Camera() = default;

    void lookAt(const Vec3f& eye, const Vec3f& target);
    void lookAt(const Vec3f& target) { lookAt(eyePoint_, target); }
    void setEyePoint(const Vec3f& eye) { eyePoint_ = eye; }
    void setOrientation(const Quatf& q);
    void setCenterOfInterestPoint(const Vec3f& p);
    void setCenterOfInterest(float distance) { centerOfInterest_ = distance; }
    void setWorldUp(const Vec3f& up) { worldUp_ = up.normalized(); }

    const Vec3f& getEyePoint() const { return eyePoint_; }
    const Vec3f& getViewDirection() const { return viewDirection_; }
    const Quatf& getOrientation() const { return orientation_; }
    const Vec3f& getWorldUp() const { return worldUp_; }
    float getCenterOfInterest() const { return centerOfInterest_; }
    Vec3f getCenterOfInterestPoint() const { return eyePoint_ + viewDirection_ * centerOfInterest_; }

    float getFov() const { return fovDegrees_; }
    float getAspectRatio() const { return aspectRatio_; }
    float getNearClip() const { return nearClip_; }
    float getFarClip() const { return farClip_; }

    Matrix44f getModelViewMatrix() const;
    virtual Matrix44f getProjectionMatrix() const = 0;

    // The ray from the eye through (u, v) of the image plane, (0, 0) its lower-left corner and (1, 1)
    // its upper right, with a unit direction. u spans the camera's own horizontal field of view; the
    // vertical offset is divided by `aspect`, so it matches the drawn image only when `aspect` is the
    // camera's.
    Ray generateRay(float u, float v, float aspect) const;

protected:
    Camera() = default;

    Vec3f eyePoint_{0, 0, 5};
    Vec3f viewDirection_{0, 0, -1};
    Quatf orientation_;
    Vec3f worldUp_{0, 1, 0};
    float centerOfInterest_ = 5;
    float fovDegrees_ = 60;
    float aspectRatio_ = 1;
    float nearClip_ = 0.1f;
    float farClip_ = 1000;
};

class CameraPersp : public Camera {
public:
    CameraPersp() = default;
    void setPerspective(float verticalFovDegrees, float aspect, float nearPlane, float farPlane);
    Matrix44f getProjectionMatrix() const override;
};

std::ostream& operator<<(std::ostream& os, const Vec3f& v);
std::ostream& operator<<(std::ostream& os, const Quatf& q);

}  // namespace kit
