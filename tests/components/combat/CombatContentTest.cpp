/*
 * Spawns the archetypes that ship in the content folder and checks that the data and the
 * components agree. The first test walks the whole archetype folder and compares texture names,
 * while the others use tables or single objects with known expectations. They run on the fixture
 * with graphics, because sprites, lights and particles must exist for their fields to be read.
 * Paths are relative, so the working directory has to contain content.
 */
#include "components/combat/CombatKit.h"

#include "components/combat/pickups/PowerupPickup.h"
#include "components/combat/pickups/WeaponPickup.h"
#include "components/graphics/AniSprite.h"
#include "components/graphics/BasicParticleSystem.h"
#include "components/graphics/ParticleSystem.h"
#include "components/graphics/Sprite.h"
#include "components/physics/RigidBody.h"
#include "components/graphics/SpriteLight.h"

#include <algorithm>
#include <filesystem>
#include <utility>
#include <vector>

using namespace Framework;
using namespace Framework::Testing;

namespace
{
  using ShippedCombatContent = DrawnCombatTest;

  // The texture names an object's drawing components ask for, by component.
  std::vector<std::pair<std::string, std::string>> TexturesOf(GameObject *object)
  {
    // The components are visited in a fixed order, so the lists of two copies can be compared
    // directly with ==. A null object or one without drawing components gives an empty list.
    std::vector<std::pair<std::string, std::string>> names;
    if (!object)
      return names;
    if (auto *sprite = object->GetComponent<Sprite>(EComponent::Sprite))
      names.push_back({"Sprite", sprite->m_spriteName});
    if (auto *sprite = object->GetComponent<AniSprite>(EComponent::AniSprite))
      names.push_back({"AniSprite", sprite->m_spriteName});
    if (auto *light = object->GetComponent<SpriteLight>(EComponent::SpriteLight))
      names.push_back({"SpriteLight", light->m_spriteName});
    if (auto *particles = object->GetComponent<BasicParticleSystem>(EComponent::BasicParticleSystem))
      names.push_back({"BasicParticleSystem", particles->m_texture});
    if (auto *particles = object->GetComponent<ParticleSystem>(EComponent::ParticleSystem))
      names.push_back({"ParticleSystem", particles->textureName});
    return names;
  }
}

// Every object a match makes from a shipped archetype draws the texture the
// archetype names, drawn by the art tool: the first copy and every later
// one (later copies come from the factory's cached archetype).
TEST_F(ShippedCombatContent, EveryCopyDrawsTheTextureItsArchetypeNames)
{
  std::vector<std::string> archetypes;
  // Throws if the folder does not exist, which fails the test when it is run from the wrong
  // directory.
  for (const auto &entry : std::filesystem::directory_iterator("content/data/archetypes"))
    if (entry.path().extension() == ".arche")
      archetypes.push_back(entry.path().stem().string());
  // Directory order is unspecified; sorting keeps the spawn order and the failure output the same
  // on every machine.
  std::sort(archetypes.begin(), archetypes.end());
  // Without this, an empty folder would pass, since the loop below would have nothing to check.
  ASSERT_FALSE(archetypes.empty());
  for (const std::string &name : archetypes)
  {
    Handle first = Spawn(name, Vec3());
    Handle second = Spawn(name, Vec3());
    // The names are copied out as strings, so they stay valid whatever happens to the objects
    // later.
    auto expected = TexturesOf(Object(first));
    EXPECT_EQ(TexturesOf(Object(second)), expected) << name;
    for (const auto &[component, texture] : expected)
    {
      // Tested apart from the file check, which would accept this name if such a file exists.
      EXPECT_NE(texture, "Default.png") << name << " " << component;
      // Texture names are relative to content, so "a.png" is looked for as content/a.png.
      EXPECT_TRUE(std::filesystem::is_regular_file("content/" + texture))
          << name << " " << component << " asks for " << texture;
    }
    for (Handle object : {first, second})
      if (GameObject *made = Object(object))
        made->Destroy();
    // Lets the destroyed copies go before the next archetype is spawned, so objects do not pile up
    // over the whole folder.
    Step();
  }
}

// The shipped archetypes the combat components make or are made from read
// cleanly and carry the component they are made for.
TEST_F(ShippedCombatContent, ArchetypesReadWithTheirComponents)
{
  struct Case
  {
    const char *archetype;
    EComponent component;
  };
  // One row checks one component, so an archetype that needs two appears twice, as Bullet does for
  // its emitter and its particle system.
  const Case cases[] = {
      {"explosion", EComponent::Explosion},          {"miniExplosion", EComponent::Explosion},
      {"acid_splash", EComponent::AOEDamage},        {"Asteroid", EComponent::Asteroid},
      {"red_circle_warning", EComponent::Pulser},    {"Grinder", EComponent::Grinder},
      {"GrinderBig", EComponent::Grinder},           {"KillBox", EComponent::Grinder},
      {"KillBoxBig", EComponent::GiantKillBox},      {"Pinwheel", EComponent::Pinwheel},
      {"ElevatorPlat", EComponent::ElevatorPlat},    {"Saucer", EComponent::Saucer},
      {"SaucerMissile", EComponent::SaucerMissile},  {"fire_effect1", EComponent::BasicParticleSystem},
      {"coin_rain", EComponent::FollowTarget},       {"jugg_effect", EComponent::BasicParticleSystem},
      {"background_pan", EComponent::BackgroundPan}, {"AutoPickup", EComponent::WeaponPickup},
      {"CoinPickup", EComponent::PowerupPickup},
      // The projectiles carry their trails.
      {"Bullet", EComponent::ParticleCircleEmitter},      {"Bullet_shot", EComponent::ParticleCircleEmitter},
      {"Missile", EComponent::ParticleCircleEmitter},     {"Bullet", EComponent::ParticleSystem},
      {"Bullet_shot", EComponent::ParticleSystem},        {"Missile", EComponent::ParticleSystem},
  };
  // The counts at the end should cover the spawns below and nothing logged during setup.
  ClearLog();
  for (const Case &c : cases)
  {
    Handle object = Spawn(c.archetype, Vec3(0, 0, 50));
    // Must stop the test on failure, because the next line dereferences the object.
    ASSERT_NE(Object(object), nullptr) << c.archetype;
    EXPECT_TRUE(Object(object)->HasComponentOfType(c.component)) << c.archetype;
  }
  // Checked once after all the spawns; the whole log is printed on failure, which helps to find
  // the archetype responsible.
  EXPECT_EQ(LogCount("cannot be made"), 0) << Log();
  EXPECT_EQ(LogCount("Cannot"), 0) << Log();
}

TEST_F(ShippedCombatContent, PickupsGiveWhatTheyShow)
{
  struct WeaponCase
  {
    const char *archetype;
    EWeapons kind;
  };
  // Pairs a pickup's archetype with the weapon it must hand over, so a wrong weaponID in the data
  // shows up under the archetype's name.
  const WeaponCase weapons[] = {
      {"AutoPickup", EWeapons::Automatic}, {"ShotgunPickup", EWeapons::Shotgun}, {"MissilePickup", EWeapons::Missile}};
  for (const WeaponCase &c : weapons)
    EXPECT_EQ(Component<WeaponPickup>(Spawn(c.archetype, Vec3()), EComponent::WeaponPickup)->weaponID, c.kind)
        << c.archetype;
  struct PowerCase
  {
    const char *archetype;
    int kind;
  };
  // m_kind is a plain number, so this table ties the numbers in the data to the names: the coin,
  // for instance, must carry 2.
  const PowerCase powers[] = {{"PowerUpPickup_Shield", 0},
                              {"PowerUpPickup_Damage", 1},
                              {"CoinPickup", 2},
                              {"PowerUpPickup_Explosive", 3}};
  for (const PowerCase &c : powers)
    EXPECT_EQ(Component<PowerupPickup>(Spawn(c.archetype, Vec3()), EComponent::PowerupPickup)->m_kind, c.kind)
        << c.archetype;
}

// The shipped coin pickup spins on its sheet and blinks through it in its
// last two seconds, as the pickup blinks the sprite of an object of that name.
TEST_F(ShippedCombatContent, CoinPickupSpinsAndBlinksInItsLastTwoSeconds)
{
  Handle coin = Spawn("CoinPickup", Vec3(0, 0, 0));
  // Held still: its drift would take it out of the arena before it blinks.
  Step();
  // Looked up as a CircleCollider but handled as a RigidBody, which is all that setting the
  // velocity needs.
  Component<RigidBody>(coin, EComponent::CircleCollider)->SetVelocity(Vec3(0, 0, 0));
  auto *sprite = Component<AniSprite>(coin, EComponent::AniSprite);
  ASSERT_NE(sprite, nullptr);
  // Copied now, to be compared with the frame shown after the wait.
  unsigned frame = sprite->m_currentFrame;
  // With the step above this makes about 2.87 s, still before the blinking: the frame must have
  // changed while alpha is exactly 1.
  StepSeconds(2.85f);
  ASSERT_NE(Object(coin), nullptr);
  EXPECT_NE(Component<AniSprite>(coin, EComponent::AniSprite)->m_currentFrame, frame);
  EXPECT_FLOAT_EQ(Component<AniSprite>(coin, EComponent::AniSprite)->Color.w, 1.0f);
  float lowest = 1.0f;
  // At 60 steps a second this watches one more second, long enough to reach the blinking part. The
  // lowest alpha is kept because a single sample could fall on a bright moment.
  for (int i = 0; i < 60; ++i)
  {
    Step();
    // Looked up again on every step, and skipped if the coin has gone.
    if (auto *blinking = Component<AniSprite>(coin, EComponent::AniSprite))
      lowest = std::min(lowest, blinking->Color.w);
  }
  EXPECT_LT(lowest, 0.9f);
  // Together the two bounds say that the coin dims visibly, below 0.9, but never fades out.
  EXPECT_GE(lowest, 0.69f);
}

// The level's event warnings stand where the level puts them and blink for
// two seconds, then go.
TEST_F(ShippedCombatContent, EventWarningsBlinkInPlaceForTwoSeconds)
{
  for (const char *name : {"warning_text_grinders", "warning_text_asteroids", "warning_text_pinwheel"})
  {
    Handle text = Spawn(name, Vec3(0, 0, -2.0f));
    float lowest = 1.0f;
    // 100 frames are about 1.67 s, inside the two seconds, so the text must exist after every one
    // of them.
    for (int i = 0; i < 100; ++i)
    {
      Step();
      ASSERT_NE(Object(text), nullptr) << name << " after " << i + 1 << " frames";
      EXPECT_NEAR(Position(text).x, 0.0f, 1e-4f) << name;
      lowest = std::min(lowest, Component<Sprite>(text, EComponent::Sprite)->Color.w);
    }
    // Unlike the coin, the text has to become almost invisible at its darkest.
    EXPECT_LE(lowest, 0.1f) << name;
    // Brings the total to about 2.17 s, past the end of its life.
    StepSeconds(0.5f);
    EXPECT_EQ(Object(text), nullptr) << name;
  }
}
