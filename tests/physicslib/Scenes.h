#pragma once

// Scene builders shared by the physics tests and the physics benchmark. A scene
// is plain data (world units), so the benchmark can build the very same bodies
// in another engine.

#include "physicslib/CollisionGroups.h"
#include "physicslib/PhysicsMaterial.h"
#include "physicslib/PhysicsSpace.h"

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace VantorFizz::TestScenes
{
  // The physics system's named materials (density, restitution, frictions).
  inline constexpr PhysicsMaterial Wood{3.0f, 0.0f, 0.8f, 4.0f};
  inline constexpr PhysicsMaterial Iron{1.5f, 0.8f, 0.6f, 0.3f};
  inline constexpr PhysicsMaterial Steel{1.3f, 0.8f, 0.3f, 0.15f};
  inline constexpr PhysicsMaterial Fluff{0.3f, 0.2f, 0.4f, 0.1f};
  inline constexpr PhysicsMaterial Bounce{0.3f, 4.0f, 0.3f, 0.15f};
  inline constexpr PhysicsMaterial Static{0.0f, 0.2f, 1.0f, 1.0f};
  inline constexpr PhysicsMaterial NoBounce{10.0f, -1.0f, 1.0f, 1.0f};

  inline constexpr float TimeStep = 0.0167f;
  inline constexpr float MetreScale = 32.0f;

  struct BodySpec
  {
    int m_kind = KIND_RECTANGLE;
    Vec3 m_position;
    float m_width = 12.0f; // the radius for a circle
    float m_height = 12.0f;
    float m_rotation = 0.0f;
    PhysicsMaterial m_material = Wood;
    int m_group = -1; // -1 keeps the group the space gives
    Vec3 m_velocity;
    float m_angularVelocity = 0.0f;
    float m_friction = 0.0f;
    Vec3 m_gravityDirection;
    bool m_callback = false;
  };

  struct Scene
  {
    std::vector<BodySpec> m_bodies;
    float m_timeStep = 1.0f / 60.0f;
  };

  inline std::vector<Handle> Build(const Scene &scene, PhysicsSpace &space)
  {
    std::vector<Handle> handles;
    handles.reserve(scene.m_bodies.size());
    std::uint32_t userData = 0;
    for (const BodySpec &entry : scene.m_bodies)
    {
      Handle h = space.AddBody(entry.m_kind, &entry.m_material, entry.m_callback, entry.m_position, entry.m_width,
                               entry.m_height, entry.m_rotation, userData++);
      if (entry.m_group >= 0)
        space.SetBodyCollisionGroup(h, entry.m_group);
      space.SetBodyVelocity(h, entry.m_velocity);
      space.SetBodyAngVelocity(h, entry.m_angularVelocity);
      space.SetBodyFriction(h, entry.m_friction);
      space.SetBodyGravityDirection(h, entry.m_gravityDirection);
      handles.push_back(h);
    }
    return handles;
  }

  // Four static walls around a box of the given inner size centred on the origin.
  inline void AddArenaBox(Scene &scene, float innerWidth, float innerHeight, float thickness = 40.0f)
  {
    float w = innerWidth * 0.5f + thickness * 0.5f;
    float h = innerHeight * 0.5f + thickness * 0.5f;
    auto wall = [&](float x, float y, float width, float height) {
      BodySpec entry;
      entry.m_position = Vec3(x, y, 0.0f);
      entry.m_width = width;
      entry.m_height = height;
      entry.m_material = Static;
      entry.m_friction = 1.0f;
      scene.m_bodies.push_back(entry);
    };
    wall(0.0f, -h, innerWidth + 2.0f * thickness, thickness);
    wall(0.0f, h, innerWidth + 2.0f * thickness, thickness);
    wall(-w, 0.0f, thickness, innerHeight);
    wall(w, 0.0f, thickness, innerHeight);
  }

  // `count` mixed circles and boxes on a grid, falling into a static arena box.
  // The grid is spaced so that no two bodies overlap at the start.
  inline Scene MakeDropScene(int count, std::uint32_t seed = 1)
  {
    Scene scene;
    AddArenaBox(scene, 1840.0f, 1040.0f);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> size(8.0f, 11.0f);
    std::uniform_real_distribution<float> angle(0.0f, 3.1415927f);
    const PhysicsMaterial materials[] = {Wood, Iron, Fluff, Steel};
    const int columns = count < 110 ? count : 110;
    const float spacing = 16.0f;
    for (int i = 0; i < count; ++i)
    {
      int row = i / columns;
      int column = i % columns;
      BodySpec entry;
      entry.m_kind = (rng() & 1u) ? KIND_CIRCLE : KIND_RECTANGLE;
      entry.m_position = Vec3((column - (columns - 1) * 0.5f) * spacing, 500.0f - 10.0f - row * spacing, 0.0f);
      float s = size(rng);
      entry.m_width = entry.m_kind == KIND_CIRCLE ? s * 0.5f : s;
      entry.m_height = size(rng);
      entry.m_rotation = angle(rng);
      entry.m_material = materials[rng() % 4];
      entry.m_friction = 1.0f;
      entry.m_gravityDirection = Vec3(0.0f, -0.05f, 0.0f);
      scene.m_bodies.push_back(entry);
    }
    return scene;
  }

  // The arena in play: 4 players, `bullets` bullets in the players' weapon
  // groups and `pickups` items, inside the arena walls with a few obstacles.
  inline Scene MakeArenaScene(int bullets = 200, int pickups = 50, std::uint32_t seed = 7)
  {
    Scene scene;
    AddArenaBox(scene, 1840.0f, 1040.0f);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> x(-880.0f, 880.0f);
    std::uniform_real_distribution<float> y(-480.0f, 480.0f);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);

    for (int i = 0; i < 3; ++i)
    {
      BodySpec obstacle;
      obstacle.m_position = Vec3(-500.0f + 500.0f * i, 0.0f, 0.0f);
      obstacle.m_width = 120.0f;
      obstacle.m_height = 60.0f;
      obstacle.m_rotation = 0.4f * i;
      obstacle.m_material = Static;
      scene.m_bodies.push_back(obstacle);
    }
    for (int p = 0; p < 4; ++p)
    {
      BodySpec player;
      player.m_kind = KIND_CIRCLE;
      player.m_position = Vec3(p % 2 ? 700.0f : -700.0f, p / 2 ? 350.0f : -350.0f, 0.0f);
      player.m_width = 20.0f;
      player.m_material = Wood;
      player.m_group = GROUP_PLAYER1 + p;
      player.m_velocity = Vec3(unit(rng) * 200.0f, unit(rng) * 200.0f, 0.0f);
      player.m_callback = true;
      scene.m_bodies.push_back(player);
    }
    for (int i = 0; i < bullets; ++i)
    {
      BodySpec bullet;
      bullet.m_kind = KIND_CIRCLE;
      bullet.m_position = Vec3(x(rng), y(rng), 0.0f);
      bullet.m_width = 4.0f;
      bullet.m_material = Steel;
      bullet.m_group = GROUP_PLAYER1_WEAPON + i % 4;
      Vec3 direction(unit(rng), unit(rng), 0.0f);
      direction.Normalize();
      bullet.m_velocity = direction * 900.0f;
      bullet.m_callback = true;
      scene.m_bodies.push_back(bullet);
    }
    for (int i = 0; i < pickups; ++i)
    {
      BodySpec pickup;
      pickup.m_position = Vec3(x(rng), y(rng), 0.0f);
      pickup.m_width = 24.0f;
      pickup.m_height = 24.0f;
      pickup.m_rotation = unit(rng);
      pickup.m_material = Fluff;
      pickup.m_group = GROUP_ITEM;
      pickup.m_callback = true;
      scene.m_bodies.push_back(pickup);
    }
    return scene;
  }

  // A small, crowded scene that exercises every contact routine: turned boxes
  // against circles at their corners, deep overlaps, statics that move, detect
  // only groups and bodies that never collide.
  inline Scene MakeMixedScene(std::uint32_t seed = 3)
  {
    Scene scene;
    scene.m_timeStep = TimeStep;
    AddArenaBox(scene, 640.0f, 480.0f);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> x(-300.0f, 300.0f);
    std::uniform_real_distribution<float> y(-220.0f, 220.0f);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    const PhysicsMaterial materials[] = {Wood, Iron, Steel, Fluff, Bounce, NoBounce};
    const int groups[] = {GROUP_RESOLVE, GROUP_RESOLVE, GROUP_COLLIDE,       GROUP_PLAYER1,
                          GROUP_PLAYER2, GROUP_ITEM,    GROUP_PLAYER1_WEAPON, GROUP_PLAYER_HIT_ONLY};

    BodySpec platform;
    platform.m_position = Vec3(0.0f, -100.0f, 0.0f);
    platform.m_width = 160.0f;
    platform.m_height = 16.0f;
    platform.m_rotation = 0.3f;
    platform.m_material = Static;
    platform.m_velocity = Vec3(20.0f, 0.0f, 0.0f);
    platform.m_angularVelocity = 0.2f;
    scene.m_bodies.push_back(platform);

    for (int i = 0; i < 160; ++i)
    {
      BodySpec entry;
      entry.m_kind = (rng() % 3 == 0) ? KIND_RECTANGLE : KIND_CIRCLE;
      entry.m_position = Vec3(x(rng), y(rng), 0.0f);
      entry.m_width = 6.0f + 10.0f * std::fabs(unit(rng));
      entry.m_height = 6.0f + 20.0f * std::fabs(unit(rng));
      entry.m_rotation = unit(rng) * 3.1415927f;
      entry.m_material = materials[rng() % 6];
      entry.m_group = groups[rng() % 8];
      entry.m_velocity = Vec3(unit(rng) * 300.0f, unit(rng) * 300.0f, 0.0f);
      entry.m_angularVelocity = unit(rng) * 4.0f;
      entry.m_friction = (rng() & 1u) ? 1.0f : 0.5f;
      entry.m_gravityDirection = Vec3(0.0f, -0.02f * (rng() % 3), 0.0f);
      entry.m_callback = (rng() % 4) == 0;
      scene.m_bodies.push_back(entry);
    }
    return scene;
  }

  // The scene with every body's callback flag set, so every contact is reported.
  inline Scene WithCallbacks(Scene scene)
  {
    for (BodySpec &entry : scene.m_bodies)
      entry.m_callback = true;
    return scene;
  }
}
