#pragma once

#include "engine/math/Vec3.h"
#include "types/object/GameComponent.h"

namespace Framework
{
  // An object's pose. While a physics body is attached the body holds the
  // truth: reading asks the body and writing moves it, so every caller goes
  // through the same operations whatever drives the object.
  class Transform : public GameComponent
  {
  public:
    Transform() = default;
    Transform(const Transform &other) = default;
    Transform(Transform &&other) = default;
    // Takes the other's reported pose and its scale; flags and body stay.
    Transform &operator=(const Transform &other);

    Vec3 GetTranslation(bool ignored = false) const;
    float GetRotation(bool ignored = false) const;
    Vec3 GetScale(bool ignored = false) const;
    void SetTranslation(const Vec3 &translation);
    void SetRotation(float rotation);
    void SetScale(const Vec3 &scale);
    // A null handle detaches the body.
    void SetPhysicsBody(Handle body);

    bool HasBody() const { return m_physics; }
    Handle GetBody() const { return m_body; }

    bool m_notify = false;
    bool m_physics = false;
    Handle m_body = Handle::null;
    Vec3 m_translation{0.0f, 0.0f, 0.0f};
    Vec3 m_scale{1.0f, 1.0f, 0.0f};
    float m_rotation = 0.0f;

  private:
    void Notify();
  };
}
