#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

namespace Framework
{
  class GameObject;

  // What a player holds after touching a power-up pickup: applied once, then
  // updated by its holder while active and deleted once it is not. Made from
  // its reflected type name through the type's own creation operation, which
  // takes its storage from malloc; the class's own new and delete use the same
  // heap, so a holder may simply delete it.
  class PowerUp
  {
  public:
    PowerUp(float timer, float charges) : m_timer(timer), m_charges(charges) {}
    virtual ~PowerUp() = default;
    virtual void Apply(GameObject *player) = 0;
    virtual void Update(float dt) = 0;
    // Nothing calls it; every power-up leaves its effect behind.
    virtual void Remove() {}

    static void *operator new(std::size_t size)
    {
      if (void *block = std::malloc(size))
        return block;
      throw std::bad_alloc();
    }
    static void operator delete(void *block) { std::free(block); }

    bool m_active = true;
    float m_timer;
    float m_charges;
  };

  // Shields += 200, beyond their maximum.
  class Shield : public PowerUp
  {
  public:
    Shield() : PowerUp(-1.0f, 1.0f) {}
    void Apply(GameObject *player) override;
    void Update(float dt) override;
  };

  // The weapon's damage doubled (once per life); held for 5 s.
  class DamageBoost : public PowerUp
  {
  public:
    DamageBoost() : PowerUp(5.0f, -1.0f) {}
    void Apply(GameObject *player) override;
    void Update(float dt) override;
  };

  // 100 to 125 coins for the player.
  class Coin : public PowerUp
  {
  public:
    Coin() : PowerUp(-1.0f, 1.0f) {}
    void Apply(GameObject *player) override;
    void Update(float dt) override;
  };

  // The weapon's shots explode (once per life).
  class Explosive : public PowerUp
  {
  public:
    Explosive() : PowerUp(-1.0f, 1.0f) {}
    void Apply(GameObject *player) override;
    void Update(float dt) override;
  };

  namespace PowerUps
  {
    // The type name of a power-up kind (the EPowerUps numbers), null outside 0..4.
    const char *TypeName(int kind);
    // A new power-up of the kind made through its reflected type; null, with
    // a log line, for a kind without one ("MiniMe" has no type).
    PowerUp *Create(int kind);
  }
}
