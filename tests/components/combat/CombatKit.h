#pragma once

#include <string>
#include <vector>

#include "components/GameplayFixture.h"
#include "components/transform/Transform.h"
#include "engine/math/Vec3.h"

namespace Framework::Testing
{
  // Archetype texts for the combat tests, in the stored format: an object of
  // a name made of component blocks.
  inline std::string Block(const std::string &type, const std::string &members = "")
  {
    return "  " + type + "\n  {\n" + members + "  }\n";
  }

  inline std::string Line(const std::string &name, const std::string &type, const std::string &value)
  {
    return "    " + name + " " + type + " " + value + "\n";
  }

  inline std::string TransformBlock(float sx = 1.0f, float sy = 1.0f)
  {
    return "  Transform\n  {\n    Translation Vec3\n    {\n      x_ float 0\n      y_ float 0\n      z_ float 0\n    }\n"
           "    Rotation float 0\n    Scale Vec3\n    {\n      x_ float " +
           std::to_string(sx) + "\n      y_ float " + std::to_string(sy) + "\n      z_ float 0\n    }\n  }\n";
  }

  inline std::string Collider(const std::string &type, float size, const std::string &group = "",
                              const std::string &material = "Wood")
  {
    std::string members = type == "CircleCollider" ? Line("m_radius", "float", std::to_string(size))
                                                   : Line("m_width", "float", std::to_string(size)) +
                                                         Line("m_height", "float", std::to_string(size));
    members += Line("m_materialName", "std::string", "\"" + material + "\"");
    members += Line("m_hasCollisionCallback", "bool", "true");
    members += Line("m_CollisionGroup", "std::string", "\"" + group + "\"");
    return Block(type, members);
  }

  inline std::string ObjectText(const std::string &name, const std::vector<std::string> &blocks)
  {
    std::string text = "GameObject\n{\n  name std::string \"" + name + "\"\n  archetype std::string \"" + name + "\"\n";
    text += TransformBlock();
    for (const std::string &block : blocks)
      text += block;
    return text + "}\n";
  }

  // The combat tests' fixture: the gameplay fixture with helpers to define
  // the archetypes a test needs.
  class CombatTest : public GameplayTest
  {
  protected:
    void Define(const std::string &name, const std::vector<std::string> &blocks)
    {
      DefineArchetype(name, ObjectText(name, blocks));
    }
    // The plain objects that hazards and events create.
    void DefineMarkers(const std::vector<std::string> &names)
    {
      for (const std::string &name : names)
        Define(name, {});
    }
  };

  // The same with the renderer and the drawing components.
  class DrawnCombatTest : public CombatTest
  {
  protected:
    // The test space is not drawn: the components are what is under test,
    // and a software-rendered frame costs much more than a logic frame.
    void SetUp() override
    {
      CombatTest::SetUp();
      Space()->m_hidden = true;
    }
    GameplayOptions Options() const override
    {
      GameplayOptions options;
      options.m_graphics = true;
      return options;
    }
  };
}
