// The lobby's pictures: the big screen that drops in, the "press A" sign on
// each player's place and the two lines of the tutorial.

#include "ArtSet.h"

#include <string>

namespace
{
  constexpr Art::Color kShadow{0, 0, 0, 170};
  constexpr Art::Color kGold{250, 200, 40, 255};
  constexpr Art::Color kWhite{255, 255, 255, 255};
  constexpr Art::Color kNeon{60, 230, 255, 255};

  float TextWidth(const std::string &text, float height) { return static_cast<float>(text.size()) * height * 6.0f / 7.0f; }

  Art::Canvas Line(const std::string &text, float height, Art::Color colour)
  {
    const float pad = height * 0.4f;
    Art::Canvas canvas(static_cast<int>(TextWidth(text, height) + 2 * pad), static_cast<int>(height + 2 * pad));
    canvas.Text(pad + 3.0f, pad + 3.0f, height, text, kShadow);
    canvas.Text(pad, pad, height, text, colour);
    return canvas;
  }
}

ART_SET(LobbyArt)
{
  Art::Canvas screen(900, 420);
  screen.RoundRect(0, 0, 900, 420, 36, {30, 34, 48, 255});
  screen.RoundRect(14, 14, 872, 392, 28, {12, 16, 30, 255});
  screen.RectOutline(14, 14, 872, 392, 3, kNeon);
  screen.VerticalGradient(30, 30, 840, 360, {20, 40, 80, 255}, {8, 10, 24, 255});
  const std::string title = "QUORVIK";
  screen.Text(450 - TextWidth(title, 90) * 0.5f, 70, 90, title, kGold);
  const std::string join = "PRESS A TO JOIN";
  screen.Text(450 - TextWidth(join, 34) * 0.5f, 210, 34, join, kWhite);
  const std::string start = "START OR ENTER PLAYS";
  screen.Text(450 - TextWidth(start, 34) * 0.5f, 280, 34, start, kNeon);
  out.Texture("lobby_screen.png", screen);

  out.Texture("join_text.png", Line("PRESS A", 40, kGold));
  // The controls, under the screen and between the players' places: the pad
  // first, then the keyboard (which plays player 1 when no pad is plugged in).
  out.Texture("tutorial_move.png", Line("PAD: LEFT STICK MOVES  A JUMPS  RIGHT STICK AIMS  RT FIRES", 18, kWhite));
  out.Texture("tutorial_shoot.png", Line("KEYS: A D MOVE  Q JUMPS  ARROWS AIM  SPACE FIRES", 18, kNeon));
}
