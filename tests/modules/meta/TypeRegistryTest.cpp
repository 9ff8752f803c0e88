/*
 * Checks how types enter the registry, how they are found by name or by C++ type, and how records
 * keep members, hooks and setters. RegisterType fills the record that GET_TYPE returns and enters
 * it under its name, so a record can lose its name entry and still be reached by type. Variable
 * pairs such a record with a data pointer and sends serialize calls to the type's own hook or else
 * to the shared defaults. The registry and the defaults are global, so the fixture unregisters
 * names after each test and the defaults are put back by the test that changes them.
 */
#include "modules/meta/TypeRegistry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace Framework
{
  namespace
  {
    // Types of this test only, so registrations here meet no other test's.
    struct RegA
    {
      float x = 1.5f;
      float y = -2.0f;
    };
    struct RegB
    {
      std::string text = "default text that does not fit in place";
      std::vector<int> values{1, 2, 3};
    };
    struct Unregistered
    {
    };
    struct Twice1
    {
    };
    struct Twice2
    {
    };
    struct RegPtrTarget
    {
    };

    struct RegistryCase
    {
      const char *registeredAs;
      const char *findAs;
      bool found;
    };

    // Names only these tests register leave the registry afterwards, so a test
    // of the whole registration table in this program sees only its own.
    struct TypeRegistryTest : ::testing::Test
    {
      void TearDown() override
      {
        // The names are given as stored, with blanks already removed. The list is the same after
        // every test, so it also holds names the finished test did not register.
        for (const char *name : {"TestSpace::RegA", "Tab\tName", "RegBHooked", "Twice", "RegPtrTarget", "RegPtrTarget*",
                                 "RegAMembers", "WithSetter"})
          TypeRegistry::Unregister(name);
      }
    };
    using MemberTest = TypeRegistryTest;

    int g_defaultSerializeCalls = 0;
    const TypeInfo *g_lastDefaultType = nullptr;
    // Keeps the record it was called with, to show that a default handler can tell the type from
    // the Variable alone.
    void CountingDefault(File *, Variable variable)
    {
      ++g_defaultSerializeCalls;
      g_lastDefaultType = variable.GetTypeInfo();
    }
    int g_hookCalls = 0;
    void OwnHook(File *, Variable) { ++g_hookCalls; }
  }

  TEST_F(TypeRegistryTest, NamesAreStoredWithoutBlanksAndFoundExactly)
  {
    // Blanks leave the type name but stay in the metatable name, so the two cannot be derived from
    // each other by a plain prefix and suffix.
    TypeInfo *uint = TypeRegistry::RegisterType<unsigned int>(sizeof(unsigned), "unsigned int", "__unsigned int_MT", true);
    // The size of 4 passed in does not reach the record, which reports the real pointer size.
    TypeInfo *cstr = TypeRegistry::RegisterType<const char *>(4, "const char*", "__const char*_MT", true);
    TypeInfo *tbar = TypeRegistry::RegisterType<RegA>(sizeof(RegA), "Test Space::Reg A", "__Test Space::Reg A_MT", false);
    EXPECT_STREQ(uint->Name(), "unsignedint");
    EXPECT_STREQ(uint->GetLuaMetaTable(), "__unsigned int_MT");
    EXPECT_EQ(cstr->Size(), sizeof(const char *)) << "pointer types keep their real size";
    EXPECT_STREQ(tbar->Name(), "TestSpace::RegA");

    const RegistryCase cases[] = {
      {"unsigned int", "unsignedint", true},
      {"unsigned int", "unsigned int", false},
      {"const char*", "constchar*", true},
      {"const char*", "const char*", false},
      {"Test Space::Reg A", "TestSpace::RegA", true},
      {"-", "testspace::rega", false},
      {"-", "NoSuchType", false},
      {"-", "", false},
    };
    // Both FindType overloads have to give the same answer. A search text is not stripped, so
    // "unsigned int" misses the entry stored as "unsignedint".
    for (const RegistryCase &c : cases)
    {
      TypeInfo *found = TypeRegistry::FindType(c.findAs);
      EXPECT_EQ(found != nullptr, c.found) << c.findAs;
      EXPECT_EQ(TypeRegistry::FindType(std::string(c.findAs)), found) << c.findAs;
    }
    EXPECT_EQ(TypeRegistry::FindType("unsignedint"), GET_TYPE(unsigned int));
    // The cast selects the C string overload, which answers null with null.
    EXPECT_EQ(TypeRegistry::FindType(static_cast<const char *>(nullptr)), nullptr);

    // Tabs are not blanks.
    TypeInfo *tab = TypeRegistry::RegisterType<RegB>("Tab\tName", "__Tab\tName_MT", false);
    EXPECT_STREQ(tab->Name(), "Tab\tName");
  }

  TEST_F(TypeRegistryTest, UnregisteredTypeHasOneEmptyRecordThatRunsTheDefaults)
  {
    // Asking for a type nobody registered still gives a record, and the same one each time. Const
    // and reference are dropped first, so both forms meet in one record.
    TypeInfo *record = GET_TYPE(Unregistered);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(GET_TYPE(Unregistered), record);
    EXPECT_EQ(GET_TYPE(const Unregistered &), record);
    EXPECT_STREQ(record->Name(), "");
    EXPECT_EQ(record->Size(), 0u);
    EXPECT_EQ(record->TweakType(), 0);
    // Operations are null in an empty record, so a caller has to test New before calling it on a
    // type that may be unregistered.
    EXPECT_EQ(record->New, nullptr);
    EXPECT_EQ(record->GetSerializeHook(), nullptr);
    EXPECT_EQ(record->GetLuaMetaTable(), nullptr);
    EXPECT_FALSE(record->IsPOD());

    // No default installed: dispatchers do nothing rather than crash. (Other
    // tests of this program install the engine's defaults.)
    TypeDefaults saved = TypeInfo::Defaults();
    // Defaults() returns a reference to shared state, so this assignment changes it for the whole
    // program until the saved copy is put back in the last line. No ASSERT may come in between,
    // since it would return early and skip that.
    TypeInfo::Defaults() = TypeDefaults();
    Unregistered value;
    Variable variable(value);
    variable.Serialize(nullptr);
    variable.Deserialize(nullptr);
    variable.ToLua(nullptr);
    variable.FromLua(nullptr, 1);
    variable.Tweak(nullptr, nullptr, nullptr);

    // The same Variable now reaches the handler, so defaults are looked up at the call and not
    // stored when the Variable or record is made.
    TypeInfo::Defaults().m_serialize = &CountingDefault;
    variable.Serialize(nullptr);
    EXPECT_EQ(g_defaultSerializeCalls, 1);
    EXPECT_EQ(g_lastDefaultType, record);

    TypeInfo *own = TypeRegistry::RegisterType<RegB>("RegBHooked", "__RegBHooked_MT", false);
    // A hook on the record wins over the default: the hook count becomes 1 and the default count
    // stays at 1.
    own->SetSerializeHook(&OwnHook);
    RegB b;
    Variable(b).Serialize(nullptr);
    EXPECT_EQ(g_hookCalls, 1);
    EXPECT_EQ(g_defaultSerializeCalls, 1);
    TypeInfo::Defaults() = saved;
  }

  TEST_F(TypeRegistryTest, SecondRegistrationUnderOneNameReplacesTheEntryOnly)
  {
    TypeInfo *first = TypeRegistry::RegisterType<Twice1>("Twice", "__Twice_MT", false);
    // Name lookup moves to the newer record, while the older one keeps its name and is still what
    // GET_TYPE gives for Twice1.
    TypeInfo *second = TypeRegistry::RegisterType<Twice2>("Twice", "__Twice_MT", false);
    EXPECT_NE(first, second);
    EXPECT_EQ(TypeRegistry::FindType("Twice"), second);
    EXPECT_EQ(GET_TYPE(Twice1), first);
    EXPECT_STREQ(first->Name(), "Twice");
  }

  TEST_F(TypeRegistryTest, PointerTypesShareThePointeeMetatable)
  {
    TypeInfo *target = TypeRegistry::RegisterType<RegPtrTarget>("RegPtrTarget", "__RegPtrTarget_MT", false);
    // The pointee is registered first because its metatable name is passed on here. As above, the
    // size given is replaced by that of a real pointer.
    TypeInfo *pointer = TypeRegistry::RegisterType<RegPtrTarget *>(4, "RegPtrTarget*", target->GetMetatableName(), true);
    EXPECT_EQ(pointer->Size(), 8u);
    EXPECT_EQ(pointer->GetLuaMetaTable(), target->GetLuaMetaTable());
    EXPECT_TRUE(pointer->IsPOD());
    EXPECT_EQ(TypeRegistry::FindType("RegPtrTarget*"), pointer);
    // Removes the name entry without touching the record, so addresses held elsewhere stay valid.
    EXPECT_TRUE(TypeRegistry::Unregister("RegPtrTarget*"));
    EXPECT_EQ(TypeRegistry::FindType("RegPtrTarget*"), nullptr);
    EXPECT_EQ(GET_TYPE(RegPtrTarget *), pointer) << "the record outlives its registry entry";
  }

  TEST_F(MemberTest, AddMemberKeepsOrderOffsetsFlagsAndFirstOfTwoNames)
  {
    TypeInfo *record = TypeRegistry::RegisterType<RegA>("RegAMembers", "__RegAMembers_MT", false);
    TypeInfo *floatType = GET_TYPE(float);
    record->AddMember(floatType, "X", offsetof(RegA, x), false, true, "X", Function(), Function());
    record->AddMember(floatType, "y", offsetof(RegA, y), true, false, nullptr, Function(), Function());
    // A second "X" with another type. It is stored as the third member, but lookup by name stops
    // at the first, so it can be reached through GetMembers alone.
    record->AddMember(GET_TYPE(int), "X", 0, true, false, nullptr, Function(), Function());

    struct Expect
    {
      const char *name;
      const Member *member;
      std::uint32_t offset;
      bool lua, tweak;
      const char *label;
    };
    // Taken after the last AddMember, since a growing vector may move its elements and leave the
    // addresses in the table below dangling.
    const std::vector<Member> &members = record->GetMembers();
    ASSERT_EQ(members.size(), 3u);
    const Expect cases[] = {
      {"X", &members[0], offsetof(RegA, x), false, true, "X"},
      {"y", &members[1], offsetof(RegA, y), true, false, nullptr},
    };
    for (const Expect &c : cases)
    {
      const Member *m = record->GetMember(c.name);
      ASSERT_EQ(m, c.member) << c.name;
      EXPECT_EQ(m->m_offset, c.offset);
      EXPECT_EQ(m->m_type, floatType);
      EXPECT_EQ(m->IsLuaExposed(), c.lua);
      EXPECT_EQ(m->m_tweakable, c.tweak);
      if (c.label)
        EXPECT_STREQ(m->m_tweakLabel, c.label);
      else
        EXPECT_EQ(m->m_tweakLabel, nullptr);
      EXPECT_FALSE(m->Setter().IsBound());
      EXPECT_FALSE(m->Getter().IsBound());
    }
    EXPECT_EQ(record->GetMember("x"), nullptr) << "case-sensitive";
    EXPECT_EQ(record->GetMember("Z"), nullptr);
    EXPECT_EQ(record->GetMember(nullptr), nullptr);

    RegA value;
    // Of adds the member's offset to the owner's address, so y refers to the field inside value
    // and not to a copy.
    Variable y = record->GetMember("y")->Of(&value);
    EXPECT_EQ(y.GetData(), &value.y);
    EXPECT_EQ(y.GetValue<float>(), -2.0f);
  }

  namespace
  {
    struct WithSetter
    {
      int value = 0;
      int calls = 0;
      // Receives the address of the new value, not the value itself.
      void SetValue(void *newValue)
      {
        value = *static_cast<int *>(newValue);
        ++calls;
      }
    };
  }

  TEST_F(MemberTest, SetterSurvivesMemberVectorGrowth)
  {
    TypeInfo *record = TypeRegistry::RegisterType<WithSetter>("WithSetter", "__WithSetter_MT", false);
    Function setter = BindFunction<&WithSetter::SetValue>();
    record->AddMember(GET_TYPE(int), "value", offsetof(WithSetter, value), true, true, "Value", setter, Function());
    // Forty further members force the vector to reallocate, so the first member and its Function
    // are moved before the setter is read back.
    for (int i = 0; i < 40; ++i)
      record->AddMember(GET_TYPE(int), "filler", 0, false, false, nullptr, Function(), Function());

    Function copy = record->GetMember("value")->Setter();
    EXPECT_EQ(copy.Thunk(), setter.Thunk());
    // The signature names the class record as context, one void* argument and, for a void return,
    // a null return type.
    EXPECT_EQ(copy.Signature()->GetContext(), record);
    EXPECT_EQ(copy.Signature()->ArgCount(), 1u);
    EXPECT_EQ(copy.Signature()->GetArg(0), GET_TYPE(void *));
    EXPECT_EQ(copy.Signature()->GetRet(), nullptr);
    // A setter taken from a member is not tied to an object yet; the context has to be set before
    // the call.
    EXPECT_EQ(copy.Context().GetData(), nullptr);

    WithSetter object;
    int newValue = 42;
    copy.Context() = Variable(GET_TYPE(void *), &object);
    // A Variable made from a pointer carries that pointer, so SetValue gets &newValue and reads 42
    // from it.
    Variable arg(static_cast<void *>(&newValue));
    copy.Call(nullptr, &arg, 1);
    EXPECT_EQ(object.value, 42);
    EXPECT_EQ(object.calls, 1);
  }

  // For pointer types GetData is the pointer's own value, while for others it is the address of
  // the variable. The type record tells the two apart: &number appears below under both void* and
  // int.
  TEST(VariableTest, PointerTypesCarryThePointerItself)
  {
    int number = 3;
    const char *text = "abc";
    Variable fromText(text);
    EXPECT_EQ(fromText.GetData(), text) << "the characters, not the address of the pointer";
    EXPECT_EQ(fromText.GetTypeInfo(), GET_TYPE(const char *));
    Variable fromLiteral("abc");
    EXPECT_EQ(fromLiteral.GetTypeInfo(), GET_TYPE(const char *));

    Variable fromVoid(static_cast<void *>(&number));
    EXPECT_EQ(fromVoid.GetData(), &number);
    EXPECT_EQ(fromVoid.GetTypeInfo(), GET_TYPE(void *));

    RegA a;
    RegA *pointer = &a;
    Variable fromPointer(pointer);
    EXPECT_EQ(fromPointer.GetData(), &a);
    EXPECT_EQ(fromPointer.GetTypeInfo(), GET_TYPE(RegA *));

    Variable fromValue(number);
    EXPECT_EQ(fromValue.GetData(), &number);
    EXPECT_EQ(fromValue.GetTypeInfo(), GET_TYPE(int));
    Variable copy(fromValue);
    EXPECT_EQ(copy.GetData(), &number);
    // One side has data and the other has null, yet they are equal, so == cannot be used to ask
    // whether two Variables refer to the same object.
    EXPECT_TRUE(copy == Variable(GET_TYPE(int), nullptr)) << "variables compare by type";

    // Validity needs both a type and a data pointer; either one missing is enough to fail.
    EXPECT_FALSE(Variable(GET_TYPE(int), nullptr).IsValid());
    EXPECT_FALSE(Variable(nullptr, &number).IsValid());
    EXPECT_FALSE(Variable().IsValid());
    EXPECT_TRUE(fromValue.IsValid());
  }
}
