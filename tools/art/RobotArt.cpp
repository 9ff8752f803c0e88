// The robot the players fight as: one atlas of 128 x 128 frames with the
// idle, run and jump sequences, each plain and shooting in five directions,
// and a light atlas of the same sequences and frame counts that carries the
// shield glow. Drawn facing right in light greys, so a player's tint colours
// it and the sprite's flip turns it round.

#include "ArtSet.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

namespace
{
  using Art::Canvas;
  using Art::Color;

  constexpr int kFrame = 128;
  constexpr float kPi = 3.14159265f;

  // The robot is drawn at full size with its soles on y 122 of a frame, then
  // shrunk about the soles' middle so that they stand on the bottom of the
  // player's 40 x 64 collision box, which is centred on the frame: y 96. (The
  // sprite is drawn 10 above its body, as far as a standing body rests in a
  // platform, so the soles meet the platform's face.) The shield glow is
  // shrunk the same way, so it stays round the body.
  constexpr float kSoleX = 64.0f, kSoleY = 122.0f;
  constexpr float kFeetY = 96.0f;
  constexpr float kShrink = 0.75f;

  constexpr Color kOutline{46, 52, 66, 255};
  constexpr Color kBody{226, 230, 236, 255};
  constexpr Color kShade{168, 176, 190, 255};
  constexpr Color kJoint{120, 128, 146, 255};
  constexpr Color kVisor{90, 230, 255, 255};
  constexpr Color kGun{70, 76, 92, 255};
  constexpr Color kFlameOuter{255, 140, 40, 220};
  constexpr Color kFlameInner{255, 236, 150, 255};

  enum class State
  {
    Idle,
    Run,
    Jump
  };

  struct Pose
  {
    float bob = 0.0f;        // body raised (negative) or lowered, pixels
    float stride = 0.0f;     // -1..1: front foot forward or back
    float lift = 0.0f;       // 0..1: how far the moving foot is raised
    float crouch = 0.0f;     // 0..1: knees bent before a jump
    float tuck = 0.0f;       // 0..1: legs drawn up in the air
    bool flame = false;      // jets under the feet
    float flicker = 0.0f;    // 0..1 flame length
    bool aiming = false;
    float aimDegrees = 0.0f; // 90 up, 0 right, -90 down
    float armSwing = 0.0f;   // -1..1 when not aiming
  };

  // Thigh and shin from the hip to the foot, the knee pushed forward.
  void Leg(Canvas &c, float hx, float hy, float fx, float fy, Color colour)
  {
    const float mx = (hx + fx) * 0.5f, my = (hy + fy) * 0.5f;
    const float dx = fx - hx, dy = fy - hy;
    const float length = std::sqrt(dx * dx + dy * dy);
    const float bend = std::fmax(0.0f, 30.0f - length) * 0.6f;
    const float kx = mx + bend, ky = my;
    c.Line(hx, hy, kx, ky, 11.0f, kOutline);
    c.Line(kx, ky, fx, fy, 11.0f, kOutline);
    c.Line(hx, hy, kx, ky, 7.0f, colour);
    c.Line(kx, ky, fx, fy, 7.0f, colour);
    c.Circle(kx, ky, 4.0f, kJoint);
    c.RoundRect(fx - 7.0f, fy - 4.0f, 17.0f, 8.0f, 3.0f, kOutline);
    c.RoundRect(fx - 5.5f, fy - 2.5f, 14.0f, 5.0f, 2.0f, colour);
  }

  void Flame(Canvas &c, float x, float y, float length)
  {
    c.Polygon({{x - 5.0f, y}, {x + 5.0f, y}, {x, y + length}}, kFlameOuter);
    c.Polygon({{x - 2.5f, y}, {x + 2.5f, y}, {x, y + length * 0.6f}}, kFlameInner);
  }

  void Arm(Canvas &c, float sx, float sy, const Pose &pose, bool front)
  {
    float angle;  // radians, screen y down
    if (pose.aiming)
      angle = -pose.aimDegrees * kPi / 180.0f;
    else
      angle = kPi * 0.5f - pose.armSwing * 0.5f * (front ? 1.0f : -1.0f);
    const float ux = std::cos(angle), uy = std::sin(angle);
    const float reach = pose.aiming ? 26.0f : 22.0f;
    const float ex = sx + ux * reach, ey = sy + uy * reach;
    const Color colour = front ? kBody : kShade;
    c.Line(sx, sy, ex, ey, 11.0f, kOutline);
    c.Line(sx, sy, ex, ey, 7.0f, colour);
    if (pose.aiming && front)
    {
      // The gun: a barrel along the aim with a muzzle ring.
      const float gx = ex + ux * 16.0f, gy = ey + uy * 16.0f;
      c.Line(ex, ey, gx, gy, 10.0f, kOutline);
      c.Line(ex, ey, gx, gy, 6.0f, kGun);
      c.Circle(gx, gy, 3.5f, kVisor);
    }
    c.Circle(ex, ey, 5.0f, kOutline);
    c.Circle(ex, ey, 3.5f, kJoint);
    c.Circle(sx, sy, 5.0f, kJoint);
  }

  void Robot(Canvas &c, int ox, int oy, const Pose &pose)
  {
    const float x0 = static_cast<float>(ox), y0 = static_cast<float>(oy);
    const float cx = x0 + 62.0f;
    const float ground = y0 + 122.0f;
    const float drop = pose.crouch * 12.0f - pose.tuck * 6.0f;
    const float top = y0 + 22.0f + pose.bob + drop;

    // Legs: the back one first, darker.
    const float hipY = top + 64.0f;
    const float legRoom = ground - hipY - 4.0f;
    const float footY = hipY + legRoom * (1.0f - pose.tuck * 0.45f);
    const float step = pose.stride * 16.0f;
    const float raise = pose.lift * 10.0f;
    Leg(c, cx - 4.0f, hipY, cx - 6.0f - step, footY - (pose.stride < 0.0f ? raise : 0.0f) - pose.tuck * 6.0f, kShade);
    Arm(c, cx - 6.0f, top + 36.0f, pose, false);
    Leg(c, cx + 4.0f, hipY, cx + 4.0f + step, footY - (pose.stride > 0.0f ? raise : 0.0f), kBody);
    if (pose.flame)
    {
      Flame(c, cx - 6.0f - step, footY + 5.0f - pose.tuck * 6.0f, 10.0f + 10.0f * pose.flicker);
      Flame(c, cx + 6.0f + step, footY + 5.0f, 12.0f + 10.0f * (1.0f - pose.flicker));
    }

    // Torso with a chest plate and a shoulder light.
    c.RoundRect(cx - 22.0f, top + 26.0f, 44.0f, 42.0f, 10.0f, kOutline);
    c.RoundRect(cx - 19.0f, top + 29.0f, 38.0f, 36.0f, 8.0f, kBody);
    c.RoundRect(cx - 12.0f, top + 38.0f, 22.0f, 16.0f, 4.0f, kShade);
    c.Circle(cx - 1.0f, top + 46.0f, 4.0f, kVisor);

    // Head: a rounded box with a visor looking forward, and an antenna.
    c.Line(cx - 6.0f, top + 2.0f, cx - 10.0f, top - 12.0f, 3.0f, kOutline);
    c.Circle(cx - 10.0f, top - 13.0f, 4.0f, kVisor);
    c.RoundRect(cx - 18.0f, top, 38.0f, 28.0f, 9.0f, kOutline);
    c.RoundRect(cx - 15.0f, top + 3.0f, 32.0f, 22.0f, 7.0f, kBody);
    c.RoundRect(cx + 0.0f, top + 8.0f, 18.0f, 10.0f, 4.0f, kOutline);
    c.RoundRect(cx + 1.5f, top + 9.5f, 15.0f, 7.0f, 3.0f, kVisor);

    Arm(c, cx + 4.0f, top + 36.0f, pose, true);
  }

  // The shield glow: a soft white oval around the body that breathes.
  void Glow(Canvas &c, int ox, int oy, const Pose &pose, float breath)
  {
    const float cx = static_cast<float>(ox) + 62.0f;
    const float cy = static_cast<float>(oy) + 66.0f + pose.bob + pose.crouch * 6.0f;
    const float r = 54.0f + breath * 6.0f;
    c.RadialGlow(cx, cy, r, {255, 255, 255, 210});
    c.Ring(cx, cy, r - 6.0f, 3.0f, {255, 255, 255, 90});
  }

  // Draws one frame at full size and writes it, shrunk, into the sheet at
  // (ox, oy): each pixel averages 4 x 4 samples of the full-size drawing.
  template <typename DrawFull>
  void ShrunkFrame(Canvas &sheet, int ox, int oy, DrawFull draw)
  {
    Canvas full(kFrame, kFrame);
    draw(full);
    constexpr int kSamples = 4;
    for (int y = 0; y < kFrame; ++y)
      for (int x = 0; x < kFrame; ++x)
      {
        float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
        for (int j = 0; j < kSamples; ++j)
          for (int i = 0; i < kSamples; ++i)
          {
            const float dx = static_cast<float>(x) + (static_cast<float>(i) + 0.5f) / kSamples;
            const float dy = static_cast<float>(y) + (static_cast<float>(j) + 0.5f) / kSamples;
            const int sx = static_cast<int>(std::floor(kSoleX + (dx - kSoleX) / kShrink));
            const int sy = static_cast<int>(std::floor(kSoleY + (dy - kFeetY) / kShrink));
            if (sx < 0 || sy < 0 || sx >= kFrame || sy >= kFrame)
              continue;
            const Color c = full.At(sx, sy);
            const float alpha = c.a / 255.0f;
            r += c.r * alpha;
            g += c.g * alpha;
            b += c.b * alpha;
            a += alpha;
          }
        if (a <= 0.0f)
          continue;
        const auto channel = [a](float v) { return static_cast<std::uint8_t>(std::lround(std::fmin(v / a, 255.0f))); };
        sheet.Blend(ox + x, oy + y, {channel(r), channel(g), channel(b), 255}, a / (kSamples * kSamples));
      }
  }

  struct Sequence
  {
    std::string name;
    State state;
    int frames;
    bool aiming;
    float aim;
  };

  std::vector<Sequence> RobotSequences()
  {
    const char *states[] = {"idle", "run", "jump"};
    const State kinds[] = {State::Idle, State::Run, State::Jump};
    const int counts[] = {8, 12, 12};
    const char *directions[] = {"up", "upright", "right", "downright", "down"};
    const float angles[] = {90.0f, 45.0f, 0.0f, -45.0f, -90.0f};
    std::vector<Sequence> list;
    for (int s = 0; s < 3; ++s)
    {
      list.push_back({states[s], kinds[s], counts[s], false, 0.0f});
      for (int d = 0; d < 5; ++d)
        list.push_back({std::string(states[s]) + "_shoot_" + directions[d], kinds[s], counts[s], true, angles[d]});
    }
    return list;
  }

  Pose PoseOf(const Sequence &sequence, int frame)
  {
    Pose pose;
    pose.aiming = sequence.aiming;
    pose.aimDegrees = sequence.aim;
    const float t = static_cast<float>(frame) / static_cast<float>(sequence.frames);
    switch (sequence.state)
    {
    case State::Idle:
      pose.bob = std::sin(t * 2.0f * kPi) * 2.0f;
      pose.armSwing = std::sin(t * 2.0f * kPi) * 0.15f;
      break;
    case State::Run:
      pose.stride = std::sin(t * 2.0f * kPi);
      pose.lift = std::fabs(std::cos(t * 2.0f * kPi));
      pose.bob = -std::fabs(std::sin(t * 2.0f * kPi)) * 4.0f;
      pose.armSwing = -pose.stride;
      break;
    case State::Jump:
      // Frames 0-3 crouch and push off; from 4 on the robot is airborne on
      // its jets (the sprite loops frames 4 to 11 while in the air).
      if (frame < 4)
      {
        const float crouch[] = {0.5f, 1.0f, 0.6f, 0.1f};
        pose.crouch = crouch[frame];
        pose.flame = frame == 3;
        pose.flicker = 0.3f;
      }
      else
      {
        const float a = static_cast<float>(frame - 4) / 8.0f;
        pose.tuck = 0.7f + 0.3f * std::sin(a * 2.0f * kPi);
        pose.bob = -4.0f;
        pose.flame = true;
        pose.flicker = 0.5f + 0.5f * std::sin(a * 4.0f * kPi);
        pose.armSwing = 0.6f;
      }
      break;
    }
    return pose;
  }

  template <typename DrawFrame>
  void Sheet(Art::ArtOutput &out, const std::string &atlas, const std::string &sheetName, const std::string &entity,
             DrawFrame draw)
  {
    const std::vector<Sequence> sequences = RobotSequences();
    int total = 0;
    for (const Sequence &s : sequences)
      total += s.frames;
    const int columns = 16;
    const int rows = (total + columns - 1) / columns;
    Canvas sheet(columns * kFrame, rows * kFrame);
    std::vector<std::tuple<std::string, std::string, int>> list;
    int index = 0;
    for (const Sequence &s : sequences)
    {
      list.emplace_back(entity, s.name, s.frames);
      for (int f = 0; f < s.frames; ++f, ++index)
        draw(sheet, (index % columns) * kFrame, (index / columns) * kFrame, s, f);
    }
    out.Atlas(atlas, sheetName, sheet, kFrame, kFrame, list);
  }
}

ART_SET(RobotArt)
{
  Sheet(out, "robot.atlas", "robot.png", "robot",
        [](Canvas &c, int x, int y, const Sequence &s, int f) {
          ShrunkFrame(c, x, y, [&](Canvas &full) { Robot(full, 0, 0, PoseOf(s, f)); });
        });
  Sheet(out, "robotlight.atlas", "robotlight.png", "robot", [](Canvas &c, int x, int y, const Sequence &s, int f) {
    const float breath = std::sin(static_cast<float>(f) / static_cast<float>(s.frames) * 2.0f * kPi);
    ShrunkFrame(c, x, y, [&](Canvas &full) { Glow(full, 0, 0, PoseOf(s, f), breath); });
  });
}
