/*
 * Checks how a bound function describes its signature, copies, assigns and clears its binding, and
 * runs free and member functions. The small functions and the counter at the top are the call
 * targets. A test wraps local values in Variables, passes them through Call or Invoke, then reads
 * the effect from a result, the shared log or the counter. Tests that compare the log must clear
 * it first, and a member function needs its context set to an object before it can run.
 */
#include "modules/functionbinding/Function.h"
#include "modules/meta/Handle.h"
#include "modules/meta/TypeRegistry.h"

#include "engine/math/Vec2.h"
#include "engine/math/Vec3.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace Framework
{
  namespace
  {
    struct Space
    {
      int m_id = 7;
    };
    Space g_space;

    // Shared by the tests in this program, so text left by an earlier one would break an exact
    // comparison.
    std::string g_log;

    // Free functions with a result, arities 0 to 3.
    int Zero() { return 10; }
    int Length(const char *text) { return static_cast<int>(std::strlen(text)); }
    float Sum2(int a, float b) { return static_cast<float>(a) + b; }
    // Takes one vector by value and one by reference, so both argument forms pass through the same
    // call.
    Vec3 Sum3(Vec3 a, const Vec3 &b, float s) { return (a + b) * s; }
    bool IsPositive(int v) { return v > 0; }
    Space *FindSpace(const char *) { return &g_space; }
    const char *Greeting() { return "hello"; }
    std::string Joined(std::string a, const std::string &b) { return a + b; }

    // Free functions without a result, arities 0 to 5.
    void V0() { g_log += "v0;"; }
    void V1(int a) { g_log += "v1:" + std::to_string(a) + ";"; }
    void V2(int a, Handle h) { g_log += "v2:" + std::to_string(a) + "," + std::to_string(h.Value()) + ";"; }
    void V3(int a, int b, const char *c) { g_log += "v3:" + std::to_string(a + b) + c + ";"; }
    // Reports through its last argument instead of the log, which shows whether a reference
    // reaches the caller's variable.
    void V4(int a, int b, int c, int &out) { out = a + b + c; }
    void V5(int a, int b, int c, int d, Vec2 e) { g_log += "v5:" + std::to_string(a + b + c + d + int(e.x)) + ";"; }

    // Target for member calls. Its changing methods act on m_value, so a test can tell which
    // object was reached and whether the call ran at all.
    struct Counter
    {
      int m_value = 0;
      int Get() const { return m_value; }
      int AddAndGet(int amount) { return m_value += amount; }
      void Reset() { m_value = 0; }
      void Add(int amount) { m_value += amount; }
      void AddTwo(int a, float b) { m_value += a + static_cast<int>(b); }
      void AddThree(int a, int b, int c) { m_value += a + b + c; }
      // Ignores its arguments and only counts the call, so a rejected call leaves m_value as it
      // was.
      void Pair(float, int) { ++m_value; }
      void Triple(int, Vec3, int) { ++m_value; }
    };

    void Call(const Function &f, Variable *result, Variable *args, std::uint32_t count)
    {
      f.Call(result, args, count);
    }

    // Runs the body at once and returns what it wrote to stderr. GoogleTest allows one stderr
    // capture at a time, so the body must not start another.
    std::string Captured(const std::function<void()> &body)
    {
      ::testing::internal::CaptureStderr();
      body();
      return ::testing::internal::GetCapturedStderr();
    }
  }

  TEST(FunctionSignatureTest, DescribesFreeAndMemberFunctions)
  {
    FunctionSignature length(&Length);
    EXPECT_EQ(length.GetRet(), GET_TYPE(int));
    EXPECT_EQ(length.ArgCount(), 1u);
    EXPECT_EQ(length.GetArg(0), GET_TYPE(const char *));
    EXPECT_EQ(length.GetContext(), nullptr);

    FunctionSignature sum(&Sum3);
    EXPECT_EQ(sum.GetArg(1), GET_TYPE(Vec3)) << "a reference argument is its value type";

    FunctionSignature method(&Counter::AddTwo);
    // A function returning void has a null result type, so callers must test it before use.
    EXPECT_EQ(method.GetRet(), nullptr);
    EXPECT_EQ(method.GetContext(), GET_TYPE(Counter));
    EXPECT_EQ(method.ArgCount(), 2u);

    FunctionSignature copy(method);
    EXPECT_EQ(copy.GetRet(), method.GetRet());
    EXPECT_EQ(copy.GetArgs(), method.GetArgs());
    EXPECT_EQ(copy.GetContext(), method.GetContext());
    EXPECT_EQ(copy.ArgCount(), method.ArgCount());

    FunctionSignature none(&V0);
    // Without arguments there is no type array at all, so the count has to be checked before the
    // array is indexed.
    EXPECT_EQ(none.GetArgs(), nullptr);
    EXPECT_EQ(none.ArgCount(), 0u);
  }

  TEST(FunctionTest, CopyDropsTheContextAndAssignmentKeepsTheTargets)
  {
    Counter a, b;
    Function source = BindFunction<&Counter::Add>();
    source.Context() = Variable(GET_TYPE(void *), &a);
    Function copy(source);
    // Copying takes the thunk but not the object, so a copied method needs its own context before
    // it is called.
    EXPECT_EQ(copy.Context().GetData(), nullptr);
    EXPECT_EQ(copy.Thunk(), source.Thunk());
    EXPECT_TRUE(copy.IsMethod());

    Function target = BindFunction<&V1>();
    target.Context() = Variable(GET_TYPE(void *), &b);
    // The target begins as a free function with b as its context. Assignment swaps in the thunk of
    // Counter::Add and leaves that context alone, so Invoke(5) raises b to 5 while a stays 0.
    target = source;
    EXPECT_EQ(target.Context().GetData(), &b);
    EXPECT_EQ(target.Thunk(), source.Thunk());
    target.Invoke(5);
    EXPECT_EQ(b.m_value, 5);
    EXPECT_EQ(a.m_value, 0);

    target.Clear();
    EXPECT_FALSE(target.IsBound());
    EXPECT_EQ(target.Context().GetData(), nullptr);
    target.Call(); // an empty function does nothing
  }

  TEST(FunctionTest, FreeFunctionsWithAResult)
  {
    int integer = 0;
    float real = 0;
    Vec3 vector;
    // These Variables refer to the locals, so a call's result shows up in integer, real and vector
    // directly.
    Variable intResult(integer), floatResult(real), vecResult(vector);

    Call(BindFunction<&Zero>(), &intResult, nullptr, 0);
    EXPECT_EQ(integer, 10);

    Variable text("four");
    Call(BindFunction<&Length>(), &intResult, &text, 1);
    EXPECT_EQ(integer, 4);

    int a = 2;
    float b = 0.5f;
    Variable two[] = {Variable(a), Variable(b)};
    Call(BindFunction<&Sum2>(), &floatResult, two, 2);
    EXPECT_EQ(real, 2.5f);

    Vec3 x(1, 2, 3), y(1, 1, 1);
    float s = 2;
    Variable three[] = {Variable(x), Variable(y), Variable(s)};
    // (1, 2, 3) + (1, 1, 1) is (2, 3, 4), and times 2 gives (4, 6, 8).
    Call(BindFunction<&Sum3>(), &vecResult, three, 3);
    EXPECT_EQ(vector, Vec3(4, 6, 8));

    std::string joined;
    std::string left = "left ", right = "right";
    Variable strings[] = {Variable(left), Variable(right)};
    Variable stringResult(joined);
    Call(BindFunction<&Joined>(), &stringResult, strings, 2);
    EXPECT_EQ(joined, "left right");

    // No result Variable: the result is dropped.
    Call(BindFunction<&Zero>(), nullptr, nullptr, 0);
  }

  TEST(FunctionTest, ABoolResultWritesOneByteAndAPointerResultRepoints)
  {
    // The filler makes a write wider than one byte visible: after the call only bytes[0] may
    // differ.
    unsigned char bytes[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    Variable boolResult(GET_TYPE(bool), bytes);
    int value = 5;
    Variable arg(value);
    Call(BindFunction<&IsPositive>(), &boolResult, &arg, 1);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1], 0xAA);
    EXPECT_EQ(bytes[2], 0xAA);
    EXPECT_EQ(bytes[3], 0xAA);

    // Starts with no storage behind it. For a pointer result the call replaces the Variable's data
    // address with the returned pointer; writing through the old address would hit null.
    Variable spaceResult(GET_TYPE(Space *), nullptr);
    Variable name("Arena");
    Call(BindFunction<&FindSpace>(), &spaceResult, &name, 1);
    EXPECT_EQ(spaceResult.GetData(), &g_space);

    // Text works the same way: the data address becomes the address of the characters, not of a
    // pointer to them.
    Variable textResult(GET_TYPE(const char *), nullptr);
    Call(BindFunction<&Greeting>(), &textResult, nullptr, 0);
    EXPECT_STREQ(static_cast<const char *>(textResult.GetData()), "hello");
  }

  TEST(FunctionTest, FreeFunctionsWithoutAResult)
  {
    g_log.clear();
    int one = 1, two = 2, three = 3, four = 4, out = 0;
    Handle handle(3, 1);
    Vec2 e(5, 0);
    const char *tail = "!";
    Call(BindFunction<&V0>(), nullptr, nullptr, 0);
    Variable a1[] = {Variable(one)};
    Call(BindFunction<&V1>(), nullptr, a1, 1);
    Variable a2[] = {Variable(two), Variable(handle)};
    Call(BindFunction<&V2>(), nullptr, a2, 2);
    Variable a3[] = {Variable(one), Variable(two), Variable(tail)};
    Call(BindFunction<&V3>(), nullptr, a3, 3);
    Variable a4[] = {Variable(one), Variable(two), Variable(three), Variable(out)};
    Call(BindFunction<&V4>(), nullptr, a4, 4);
    Variable a5[] = {Variable(one), Variable(two), Variable(three), Variable(four), Variable(e)};
    Call(BindFunction<&V5>(), nullptr, a5, 5);
    // Handle(3, 1) logs as 65539, which is 1 * 65536 + 3. V3 logs 1 + 2 followed by the tail, V5
    // logs 1 + 2 + 3 + 4 + 5, and V4 adds nothing because it writes to out.
    EXPECT_EQ(g_log, "v0;v1:1;v2:2,65539;v3:3!;v5:15;");
    EXPECT_EQ(out, 6) << "a reference argument writes through to the caller's value";
  }

  TEST(FunctionTest, MemberFunctionsRunOnTheContext)
  {
    Counter counter;
    counter.m_value = 3;
    int result = 0;
    Variable resultVar(result);

    Function get = BindFunction<&Counter::Get>();
    get.Context() = Variable(GET_TYPE(void *), &counter);
    get.Call(&resultVar, nullptr, 0);
    EXPECT_EQ(result, 3);

    int amount = 4;
    Variable arg(amount);
    Function addAndGet = BindFunction<&Counter::AddAndGet>();
    addAndGet.Context() = Variable(GET_TYPE(void *), &counter);
    addAndGet.Call(&resultVar, &arg, 1);
    // AddAndGet returns the new total, 3 + 4.
    EXPECT_EQ(result, 7);

    Function reset = BindFunction<&Counter::Reset>();
    reset.Context() = Variable(GET_TYPE(void *), &counter);
    reset.Call();
    EXPECT_EQ(counter.m_value, 0);

    Function add = BindFunction<&Counter::Add>();
    add.Context() = Variable(GET_TYPE(void *), &counter);
    add.Invoke(2);
    Function addTwo = BindFunction<&Counter::AddTwo>();
    addTwo.Context() = Variable(GET_TYPE(void *), &counter);
    addTwo.Invoke(1, 2.0f);
    Function addThree = BindFunction<&Counter::AddThree>();
    addThree.Context() = Variable(GET_TYPE(void *), &counter);
    addThree.Invoke(1, 1, 1);
    // Counting from the reset: 2, then 1 + 2, then 1 + 1 + 1, makes 8.
    EXPECT_EQ(counter.m_value, 8);
  }

  TEST(FunctionTest, TypedInvocationReportsAndSkipsMismatchedCalls)
  {
    // One counter serves all the cases. It must still be 0 after each, so a call that slips
    // through also fails the cases after it.
    Counter counter;
    struct Case
    {
      const char *what;
      std::function<void(Function &)> call;
      Function function;
      const char *message;
    };
    // Invoke knows its argument types at compile time and compares both count and types with the
    // binding. Pair gets a correct first argument and Triple a correct first and third, so
    // checking only the first would miss them.
    Case cases[] = {
      {"too many", [](Function &f) { f.Invoke(1, 2); }, BindFunction<&Counter::Add>(), "Wrong Overload!"},
      {"too few", [](Function &f) { f.Invoke(1); }, BindFunction<&Counter::AddThree>(), "Wrong Overload!"},
      {"first type", [](Function &f) { f.Invoke(1.0f); }, BindFunction<&Counter::Add>(), "Argument type error!"},
      {"second type", [](Function &f) { f.Invoke(1.0f, 2.0f); }, BindFunction<&Counter::Pair>(),
       "Argument type error!"},
      {"second of three", [](Function &f) { f.Invoke(1, 2, 3); }, BindFunction<&Counter::Triple>(),
       "Argument type error!"},
    };
    for (Case &c : cases)
    {
      // A real object is set so that the mismatch is the only reason left for the call not to
      // happen.
      c.function.Context() = Variable(GET_TYPE(void *), &counter);
      std::string err = Captured([&] { c.call(c.function); });
      EXPECT_NE(err.find("modules/functionbinding/Function("), std::string::npos) << c.what << ": " << err;
      // Source name and message are searched separately, which leaves the text between them free
      // to change.
      EXPECT_NE(err.find(std::string(") : ") + c.message), std::string::npos) << c.what << ": " << err;
      EXPECT_EQ(counter.m_value, 0) << c.what << ": the call must not be made";
    }

    // Right types: no report, the call is made.
    Function pair = BindFunction<&Counter::Pair>();
    pair.Context() = Variable(GET_TYPE(void *), &counter);
    // The comparison is with an empty string, so any output on stderr fails it.
    EXPECT_EQ(Captured([&] { pair.Invoke(1.0f, 2); }), "");
    EXPECT_EQ(counter.m_value, 1);
  }

  TEST(FunctionTest, WrapperRefusesAWrongCountAndAMissingObject)
  {
    g_log.clear();
    int one = 1;
    Variable arg(one);
    // Call takes untyped Variables, so the count is checked by the wrapper itself. Its message has
    // a small "o", unlike the one from Invoke, and the search is case sensitive, so the two checks
    // can't be confused.
    std::string err = Captured([&] { BindFunction<&V3>().Call(nullptr, &arg, 1); });
    EXPECT_NE(err.find("modules/functionbinding/Function("), std::string::npos) << err;
    EXPECT_NE(err.find("Wrong overload!"), std::string::npos) << err;
    EXPECT_EQ(g_log, "") << "arguments that were not passed must not be read";

    err = Captured([&] { BindFunction<&V1>().Call(); });
    EXPECT_NE(err.find("Wrong overload!"), std::string::npos) << err;
    EXPECT_EQ(g_log, "");

    // The count of zero is right here, but no context was set. The wrapper has to report this
    // before Reset writes to m_value through a null object.
    err = Captured([&] { BindFunction<&Counter::Reset>().Call(); });
    EXPECT_NE(err.find("modules/functionbinding/Function("), std::string::npos) << err;
  }
}
