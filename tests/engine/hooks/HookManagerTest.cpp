/*
 * Connects small listeners to named hooks, calls the hooks and compares the handlers that ran, in
 * order, with an exact list. Each listener is entered in a handle table and connected by its
 * handle, so a call has to resolve the handle before a method can run. The handlers write to one
 * shared record, which is emptied before each test and between the steps of a longer one. Some of
 * them call, connect or disconnect on the manager that is running them, which tests changes to a
 * list during its walk. The later tests cover argument types, for plain names and for typed
 * events.
 */
#include "engine/hooks/HookManager.h"
#include "engine/math/Vec3.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Framework
{
  namespace
  {
    // Passed by reference through a hook, so that a handler's change can be seen in the caller's
    // own record.
    struct LightArgs
    {
      int m_effect = 0;
    };
    // A 4-byte value without a registered type, like a pad button id.
    enum PadButton : int
    {
      // Printed in decimal by the handler, so the expected entry is "a:4096".
      ButtonA = 0x1000,
    };

    // The order of entries is the order in which handlers ran, across all listeners and nested
    // calls.
    std::vector<std::string> g_calls;

    // Stands in for a component: it lives in a handle table and runs handlers.
    struct Listener
    {
      std::string m_name;
      Handle m_handle;
      // Points to the fixture's manager and does not own it; the handlers that call back into the
      // hooks need it set, which Make does.
      HookManager *m_hooks = nullptr;
      // The listener that ConnectOther and GrowNested connect; a test sets it before calling the
      // hook.
      Handle m_other;
      // Nested calls still to make. It is kept here because "Grow" carries no argument, and it is
      // not refilled, so a later call starts at 0.
      int m_depth = 0;

      void OnNone() { g_calls.push_back(m_name); }
      // Written in hundredths, so 0.25 becomes "25" and 1 becomes "100". The values used are exact
      // in binary, so the cast loses nothing.
      void OnFloat(float dt) { g_calls.push_back(m_name + ":" + std::to_string(static_cast<int>(dt * 100))); }
      void OnInt(int a) { g_calls.push_back(m_name + ":" + std::to_string(a)); }
      void OnIntInt(int a, int b) { g_calls.push_back(m_name + ":" + std::to_string(a) + "," + std::to_string(b)); }
      // The float is cut to an integer before the sum: 2 and 0.5 give "2", while 1 and 2.0 give
      // "3".
      void OnIntFloat(int a, float b) { g_calls.push_back(m_name + ":" + std::to_string(a + static_cast<int>(b))); }
      void OnLighting(unsigned mask, LightArgs &args)
      {
        args.m_effect += static_cast<int>(mask);
        g_calls.push_back(m_name + ":light");
      }
      void OnVec3(Vec3 v) { g_calls.push_back(m_name + ":" + std::to_string(static_cast<int>(v.x + v.y + v.z))); }
      void OnButton(PadButton b) { g_calls.push_back(m_name + ":" + std::to_string(b)); }
      // The pointer is only compared with null and not followed, so a test may pass the address of
      // any variable.
      void OnCollision(Handle other, void *contact)
      {
        g_calls.push_back(m_name + ":hit " + std::to_string(other.Value()) + (contact ? " with contact" : ""));
      }
      // Records itself before calling, so the entries of the inner hook follow its own.
      void Nested()
      {
        g_calls.push_back(m_name + ":outer");
        m_hooks->Call("Inner");
      }
      // Each level runs every listener of the hook again with one less, and depth 0 ends it.
      void Recurse(int depth)
      {
        g_calls.push_back(m_name + ":" + std::to_string(depth));
        if (depth > 0)
          m_hooks->Call("Recurse", depth - 1);
      }
      // Adds to the list that is being walked. When it runs again on a later call, the connection
      // already exists and is replaced, so the list does not grow.
      void ConnectOther()
      {
        g_calls.push_back(m_name + ":connects");
        m_hooks->Connect("Grow", m_other, BindFunction<&Listener::OnNone>());
      }
      // Calls "Grow" again from inside until its depth is spent, then connects the other.
      void GrowNested()
      {
        g_calls.push_back(m_name + ":" + std::to_string(m_depth));
        if (m_depth > 0)
        {
          // Lowered before the nested call, because that call reaches this same listener again;
          // lowering it afterwards would recurse without end.
          --m_depth;
          m_hooks->Call("Grow");
        }
        else
        {
          m_hooks->Connect("Grow", m_other, BindFunction<&Listener::OnNone>());
        }
      }
      // Removes the entry the walk is standing on, which moves the later entries of the list.
      void DisconnectSelf()
      {
        g_calls.push_back(m_name);
        m_hooks->Disconnect("Once", m_handle);
      }
    };

    struct HookManagerTest : ::testing::Test
    {
      // Declared before the manager, which takes its address when it is built: members are
      // constructed in the order they are declared.
      std::unique_ptr<HandleManager> table = std::make_unique<HandleManager>();
      HookManager hooks{table.get()};
      // The table holds the listeners' addresses. Owning each one through a pointer keeps it in
      // place when the vector grows.
      std::vector<std::unique_ptr<Listener>> listeners;

      void SetUp() override { g_calls.clear(); }

      // On a fresh table the handles get the indices 0, 1, 2 in the order of these calls, so the
      // order of creation decides the order of running. The reference returned stays valid for the
      // whole test.
      Listener &Make(const std::string &name)
      {
        listeners.push_back(std::make_unique<Listener>());
        Listener &listener = *listeners.back();
        listener.m_name = name;
        listener.m_handle = table->Insert(&listener);
        listener.m_hooks = &hooks;
        return listener;
      }

      template <auto Method>
      void Connect(const char *name, Listener &listener)
      {
        hooks.Connect(name, listener.m_handle, BindFunction<Method>());
      }

      std::vector<std::string> Calls() const { return g_calls; }
    };

    using Strings = std::vector<std::string>;
  }

  TEST_F(HookManagerTest, RunsInAscendingHandleOrderWithReusedIndicesLast)
  {
    Listener &a = Make("a"); // index 0, generation 0
    Listener &b = Make("b"); // index 1
    Listener &c = Make("c"); // index 2
    // Connected in an order that differs from the handles', so the expected result cannot come
    // from the order of connecting.
    Connect<&Listener::OnNone>("Draw", c);
    Connect<&Listener::OnNone>("Draw", a);
    Connect<&Listener::OnNone>("Draw", b);
    hooks.Call("Draw");
    EXPECT_EQ(Calls(), (Strings{"a", "b", "c"}));

    // a goes away; its entry is reused by d with generation 1, which sorts
    // after every generation-0 owner although its index is the smallest.
    hooks.Disconnect("Draw", a.m_handle);
    table->Remove(a.m_handle);
    Listener &d = Make("d");
    EXPECT_EQ(d.m_handle, Handle(0, 1));
    Connect<&Listener::OnNone>("Draw", d);
    g_calls.clear();
    hooks.Call("Draw");
    EXPECT_EQ(Calls(), (Strings{"b", "c", "d"}));
  }

  TEST_F(HookManagerTest, ConnectingTwiceKeepsOneEntryWithTheLaterFunction)
  {
    Listener &a = Make("a");
    Connect<&Listener::OnNone>("Hit", a);
    Connect<&Listener::OnInt>("Hit", a);
    // The second connection takes the place of the first; two entries would run the owner twice in
    // each call.
    EXPECT_EQ(hooks.Find("Hit")->Size(), 1u);
    hooks.Call("Hit", 3);
    EXPECT_EQ(Calls(), (Strings{"a:3"}));
  }

  TEST_F(HookManagerTest, StaleEntriesAreSkippedAndNotInherited)
  {
    Listener &a = Make("a");
    Listener &b = Make("b");
    Connect<&Listener::OnNone>("LogicUpdate", a);
    Connect<&Listener::OnNone>("LogicUpdate", b);
    table->Remove(a.m_handle); // removed without disconnecting
    Listener &reuser = Make("reuser");
    // The new listener has the old index but another generation, so the entry left by the removed
    // one must not run it.
    EXPECT_EQ(reuser.m_handle.Index(), a.m_handle.Index());

    hooks.Call("LogicUpdate");
    EXPECT_EQ(Calls(), (Strings{"b"}));
    EXPECT_EQ(hooks.Find("LogicUpdate")->Size(), 2u) << "a stale entry stays in the list";
  }

  TEST_F(HookManagerTest, ElementsThatMoveAreResolvedAfresh)
  {
    Listener &a = Make("a");
    Connect<&Listener::OnNone>("Draw", a);
    // The copy carries the same handle. Once the table points that handle at the copy, the call
    // must run the copy, which shows that no address was kept from the time of connecting.
    Listener moved = a;
    moved.m_name = "moved";
    table->Update(&moved, a.m_handle);
    hooks.Call("Draw");
    EXPECT_EQ(Calls(), (Strings{"moved"}));
  }

  TEST_F(HookManagerTest, NestedCallsRunCompletelyBeforeTheOuterWalkGoesOn)
  {
    Listener &a = Make("a");
    Listener &b = Make("b");
    Listener &c = Make("c");
    Connect<&Listener::Nested>("Outer", a);
    Connect<&Listener::OnNone>("Outer", c);
    Connect<&Listener::OnNone>("Inner", b);
    Connect<&Listener::OnNone>("Inner", c);
    hooks.Call("Outer");
    // The first "c" comes from "Inner" and the second from "Outer", which goes on only after the
    // nested walk is done.
    EXPECT_EQ(Calls(), (Strings{"a:outer", "b", "c", "c"}));

    g_calls.clear();
    Connect<&Listener::Recurse>("Recurse", a);
    Connect<&Listener::Recurse>("Recurse", b);
    hooks.Call("Recurse", 1);
    // At depth 1, a runs the whole list at depth 0 before b gets its turn at depth 1, and b then
    // does the same.
    EXPECT_EQ(Calls(), (Strings{"a:1", "a:0", "b:0", "b:1", "a:0", "b:0"}));
  }

  TEST_F(HookManagerTest, AHandlerMayDisconnectItselfDuringTheCall)
  {
    Listener &a = Make("a");
    Listener &b = Make("b");
    Connect<&Listener::DisconnectSelf>("Once", a);
    Connect<&Listener::DisconnectSelf>("Once", b);
    hooks.Call("Once");
    hooks.Call("Once");
    // b still runs after a has removed itself, so the walk does not skip the entry that moved up.
    // The second call adds nothing.
    EXPECT_EQ(Calls(), (Strings{"a", "b"}));
    EXPECT_EQ(hooks.Find("Once")->Size(), 0u);
  }

  TEST_F(HookManagerTest, AConnectionMadeDuringTheCallRunsFromTheNextCall)
  {
    Listener &a = Make("a");
    Listener &b = Make("b");
    b.m_other = a.m_handle; // connects a, which sorts before it
    Connect<&Listener::ConnectOther>("Grow", b);
    hooks.Call("Grow");
    // The new entry sorts before the one being run, so the walk is already past it. It must not
    // make b run twice either.
    EXPECT_EQ(Calls(), (Strings{"b:connects"}));
    EXPECT_TRUE(hooks.Find("Grow")->IsConnected(a.m_handle));
    g_calls.clear();
    hooks.Call("Grow");
    EXPECT_EQ(Calls(), (Strings{"a", "b:connects"}));
    EXPECT_EQ(hooks.Find("Grow")->Size(), 2u);
  }

  // A component made during "LogicUpdate" runs in that update when the walk
  // has not yet passed its place; the walk's own place is kept.
  TEST_F(HookManagerTest, AConnectionMadeDuringTheCallAfterTheWalksPlaceRunsInThatCall)
  {
    Listener &a = Make("a");
    Listener &b = Make("b");
    Listener &c = Make("c");
    Listener &d = Make("d");
    a.m_other = c.m_handle;
    Connect<&Listener::ConnectOther>("Grow", a);
    Connect<&Listener::OnNone>("Grow", b);
    hooks.Call("Grow");
    // Here the new entry for c sorts after a, which is running, so the same walk still comes to
    // it.
    EXPECT_EQ(Calls(), (Strings{"a:connects", "b", "c"}));

    // Made from inside a nested call of the same name: both walks reach it.
    g_calls.clear();
    hooks.Disconnect("Grow", a.m_handle);
    hooks.Disconnect("Grow", c.m_handle);
    Listener &e = Make("e");
    d.m_other = e.m_handle;
    d.m_depth = 1;
    Connect<&Listener::GrowNested>("Grow", d);
    hooks.Call("Grow");
    // The outer walk runs b and d:1; d then starts a nested walk of b and d:0, which connects e
    // and runs it. Back in the outer walk, e comes after d and runs a second time.
    EXPECT_EQ(Calls(), (Strings{"b", "d:1", "b", "d:0", "e", "e"}));
    g_calls.clear();
    hooks.Call("Grow");
    // The depth is spent by now, so d only connects e again and no nested walk starts.
    EXPECT_EQ(Calls(), (Strings{"b", "d:0", "e"}));
    EXPECT_EQ(hooks.Find("Grow")->Size(), 3u);
  }

  TEST_F(HookManagerTest, UnknownNamesAndOwnersChangeNothing)
  {
    Listener &a = Make("a");
    hooks.Call("NeverConnected");
    hooks.Disconnect("NeverConnected", a.m_handle);
    Connect<&Listener::OnNone>("Draw", a);
    hooks.Disconnect("Draw", Handle(7, 0));
    // Names are case-sensitive: "draw" is an unknown name and leaves the connection to "Draw"
    // alone.
    hooks.Disconnect("draw", a.m_handle);
    hooks.Call("draw");
    hooks.Call("Draw");
    EXPECT_EQ(Calls(), (Strings{"a"}));
    // Only "Draw" was ever connected; calling or disconnecting an unknown name must not create a
    // list for it.
    EXPECT_EQ(hooks.Count(), 1u);
    hooks.Disconnect("Draw", a.m_handle);
    EXPECT_NE(hooks.Find("Draw"), nullptr) << "an emptied list stays";
  }

  TEST_F(HookManagerTest, EverySignatureOfTheEventsReachesItsHandler)
  {
    Listener &a = Make("a");
    Connect<&Listener::OnFloat>("LogicUpdate", a);
    Connect<&Listener::OnInt>("PlayerKilled", a);
    Connect<&Listener::OnIntInt>("PlayerDied", a);
    Connect<&Listener::OnIntFloat>("JuggDied", a);
    Connect<&Listener::OnLighting>("LightingEvent", a);
    Connect<&Listener::OnVec3>("SpawnCoins", a);
    Connect<&Listener::OnButton>("ButtonPressed", a);
    Connect<&Listener::OnCollision>("OnCollision", a);

    LightArgs args;
    int contact = 0;
    hooks.Call("LogicUpdate", 0.5f);
    hooks.Call("PlayerKilled", 2);
    hooks.Call("PlayerDied", 1, 3);
    hooks.Call("JuggDied", 1, 2.0f);
    // With plain names the types are those of the arguments as written, so the mask has to be an
    // unsigned literal.
    hooks.Call("LightingEvent", 4u, args);
    hooks.Call("SpawnCoins", Vec3(1, 2, 3));
    hooks.Call("ButtonPressed", ButtonA);
    // The cast makes the argument a void pointer, the type the handler takes; a pointer to int
    // would be a different type.
    hooks.Call("OnCollision", Handle(9, 0), static_cast<void *>(&contact));
    EXPECT_EQ(Calls(), (Strings{"a:50", "a:2", "a:1,3", "a:3", "a:light", "a:6", "a:4096", "a:hit 9 with contact"}));
    EXPECT_EQ(args.m_effect, 4) << "the record goes by reference";
  }

  TEST_F(HookManagerTest, AHandlerOfAnotherSignatureIsReportedAndNotRun)
  {
    Listener &a = Make("a");
    Listener &b = Make("b");
    // One handler takes an int where a float is sent, and another, on "Draw", takes an argument
    // where none is sent. Neither may run, and b must still be reached after the first failure.
    Connect<&Listener::OnInt>("LogicUpdate", a);
    Connect<&Listener::OnFloat>("LogicUpdate", b);
    Connect<&Listener::OnInt>("Draw", a);
    ::testing::internal::CaptureStderr();
    hooks.Call("LogicUpdate", 0.25f);
    hooks.Call("Draw");
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Argument type error!"), std::string::npos) << err;
    EXPECT_NE(err.find("Wrong overload!"), std::string::npos) << err;
    EXPECT_EQ(Calls(), (Strings{"b:25"}));
  }

  TEST_F(HookManagerTest, NamedEventsFixTheirArgumentTypesOnBothSides)
  {
    Listener &a = Make("a");
    Listener &b = Make("b");
    // A handler of other argument types is refused when it connects, not at
    // every call.
    ::testing::internal::CaptureStderr();
    // A typed event knows its argument types, so Connect can compare them with the handler's and
    // return false. The refused listener b must not appear in any result below.
    EXPECT_FALSE(hooks.Connect(Events::LogicUpdate, b.m_handle, BindFunction<&Listener::OnInt>()));
    EXPECT_FALSE(hooks.Connect(Events::PlayerDied, b.m_handle, BindFunction<&Listener::OnIntFloat>()));
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Handler of LogicUpdate takes other arguments"), std::string::npos) << err;

    EXPECT_TRUE(hooks.Connect(Events::LogicUpdate, a.m_handle, BindFunction<&Listener::OnFloat>()));
    EXPECT_TRUE(hooks.Connect(Events::JuggDied, a.m_handle, BindFunction<&Listener::OnIntFloat>()));
    EXPECT_TRUE(hooks.Connect(Events::OnCollision, a.m_handle, BindFunction<&Listener::OnCollision>()));
    EXPECT_TRUE(hooks.Connect(Events::Draw, a.m_handle, BindFunction<&Listener::OnNone>()));
    // The sender's values take the event's types: an int literal goes as a
    // float and a double as a float, so no call meets "Argument type error!".
    int contact = 0;
    ::testing::internal::CaptureStderr();
    hooks.Call(Events::LogicUpdate, 1);
    // The double 0.5 arrives as a float and is cut to 0 by the handler, which leaves "a:2".
    hooks.Call(Events::JuggDied, 2, 0.5);
    hooks.Call(Events::OnCollision, Handle(3, 0), &contact);
    hooks.Call(Events::Draw);
    err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("Argument type error!"), std::string::npos) << err;
    EXPECT_EQ(Calls(), (Strings{"a:100", "a:2", "a:hit 3 with contact", "a"}));
    hooks.Disconnect(Events::Draw, a.m_handle);
    hooks.Call(Events::Draw);
    // Still the four entries from before: the handler that was disconnected did not run again.
    EXPECT_EQ(Calls().size(), 4u);
  }

  TEST_F(HookManagerTest, ObjectAndSpaceTablesAreSeparate)
  {
    // Built without a handle table. It accepts connections in this state, but cannot turn a handle
    // into a listener yet.
    HookManager objectHooks; // an object's table, set when it joins its space
    Listener &a = Make("a");
    Listener &b = Make("b");
    objectHooks.Connect("OnCollision", a.m_handle, BindFunction<&Listener::OnCollision>());
    Connect<&Listener::OnCollision>("OnCollision", b);
    objectHooks.Call("OnCollision", Handle(1, 0), static_cast<void *>(nullptr));
    EXPECT_TRUE(Calls().empty()) << "no handle table yet: nothing resolves";

    objectHooks.SetHandleManager(table.get());
    objectHooks.Call("OnCollision", Handle(1, 0), static_cast<void *>(nullptr));
    // The connection made before the table was set now works without being made again. The
    // listener b, connected to the same name in the other manager, does not run.
    EXPECT_EQ(Calls(), (Strings{"a:hit 1"}));
  }
}
