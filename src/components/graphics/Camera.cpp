#include "components/graphics/Camera.h"

#include "components/graphics/DrawLayer.h"
#include "components/transform/Transform.h"
#include "modules/functionbinding/Function.h"
#include "renderer/Camera.h"
#include "systems/graphics/VantorGraphics.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

namespace Framework
{
  Camera *FindCameraComponent(GameSpace *space, Handle handle)
  {
    if (!space || handle == Handle::null)
      return nullptr;
    // A handle of another space may index a live entry of this one: the
    // entry must be a component, a Camera, and of this very space.
    Generic *generic = static_cast<Generic *>(space->GetHandles().Get(handle));
    if (!generic || generic->m_kind != EGenerics::GameComponent || generic->m_space != space ||
        !(generic->m_self == handle))
      return nullptr;
    GameComponent *component = static_cast<GameComponent *>(generic);
    if (component->GetType() != EComponent::Camera || component->m_removed)
      return nullptr;
    return static_cast<Camera *>(component);
  }

  std::uint64_t Camera::SpaceSerial() const { return m_space ? m_space->GetSerial() : 0; }

  void Camera::Initialize()
  {
    GameObject *owner = GetOwner();
    m_transform = OwnerTransform(owner);
    if (Transform *t = ResolveTransform(m_space, m_transform))
      t->m_notify = true;
    if (owner)
      owner->GetHooks().Connect(Events::TransformDirty, m_self, BindFunction<&Camera::UpdateCamera>());
    if (GRAPHICS)
      m_camera = GRAPHICS->AcquireCamera();
    if (m_active || (m_space && !m_space->m_tweak))
      ApplyActive(true);
    UpdateCamera();
  }

  void Camera::Remove()
  {
    if (GameObject *owner = GetOwner())
      owner->GetHooks().Disconnect(Events::TransformDirty, m_self);
    // The renderer camera stays in the renderer's list; the next Camera made
    // takes it over instead of adding another one for every level load.
    if (GRAPHICS && m_camera.IsValid())
      GRAPHICS->ReleaseCamera(m_camera);
    m_camera = DirectVantor::Handle::Invalid();
  }

  void Camera::UpdateCamera()
  {
    if (!GRAPHICS)
      return;
    DirectVantor::Camera *camera = GRAPHICS->GetCamera(m_camera);
    if (!camera)
      return;
    if (Transform *t = ResolveTransform(m_space, m_transform))
    {
      const Vec3 position = t->GetTranslation();
      camera->SetPosition(position.x, position.y);
    }
    camera->SetFOV(m_FOV);
    camera->SetScreenSize(m_width, m_height);
  }

  void Camera::ApplyActive(bool value)
  {
    m_active = value;
    if (!GRAPHICS)
      return;
    if (!(GRAPHICS->m_activeCamera == m_self) || GRAPHICS->m_activeCameraSpace != SpaceSerial())
    {
      // The recorded handle is checked against the space it was recorded in.
      if (GRAPHICS->m_activeCameraSpace == SpaceSerial())
        if (Camera *previous = FindCameraComponent(m_space, GRAPHICS->m_activeCamera))
          if (previous != this)
            previous->m_active = false;
    }
    GRAPHICS->m_activeCamera = m_self;
    GRAPHICS->m_activeCameraSpace = SpaceSerial();
    if (m_space && !m_space->m_tweak && m_active)
      GRAPHICS->SetActiveCamera(m_camera);
  }

  void Camera::SetActive(const bool &value) { ApplyActive(value); }

  void Camera::SetFOV(const float &fov)
  {
    m_FOV = fov;
    if (GRAPHICS)
      if (DirectVantor::Camera *camera = GRAPHICS->GetCamera(m_camera))
        camera->SetFOV(fov);
  }
}
