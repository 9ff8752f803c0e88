#pragma once

#include <cmath>
#include <cstdint>

#include "renderer/Handle.h"
#include "types/object/GameComponent.h"

namespace Framework
{
  // Gives its object a view of the world: a perspective renderer camera that
  // follows the owner's Transform and, while active, draws the world pass.
  // Activating one Camera deactivates the one applied before it.
  class Camera : public GameComponent
  {
  public:
    Camera() = default;
    Camera(const Camera &) = default;
    Camera(Camera &&) = default;
    ~Camera() override = default;

    void Initialize() override;
    void Remove() override;

    void ApplyActive(bool value);
    void SetActive(const bool &value);
    void SetFOV(const float &fov);
    // Follows the owner's Transform ("TransformDirty") and gives the renderer
    // camera its field of view and screen size.
    void UpdateCamera();
    std::uint64_t SpaceSerial() const;

    bool m_active = false;
    // One world unit is one pixel of a 1080-line picture at z = 0.
    float m_FOV = 2.0f * std::atan(1080.0f / 200.0f);
    Handle m_transform = Handle::null;
    DirectVantor::Handle m_camera;
    float m_width = 1920.0f;
    float m_height = 1080.0f;
  };

  // The Camera component a handle names in the given space: live, of this
  // kind and of this space; null for anything else.
  Camera *FindCameraComponent(GameSpace *space, Handle handle);
}
