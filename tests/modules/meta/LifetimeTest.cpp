/*
 * Checks the operations a TypeInfo record holds for making, copying and destroying objects through
 * untyped pointers. The suite setup registers the small types below, then each test fetches
 * records with GET_TYPE and runs their operations on heap objects or on aligned buffers. Static
 * counters in the types show which constructors and destructors ran, and the tests compare them
 * with a value taken beforehand. Objects from New or NewCopy go back through Delete, while
 * PlacementDelete ends an object but leaves its buffer for further use.
 */
#include "modules/meta/Handle.h"
#include "modules/meta/TypeRegistry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace Framework
{
  namespace
  {
    enum class LifeEnum : int
    {
      First,
      Second,
    };

    // Owns storage; counts lifetimes to show what each operation ran.
    struct Owning
    {
      // Both constructors add one and the destructor takes one away, while the defaulted
      // assignment leaves the count alone. A Copy onto a live object therefore does not change it.
      static inline int s_live = 0;
      std::string m_name = "a default name long enough to live on the heap";
      std::vector<int> m_values{7, 8, 9};
      Owning() { ++s_live; }
      Owning(const Owning &other) : m_name(other.m_name), m_values(other.m_values) { ++s_live; }
      Owning &operator=(const Owning &) = default;
      ~Owning() { --s_live; }
    };

    // A base that is released through its own record.
    struct LifeBase
    {
      // Static, so it can still be read once the counted object is gone.
      static inline int s_derivedDestroyed = 0;
      int m_id = 1;
      virtual ~LifeBase() = default;
    };
    struct LifeDerived : LifeBase
    {
      std::string m_extra = "derived text that lives on the heap, freed by its destructor";
      ~LifeDerived() override { ++s_derivedDestroyed; }
    };

    // A component-like record whose assignment keeps the identity fields.
    struct LifeComponent
    {
      Handle m_handle;
      int m_owner = -1;
      float m_speed = 1.0f;
      LifeComponent() = default;
      LifeComponent(const LifeComponent &) = default;
      // Takes over the speed alone, whereas the defaulted copy constructor takes all three fields.
      // This difference shows whether an operation assigned or constructed.
      LifeComponent &operator=(const LifeComponent &other)
      {
        m_speed = other.m_speed;
        return *this;
      }
    };

    struct LifetimeTest : ::testing::Test
    {
      static void SetUpTestSuite()
      {
        TypeRegistry::RegisterType<Handle>("Handle", "__Handle_MT", false);
        TypeRegistry::RegisterType<LifeEnum>("LifeEnum", "__LifeEnum_MT", false);
        TypeRegistry::RegisterType<int>("int", "__int_MT", true);
        TypeRegistry::RegisterType<Owning>("Owning", "__Owning_MT", false);
        TypeRegistry::RegisterType<LifeBase>("LifeBase", "__LifeBase_MT", false);
        TypeRegistry::RegisterType<LifeDerived>("LifeDerived", "__LifeDerived_MT", false);
        TypeRegistry::RegisterType<LifeComponent>("LifeComponent", "__LifeComponent_MT", false);
      }
      static void TearDownTestSuite()
      {
        // The entries for Handle and int stay, as those types are not private to this suite.
        for (const char *name : {"LifeEnum", "Owning", "LifeBase", "LifeDerived", "LifeComponent"})
          TypeRegistry::Unregister(name);
      }
    };
  }

  TEST_F(LifetimeTest, NewGivesTheDefaultValue)
  {
    const TypeInfo *handle = GET_TYPE(Handle);
    void *h = handle->New();
    EXPECT_EQ(*static_cast<Handle *>(h), Handle::null);
    handle->Delete(h);

    const TypeInfo *enumeration = GET_TYPE(LifeEnum);
    void *e = enumeration->New();
    // Value initialisation makes an enum zero, which is First here. Plain default initialisation
    // would leave it unset.
    EXPECT_EQ(*static_cast<int *>(e), 0);
    enumeration->Delete(e);

    alignas(Handle) unsigned char storage[sizeof(Handle)];
    std::memset(storage, 0, sizeof(storage));
    handle->PlacementNew(storage);
    EXPECT_EQ(*reinterpret_cast<Handle *>(storage), Handle::null);
    EXPECT_EQ(handle->PlacementNew(nullptr), nullptr);
  }

  TEST_F(LifetimeTest, PlainDataCopiesBytesAndConstructsNothing)
  {
    const TypeInfo *integer = GET_TYPE(int);
    ASSERT_TRUE(integer->IsPOD());
    // The pattern has to survive PlacementNew: for plain data that operation writes nothing, so a
    // caller who needs a start value must set it.
    int storage = 0x5A5A5A5A;
    integer->PlacementNew(&storage);
    EXPECT_EQ(storage, 0x5A5A5A5A);
    int source = 77;
    EXPECT_EQ(integer->Copy(&storage, &source), &storage);
    EXPECT_EQ(storage, 77);
    int placed = 0;
    integer->PlacementCopy(&placed, &source);
    EXPECT_EQ(placed, 77);
    void *copy = nullptr;
    integer->NewCopy(&copy, &source);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(*static_cast<int *>(copy), 77);
    integer->Delete(copy);
  }

  TEST_F(LifetimeTest, OwningRecordsAreIndependentlyDestructible)
  {
    const TypeInfo *owning = GET_TYPE(Owning);
    // Counted from here, the live objects go: New 1, NewCopy 2, PlacementCopy 3, PlacementDelete
    // 2, PlacementNew 3, last PlacementDelete 2, two Deletes 0. The Owning() temporary adds one
    // and removes it again.
    int before = Owning::s_live;
    void *made = owning->New();
    EXPECT_EQ(static_cast<Owning *>(made)->m_values.size(), 3u);
    static_cast<Owning *>(made)->m_name = "changed name, still long enough for the heap";

    void *copy = nullptr;
    owning->NewCopy(&copy, made);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(static_cast<Owning *>(copy)->m_name, static_cast<Owning *>(made)->m_name);

    alignas(Owning) unsigned char storage[sizeof(Owning)];
    // The buffer holds raw bytes, so this must construct, not assign. The object placed here also
    // has to end before PlacementNew reuses the same storage, or its string and vector would leak.
    owning->PlacementCopy(storage, made);
    owning->PlacementDelete(storage);
    owning->PlacementNew(storage);
    EXPECT_EQ(reinterpret_cast<Owning *>(storage)->m_name, Owning().m_name);
    owning->Copy(storage, copy);
    EXPECT_EQ(reinterpret_cast<Owning *>(storage)->m_name, static_cast<Owning *>(copy)->m_name);
    owning->PlacementDelete(storage);

    owning->Delete(made);
    owning->Delete(copy);
    EXPECT_EQ(Owning::s_live, before);
  }

  TEST_F(LifetimeTest, DeleteThroughTheBaseRecordDestroysTheDerivedObject)
  {
    void *derived = GET_TYPE(LifeDerived)->New();
    int before = LifeBase::s_derivedDestroyed;
    // The void pointer goes back to LifeDerived, the type New made, before the upcast. Casting it
    // straight to the base would rely on the base lying at offset zero.
    GET_TYPE(LifeBase)->Delete(static_cast<LifeBase *>(static_cast<LifeDerived *>(derived)));
    EXPECT_EQ(LifeBase::s_derivedDestroyed, before + 1);
  }

  TEST_F(LifetimeTest, CopyKeepsIdentityWhileNewCopyTakesIt)
  {
    const TypeInfo *component = GET_TYPE(LifeComponent);
    LifeComponent source;
    source.m_handle = Handle(3, 1);
    source.m_owner = 9;
    source.m_speed = 4.0f;
    LifeComponent dest;
    dest.m_handle = Handle(5, 0);
    dest.m_owner = 2;
    component->Copy(&dest, &source);
    EXPECT_EQ(dest.m_speed, 4.0f);
    EXPECT_EQ(dest.m_handle, Handle(5, 0));
    EXPECT_EQ(dest.m_owner, 2);

    void *copy = nullptr;
    // The new object is copy constructed, so handle and owner come along, unlike with Copy above.
    component->NewCopy(&copy, &source);
    EXPECT_EQ(static_cast<LifeComponent *>(copy)->m_handle, source.m_handle);
    EXPECT_EQ(static_cast<LifeComponent *>(copy)->m_owner, 9);
    component->Delete(copy);
  }

  TEST_F(LifetimeTest, VariablePlacementRunsTheRecordsOperations)
  {
    alignas(Owning) unsigned char storage[sizeof(Owning)];
    int before = Owning::s_live;
    // Wrapping the buffer constructs nothing; the count moves on the explicit calls below.
    Variable placed(GET_TYPE(Owning), storage);
    placed.PlacementNew();
    EXPECT_EQ(Owning::s_live, before + 1);
    placed.PlacementDelete();
    EXPECT_EQ(Owning::s_live, before);
  }
}
