#include "EditorFixture.h"

#include "components/graphics/ParticleSystem.h"

#include <cmath>
#include <cstring>

using namespace Framework;
using namespace Framework::Testing;

namespace
{
  constexpr int VK_RETURN = 0x0D, VK_ESCAPE = 0x1B, VK_CONTROL = 0x11;

  // Typing into a bar's field, as a designer does it: a click into the field
  // (with Ctrl held on a value that is dragged otherwise) at a fraction of
  // its width, and the text.
  class TypedValuesTest : public EditorTest
  {
  protected:
    void ClickAt(AntTweak::TBar *bar, const std::string &name, float across, bool ctrl)
    {
      Frames(1);
      Platform::Tweak::ItemInfo item = Item(bar, name);
      ASSERT_GT(item.m_right, item.m_left) << name << " is not on screen";
      int x = static_cast<int>(item.m_left + (item.m_right - item.m_left) * across);
      int y = static_cast<int>((item.m_top + item.m_bottom) / 2);
      if (ctrl)
        Platform::PushKeyEvent(VK_CONTROL, true);
      Platform::PushMouseMotionEvent(x, y);
      Platform::PushMouseButtonEvent(0, true, x, y);
      Frames(1);
      Platform::PushMouseButtonEvent(0, false, x, y);
      if (ctrl)
        Platform::PushKeyEvent(VK_CONTROL, false);
      Frames(2);
    }

    // An empty spot of the window, away from every bar.
    void ClickAway()
    {
      Platform::PushMouseMotionEvent(1500, 850);
      Platform::PushMouseButtonEvent(0, true, 1500, 850);
      Frames(1);
      Platform::PushMouseButtonEvent(0, false, 1500, 850);
      Frames(2);
    }
  };

  bool Near(const Vec3 &a, const Vec3 &b) { return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z) < 1e-3f; }
}

// The direction's setter normalises what it is given. Typed, "3" into the X
// of an end bound of (0, 1, 0) is the bound (3, 1, 0), normalised once; the
// bound does not move while the designer types.
TEST_F(TypedValuesTest, ATypedDirectionComponentIsSetOnceWhenEntered)
{
  GameSpace *space = MakeSpace("Arena", 1);
  Handle self = space->GetObjectPool().GetAs<GameObject>(0)->m_self;
  space->GetObject(self)->AddComponent(space->CreateComponent(EComponent::ParticleSystem));
  space->GetObject(self)->Initialize();
  auto system = [&] { return space->GetObject(self)->GetComponent<ParticleSystem>(EComponent::ParticleSystem); };
  SelectObject(space->GetObject(self));
  Frames(1);
  AntTweak::TBar *bar = m_tweak->GetBar(space->GetObject(self)->m_tweakHandle);
  ASSERT_NE(bar, nullptr);
  bar->SetSize(400, 1040);
  ASSERT_TRUE(Near(system()->direction.m_endMin, Vec3(0, 1, 0)));

  // X is the first of the three fields.
  ClickAt(bar, "ParticleSystem-direction-m_endMin", 0.1f, true);
  Type("3");
  Frames(3);
  EXPECT_TRUE(Near(system()->direction.m_endMin, Vec3(0, 1, 0))) << "applied while typing";
  Key(VK_RETURN);
  Frames(3);
  const Vec3 &now = system()->direction.m_endMin;
  EXPECT_TRUE(Near(now, Vec3(0.9487f, 0.3162f, 0.0f))) << now.x << ", " << now.y << ", " << now.z;
  EXPECT_TRUE(Near(system()->direction.m_endMax, Vec3(0, 1, 0))) << "another bound";
}

// Every typed field kind: the value stays as it was while the designer
// types, takes the typed value once the field is left with Enter or a click
// elsewhere, and stays as it was when it is left with Escape.
TEST_F(TypedValuesTest, TypedValuesApplyWhenTheFieldIsLeft)
{
  // More digits than the field shows: Escape must not put back the shown text.
  float number = 1.0f / 3.0f;
  int count = 4;
  std::string text = "alpha";
  float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  AntTweak::TBar *bar = m_tweak->NewBar("Typed");
  bar->SetPosition(900, 16);
  bar->SetSize(300, 300);
  bar->AddVarRW("number", Platform::Tweak::TYPE_FLOAT, &number);
  bar->AddVarRW("count", Platform::Tweak::TYPE_INT32, &count);
  bar->AddVarRW("text", Platform::Tweak::TYPE_STDSTRING, &text);
  bar->AddVarRW("color", Platform::Tweak::TYPE_COLOR4F, color);
  Frames(2);

  enum Leave
  {
    Enter,
    Away,
    Escape,
  };
  struct Case
  {
    const char *name;
    float across;  // where in the field to click
    bool ctrl;     // a dragged value is typed into with Ctrl held
    const char *typed;
    Leave leave;
  };
  const Case cases[] = {
      {"number", 0.5f, true, "7", Escape},    {"number", 0.5f, true, "2.25", Enter},
      {"number", 0.5f, true, "0.5", Away},    {"count", 0.1f, false, "42", Enter},
      {"count", 0.1f, false, "9", Escape},    {"count", 0.1f, false, "-3", Away},
      {"text", 0.5f, false, "beta", Enter},   {"text", 0.5f, false, "gamma", Escape},
      {"text", 0.5f, false, "delta", Away},   {"color", 0.05f, true, "51", Enter},
      {"color", 0.05f, true, "0", Escape},    {"color", 0.05f, true, "102", Away},
  };
  for (const Case &c : cases)
  {
    const std::string what = std::string(c.name) + " typed " + c.typed;
    const float numberBefore = number, redBefore = color[0];
    const int countBefore = count;
    const std::string textBefore = text;
    ClickAt(bar, c.name, c.across, c.ctrl);
    if (std::strcmp(c.name, "text") == 0)
      CtrlKey('A');
    Type(c.typed);
    Frames(3);
    EXPECT_EQ(number, numberBefore) << what << ": applied while typing";
    EXPECT_EQ(count, countBefore) << what << ": applied while typing";
    EXPECT_EQ(text, textBefore) << what << ": applied while typing";
    EXPECT_EQ(color[0], redBefore) << what << ": applied while typing";
    if (c.leave == Away)
      ClickAway();
    else
      Key(c.leave == Enter ? VK_RETURN : VK_ESCAPE);
    Frames(2);
    const bool taken = c.leave != Escape;
    const std::string name = c.name;
    if (name == "number")
      EXPECT_EQ(number, taken ? std::stof(c.typed) : numberBefore) << what;
    else if (name == "count")
      EXPECT_EQ(count, taken ? std::stoi(c.typed) : countBefore) << what;
    else if (name == "text")
      EXPECT_EQ(text, taken ? c.typed : textBefore) << what;
    else
      EXPECT_NEAR(color[0], taken ? std::stoi(c.typed) / 255.0f : redBefore, 1e-6f) << what;
    EXPECT_EQ(color[1], 1.0f) << what << ": another part of the colour";
  }
}
