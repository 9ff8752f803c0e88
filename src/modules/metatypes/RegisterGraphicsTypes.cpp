/*
 * Describes the drawing components, their particle settings and the light vector to the reflection
 * system, so that their members can be found by name, offset and type. Each block registers one
 * class and then passes the returned record to Field for its members, with At supplying the offset
 * inside that class. Members refer to other types by record address, so a class may be listed
 * before the types it contains. The blocks share no state beyond the records, and running them
 * again adds no members. RegisterLightVec3Type stands apart: RegisterGraphicsTypes does not call
 * it.
 */
#include "modules/metatypes/RegisterGraphicsTypes.h"
#include "modules/metatypes/RegistrationHelpers.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <unordered_map>

#include "components/graphics/AniSprite.h"
#include "components/graphics/BasicParticleSystem.h"
#include "components/graphics/Camera.h"
#include "components/graphics/ParticleEmitters.h"
#include "components/graphics/ParticleSystem.h"
#include "components/graphics/PointLight.h"
#include "components/graphics/SpineLight.h"
#include "components/graphics/SpineSprite.h"
#include "components/graphics/Sprite.h"
#include "components/graphics/SpriteLight.h"
#include "engine/math/LightVec3.h"
#include "engine/math/Vec2.h"
#include "engine/math/Vec3.h"
#include "engine/math/Vec4.h"
#include "modules/functionbinding/Function.h"
#include "modules/meta/TypeRegistry.h"

namespace Framework
{
  namespace
  {
    // A drawing component has a move constructor for its pool and so no copy
    // assignment; RegisterTweakType gives it the member-by-member copy.
    template <typename T>
    TypeInfo *Register(const char *name, int tweakType = 0)
    {
      // The tweak type is 0 unless given. The components below pass TWEAK_COMPONENT; the option
      // structs, the emitters and the other value types keep the default.
      return RegisterTweakType<T>(name, tweakType);
    }

    // The offset of a member (possibly of a base) inside the registered class C.
    template <typename C, typename B, typename M>
    std::uint32_t At(M B::*member)
    {
      static_assert(std::is_base_of_v<B, C> || std::is_same_v<B, C>);
      // No C is constructed here: the buffer only lends an aligned address to measure from, so C
      // needs no default constructor. Each instantiation has one static buffer of its own.
      alignas(C) static unsigned char storage[sizeof(C)];
      const C *object = reinterpret_cast<const C *>(storage);
      // The result is the distance in bytes from the start of C to the member: if the member lies
      // at storage + 24, it is 24. Applying the member pointer through a C includes the shift of a
      // base part, which an offset measured in the base alone would lack.
      return static_cast<std::uint32_t>(reinterpret_cast<const unsigned char *>(&(object->*member)) - storage);
    }

    // Registering twice (each engine does) must not repeat the members. A
    // member with a label is tweakable; none of these is a Lua member unless
    // asked for.
    void Field(TypeInfo *type, const TypeInfo *memberType, const char *name, std::uint32_t offset, const char *label,
               Function setter = Function(), bool lua = false)
    {
      // Members are told apart by exact name alone. A second call with the same name leaves the
      // first entry as it was, even if its offset, label or setter differs. A null label gives
      // tweakable false. The trailing Function() is the getter, which stays empty.
      if (!type->GetMember(name))
        type->AddMember(memberType, name, offset, lua, label != nullptr, label, setter, Function());
    }

    // The texture name and the flags the three sprite kinds share.
    template <typename C>
    void SpriteName(TypeInfo *type, const char *label)
    {
      // The setter is bound from Sprite whatever C is, while the offset is taken inside C, so
      // SpriteLight and AniSprite share the setter yet get offsets of their own.
      Field(type, GET_TYPE(std::string), "m_spriteName", At<C>(&Sprite::m_spriteName), label,
            BindFunction<&Sprite::SetSpriteName>());
    }

    template <typename C>
    void Flips(TypeInfo *type)
    {
      Field(type, GET_TYPE(bool), "m_flipX", At<C>(&Sprite::m_flipX), "FlipX");
      Field(type, GET_TYPE(bool), "m_flipY", At<C>(&Sprite::m_flipY), "FlipY");
    }

    void RegisterSprites()
    {
      // The one variable type is reused for each class below, so Register has to come before the
      // Field calls that belong to it; a Field placed too early would add its member to the record
      // of the class before.
      TypeInfo *type = Register<Sprite>("Sprite", TWEAK_COMPONENT);
      SpriteName<Sprite>(type, "Texture");
      // The type given here must be the member's real type. It is written by hand, not derived
      // from the member pointer, and Member::Of later pairs it with the offset to form a typed
      // reference.
      Field(type, GET_TYPE(unsigned int), "m_layer", At<Sprite>(&Sprite::m_layer), "Layer");
      Flips<Sprite>(type);
      Field(type, GET_TYPE(bool), "m_uvScale", At<Sprite>(&Sprite::m_uvScale), "Tiled");
      Field(type, GET_TYPE(Vec4), "Color", At<Sprite>(&Sprite::Color), "Color");
      // GetMember searches for the name Size and ignores the label. The same member is labelled
      // ImageScale here, LightScale on SpriteLight and Sprite_Scale on AniSprite, so a label
      // cannot stand in for the name.
      Field(type, GET_TYPE(Vec2), "Size", At<Sprite>(&Sprite::Size), "ImageScale");
      Field(type, GET_TYPE(Vec2), "m_origin", At<Sprite>(&Sprite::m_origin), "SpriteOrigin");

      type = Register<PointLight>("PointLight", TWEAK_COMPONENT);
      Field(type, GET_TYPE(unsigned int), "m_layer", At<PointLight>(&PointLight::m_layer), "Layer");
      Field(type, GET_TYPE(LightColor), "m_brightness", At<PointLight>(&PointLight::m_brightness), "LightColor");
      // LightVec3 gets its own members in RegisterLightVec3Type. This entry needs only the address
      // of that record, which may still be empty at this point.
      Field(type, GET_TYPE(LightVec3), "m_attenuation", At<PointLight>(&PointLight::m_attenuation), "Attenuation");

      type = Register<SpriteLight>("SpriteLight", TWEAK_COMPONENT);
      SpriteName<SpriteLight>(type, "LightTexture");
      Field(type, GET_TYPE(unsigned int), "m_layer", At<SpriteLight>(&SpriteLight::m_layer), "Layer");
      Flips<SpriteLight>(type);
      Field(type, GET_TYPE(bool), "m_uvScale", At<SpriteLight>(&Sprite::m_uvScale), "Tiled");
      Field(type, GET_TYPE(bool), "m_isOn", At<SpriteLight>(&SpriteLight::m_isOn), "Active");
      Field(type, GET_TYPE(bool), "m_emissive", At<SpriteLight>(&SpriteLight::m_emissive), "Emissive");
      Field(type, GET_TYPE(LightColor), "m_brightness", At<SpriteLight>(&SpriteLight::m_brightness), "Brightness");
      Field(type, GET_TYPE(Vec2), "m_origin", At<SpriteLight>(&Sprite::m_origin), "LightOrigin");
      Field(type, GET_TYPE(Vec2), "Size", At<SpriteLight>(&Sprite::Size), "LightScale");

      type = Register<AniSprite>("AniSprite", TWEAK_COMPONENT);
      SpriteName<AniSprite>(type, "Texture");
      Field(type, GET_TYPE(unsigned int), "m_layer", At<AniSprite>(&AniSprite::m_layer), "Layer");
      Field(type, GET_TYPE(bool), "m_frameUpdate", At<AniSprite>(&AniSprite::m_frameUpdate), "Use Frameupdate");
      Field(type, GET_TYPE(Vec2), "m_frames", At<AniSprite>(&AniSprite::m_frames), "Frames",
            BindFunction<&AniSprite::SetFrames>());
      Field(type, GET_TYPE(unsigned int), "m_startFrame", At<AniSprite>(&AniSprite::m_startFrame), "StartFrame",
            BindFunction<&AniSprite::SetStartFrame>());
      Field(type, GET_TYPE(unsigned int), "m_endFrame", At<AniSprite>(&AniSprite::m_endFrame), "EndFrame",
            BindFunction<&AniSprite::SetEndFrame>());
      Field(type, GET_TYPE(float), "m_frameRate", At<AniSprite>(&AniSprite::m_frameRate), "FrameRate");
      Field(type, GET_TYPE(int), "m_loop", At<AniSprite>(&AniSprite::m_loop), "Animation Loops");
      Field(type, GET_TYPE(bool), "m_paused", At<AniSprite>(&AniSprite::m_paused), "Pause");
      Flips<AniSprite>(type);
      Field(type, GET_TYPE(Vec4), "Color", At<AniSprite>(&Sprite::Color), "Color");
      Field(type, GET_TYPE(Vec2), "Size", At<AniSprite>(&Sprite::Size), "Sprite_Scale");

      type = Register<SpineSprite>("SpineSprite", TWEAK_COMPONENT);
      Field(type, GET_TYPE(std::string), "atlasName", At<SpineSprite>(&SpineSprite::atlasName), "Atlas");
      Field(type, GET_TYPE(std::string), "entityName", At<SpineSprite>(&SpineSprite::entityName), "Entity");
      Field(type, GET_TYPE(std::string), "sequenceName", At<SpineSprite>(&SpineSprite::sequenceName), "Sequence");
      Field(type, GET_TYPE(float), "framerate", At<SpineSprite>(&SpineSprite::framerate), "Framerate");
      Field(type, GET_TYPE(Vec4), "Color", At<SpineSprite>(&SpineSprite::Color), "ColoursRainbow");

      type = Register<SpineLight>("SpineLight", TWEAK_COMPONENT);
      // Registered as int, where the sprite kinds and PointLight use unsigned int. Variables
      // compare by type record, so a value typed unsigned int does not match this member.
      Field(type, GET_TYPE(int), "m_layer", At<SpineLight>(&SpineLight::m_layer), "Layer");
      Field(type, GET_TYPE(bool), "m_emissive", At<SpineLight>(&SpineLight::m_emissive), "Emissive");
      Field(type, GET_TYPE(std::string), "atlasName", At<SpineLight>(&SpineLight::atlasName), "Atlas");
      Field(type, GET_TYPE(std::string), "entityName", At<SpineLight>(&SpineLight::entityName), "Entity");
      Field(type, GET_TYPE(Vec2), "m_lightingScale", At<SpineLight>(&SpineLight::m_lightingScale), "LightScale");
      Field(type, GET_TYPE(LightColor), "Color", At<SpineLight>(&SpineLight::Color), "LightColor");
    }

    template <typename T>
    void OptionMembers(TypeInfo *type)
    {
      using O = ParticleOption<T>;
      // The four names and labels are the same for each T; the type, and the offsets that follow
      // from its size, change. In ParticleOption<Vec3> m_startMin is described by the record of
      // Vec3, in ParticleOption<float> by that of float.
      Field(type, GET_TYPE(T), "m_startMin", At<O>(&O::m_startMin), "Start_Min");
      Field(type, GET_TYPE(T), "m_startMax", At<O>(&O::m_startMax), "Start_Max");
      Field(type, GET_TYPE(T), "m_endMin", At<O>(&O::m_endMin), "End_Min");
      Field(type, GET_TYPE(T), "m_endMax", At<O>(&O::m_endMax), "End_Max");
    }

    void RegisterParticles()
    {
      using P = ParticleSystem;
      TypeInfo *type = Register<P>("ParticleSystem", TWEAK_COMPONENT);
      Field(type, GET_TYPE(std::string), "textureName", At<P>(&P::textureName), "ParticleTexture",
            BindFunction<&P::SetTextureName>());
      Field(type, GET_TYPE(int), "m_layer", At<P>(&P::m_layer), "Layer");
      Field(type, GET_TYPE(bool), "m_useZ", At<P>(&P::m_useZ), "use z?");
      // The record of ParticleOptionShort<float> is filled further down. GET_TYPE returns the
      // address of a record that exists from its first use, so this entry sees the members as soon
      // as they are added there. The ParticleOption entries below rely on the same thing.
      Field(type, GET_TYPE(ParticleOptionShort<float>), "particleLife", At<P>(&P::particleLife), "ParticleLifetime");
      Field(type, GET_TYPE(int), "directionEase", At<P>(&P::directionEase), "DirectionEase");
      Field(type, GET_TYPE(ParticleOption<Vec3>), "direction", At<P>(&P::direction), "ParticleDirection",
            BindFunction<&P::SetDirection>());
      Field(type, GET_TYPE(ParticleOption<float>), "angularVelocity", At<P>(&P::angularVelocity),
            "ParticleAngularVelocity");
      Field(type, GET_TYPE(int), "scaleEase", At<P>(&P::scaleEase), "ScaleEase");
      Field(type, GET_TYPE(ParticleOption<float>), "scale", At<P>(&P::scale), "ParticleScale");
      Field(type, GET_TYPE(int), "colorEase", At<P>(&P::colorEase), "ColorEase");
      Field(type, GET_TYPE(ParticleOption<Vec4>), "color", At<P>(&P::color), "ParticleColor");
      Field(type, GET_TYPE(int), "speedEase", At<P>(&P::speedEase), "SpeedEase");
      Field(type, GET_TYPE(ParticleOption<float>), "speed", At<P>(&P::speed), "ParticleSpeed");

      using S = ParticleOptionShort<float>;
      // The text is the registry key, so a FindType call has to spell it the same way, template
      // argument included. Only the two start bounds are listed, which is why OptionMembers, with
      // its end bounds, is not used for this type.
      type = Register<S>("ParticleOptionShort<float>");
      Field(type, GET_TYPE(float), "m_startMin", At<S>(&S::m_startMin), "Minimum");
      Field(type, GET_TYPE(float), "m_startMax", At<S>(&S::m_startMax), "Maximum");
      OptionMembers<float>(Register<ParticleOption<float>>("ParticleOption<float>"));
      OptionMembers<Vec3>(Register<ParticleOption<Vec3>>("ParticleOption<Vec3>"));
      OptionMembers<Vec4>(Register<ParticleOption<Vec4>>("ParticleOption<Vec4>"));

      using C = ParticleCircleEmitter;
      type = Register<C>("ParticleCircleEmitter");
      Field(type, GET_TYPE(bool), "parentToOwner", At<C>(&C::parentToOwner), "Parent_to_owner");
      Field(type, GET_TYPE(float), "m_innerRadius", At<C>(&C::m_innerRadius), "Inner_Radius");
      Field(type, GET_TYPE(float), "m_outerRadius", At<C>(&C::m_outerRadius), "Outer_Radius");
      Field(type, GET_TYPE(Vec3), "m_spawnOffset", At<C>(&C::m_spawnOffset), "Spawn_Offset");
      // S is the type registered above, so amount and rate share one record, and its offsets count
      // from the start of the option, not of the emitter. If m_amount lay at 32 and m_startMax at
      // 4 inside it, the maximum would be 36 bytes into the emitter.
      Field(type, GET_TYPE(S), "m_amount", At<C>(&C::m_amount), "Spawn_Amount");
      Field(type, GET_TYPE(S), "m_rate", At<C>(&C::m_rate), "Spawn_Delay");
      Field(type, GET_TYPE(bool), "spawning", At<C>(&C::spawning), "Constant_Spawning");
      Field(type, GET_TYPE(bool), "timedSpawning", At<C>(&C::timedSpawning), "Timed_Spawning");
      Field(type, GET_TYPE(float), "timed", At<C>(&C::timed), "Time");
      Field(type, GET_TYPE(bool), "outward", At<C>(&C::outward), "Spawn_Outwards");
      Field(type, GET_TYPE(bool), "inward", At<C>(&C::inward), "Spawn_Inwards");

      using X = ParticleBoxEmitter;
      type = Register<X>("ParticleBoxEmitter");
      // Several names match those of the circle emitter, but each record has its own member list,
      // so the duplicate test in Field does not confuse them.
      Field(type, GET_TYPE(float), "m_width", At<X>(&X::m_width), "Box Width");
      Field(type, GET_TYPE(float), "m_height", At<X>(&X::m_height), "Box Height");
      Field(type, GET_TYPE(Vec3), "m_spawnOffset", At<X>(&X::m_spawnOffset), "Spawn Offset");
      Field(type, GET_TYPE(S), "m_amount", At<X>(&X::m_amount), "Particle Amount");
      Field(type, GET_TYPE(S), "m_rate", At<X>(&X::m_rate), "Spawn Delay!");
      Field(type, GET_TYPE(bool), "spawning", At<X>(&X::spawning), "Constant Spawning?");
      Field(type, GET_TYPE(bool), "timedSpawning", At<X>(&X::timedSpawning), "Timed Spawning?");
      Field(type, GET_TYPE(float), "timed", At<X>(&X::timed), "Time!");
    }

    void RegisterBasicParticles()
    {
      using Pos = BasicParticleSystem::BPSPos;
      // The registered name is the qualified text, although the code uses the alias Pos. Lookups
      // compare the whole text, so BPSPos alone is not found; the BPartSys types below keep their
      // prefix for the same reason.
      TypeInfo *type = Register<Pos>("BasicParticleSystem::BPSPos");
      Field(type, GET_TYPE(bool), "square", At<Pos>(&Pos::square), "Square Spawner");
      Field(type, GET_TYPE(bool), "edgeOnly", At<Pos>(&Pos::edgeOnly), "Spawn on Edge");
      Field(type, GET_TYPE(float), "radius", At<Pos>(&Pos::radius), "Circle Radius");
      Field(type, GET_TYPE(float), "angle", At<Pos>(&Pos::angle), "Spawn Angle");
      Field(type, GET_TYPE(float), "randAngle", At<Pos>(&Pos::randAngle), "Spawn Angle Variance");
      Field(type, GET_TYPE(Vec2), "offset", At<Pos>(&Pos::offset), "Spawn_Offset");
      Field(type, GET_TYPE(Vec2), "randOffset", At<Pos>(&Pos::randOffset), "Spawn_Offset_Variance");

      using namespace BPartSys;
      type = Register<BPSScaling>("BPartSys::BPSScaling");
      Field(type, GET_TYPE(Vec2), "scale", At<BPSScaling>(&BPSScaling::scale), "Spawn_Scale");
      Field(type, GET_TYPE(Vec2), "randScale", At<BPSScaling>(&BPSScaling::randScale), "Spawn_Scale_Variance");
      type = Register<BPSRotation>("BPartSys::BPSRotation");
      Field(type, GET_TYPE(float), "rotation", At<BPSRotation>(&BPSRotation::rotation), "Spawn Rotation");
      Field(type, GET_TYPE(float), "randRotation", At<BPSRotation>(&BPSRotation::randRotation),
            "Spawn Rotation Variance");
      type = Register<BPSLife>("BPartSys::BPSLife");
      Field(type, GET_TYPE(float), "lifetime", At<BPSLife>(&BPSLife::lifetime), "Lifetime");
      Field(type, GET_TYPE(float), "randLifetime", At<BPSLife>(&BPSLife::randLifetime), "Lifetime Variance");
      type = Register<BPSFade>("BPartSys::BPSFade");
      Field(type, GET_TYPE(bool), "fadeOut", At<BPSFade>(&BPSFade::fadeOut), "Fades out");
      Field(type, GET_TYPE(float), "fadeOutTime", At<BPSFade>(&BPSFade::fadeOutTime), "Fadeout time");
      Field(type, GET_TYPE(float), "randFadeoutTime", At<BPSFade>(&BPSFade::randFadeoutTime),
            "Fadeout time Variance");
      type = Register<BPSVelocity>("BPartSys::BPSVelocity");
      Field(type, GET_TYPE(Vec2), "velocity", At<BPSVelocity>(&BPSVelocity::velocity), "Spawn_Velocity");
      Field(type, GET_TYPE(Vec2), "randVelocity", At<BPSVelocity>(&BPSVelocity::randVelocity),
            "Spawn_Velocity_Variance");
      Field(type, GET_TYPE(float), "speedIn", At<BPSVelocity>(&BPSVelocity::speedIn), "Inward Spawn Speed*");
      Field(type, GET_TYPE(float), "randSpeedIn", At<BPSVelocity>(&BPSVelocity::randSpeedIn),
            "Inward Spawn Speed Variance");
      type = Register<BPSSystem>("BPartSys::BPSSystem");
      Field(type, GET_TYPE(bool), "active", At<BPSSystem>(&BPSSystem::active), "Activated");
      Field(type, GET_TYPE(bool), "editorActive", At<BPSSystem>(&BPSSystem::editorActive), "Editor Preview");
      Field(type, GET_TYPE(float), "spawnInterval", At<BPSSystem>(&BPSSystem::spawnInterval), "Spawning Interval");
      Field(type, GET_TYPE(float), "spawnAmount", At<BPSSystem>(&BPSSystem::spawnAmount),
            "Spawn Amount (Per Interval)");
      // A null label with lua set to true makes this entry and the next the reverse of the others:
      // not tweakable, but marked for Lua. Function() has to be written out because lua comes
      // after the setter in the parameter list.
      Field(type, GET_TYPE(float), "spawnPerSecond", At<BPSSystem>(&BPSSystem::spawnPerSecond), nullptr, Function(),
            true);
      Field(type, GET_TYPE(float), "shutdownTimer", At<BPSSystem>(&BPSSystem::shutdownTimer), nullptr, Function(),
            true);
      Field(type, GET_TYPE(bool), "parentToOwner", At<BPSSystem>(&BPSSystem::parentToOwner), "Parent to Owner");

      using B = BasicParticleSystem;
      type = Register<B>("BasicParticleSystem", TWEAK_COMPONENT);
      Field(type, GET_TYPE(std::string), "m_texture", At<B>(&B::m_texture), "Texture",
            BindFunction<&B::SetTexture>());
      Field(type, GET_TYPE(int), "m_layer", At<B>(&B::m_layer), "Layer");
      // From here to m_system each entry stands for a whole struct, described by a record filled
      // earlier in this function. One entry covers the struct, and its fields are reached through
      // the members of that record.
      Field(type, GET_TYPE(Pos), "m_pos", At<B>(&B::m_pos), "Positioning");
      Field(type, GET_TYPE(BPSScaling), "m_scaling", At<B>(&B::m_scaling), "Scaling");
      Field(type, GET_TYPE(BPSRotation), "m_rot", At<B>(&B::m_rot), "Rotational");
      Field(type, GET_TYPE(BPSLife), "m_life", At<B>(&B::m_life), "Lifetime/Duration");
      Field(type, GET_TYPE(BPSFade), "m_fade", At<B>(&B::m_fade), "Fading");
      Field(type, GET_TYPE(BPSVelocity), "m_vel", At<B>(&B::m_vel), "Velocity/Speed");
      Field(type, GET_TYPE(BPSSystem), "m_system", At<B>(&B::m_system), "System");
    }

    void RegisterCamera()
    {
      TypeInfo *type = Register<Camera>("Camera", TWEAK_COMPONENT);
      // Both camera members carry a setter, so a changed value can be applied through SetActive or
      // SetFOV instead of a bare write.
      Field(type, GET_TYPE(bool), "m_active", At<Camera>(&Camera::m_active), "Active",
            BindFunction<&Camera::SetActive>());
      Field(type, GET_TYPE(float), "m_FOV", At<Camera>(&Camera::m_FOV), "FOV", BindFunction<&Camera::SetFOV>());
    }
  }

  void RegisterLightVec3Type()
  {
    TypeInfo *type = Register<LightVec3>("LightVec3");
    // The registered names are upper case while the fields are lower case. GetMember compares with
    // strcmp, so a search for x finds nothing and X is needed.
    Field(type, GET_TYPE(float), "X", At<LightVec3>(&LightVec3::x), "Constant");
    Field(type, GET_TYPE(float), "Y", At<LightVec3>(&LightVec3::y), "Linear");
    Field(type, GET_TYPE(float), "Z", At<LightVec3>(&LightVec3::z), "Quadratic");
  }

  void RegisterGraphicsTypes()
  {
    // The four calls do not depend on each other's order, since entries point at records and never
    // look a type up by its registered name.
    RegisterSprites();
    RegisterParticles();
    RegisterBasicParticles();
    RegisterCamera();
  }
}
