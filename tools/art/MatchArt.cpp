// The match's pictures: the arena's background and platforms, the texts that
// fly across the screen between rounds, the number sheets, the results TV and
// its game-over face, the coin totals, the juggernaut's glow and the pickups'
// tokens.

#include "ArtSet.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace
{
  constexpr Art::Color kClear{0, 0, 0, 0};
  constexpr Art::Color kWhite{255, 255, 255, 255};
  constexpr Art::Color kGold{250, 200, 40, 255};
  constexpr Art::Color kDarkGold{150, 100, 10, 255};
  constexpr Art::Color kShadow{0, 0, 0, 170};
  constexpr Art::Color kSteel{92, 104, 124, 255};
  constexpr Art::Color kSteelLight{150, 165, 190, 255};
  constexpr Art::Color kSteelDark{40, 46, 60, 255};
  constexpr Art::Color kNeon{60, 230, 255, 255};
  constexpr Art::Color kRed{235, 60, 50, 255};
  constexpr Art::Color kPlayerColours[4] = {
      {128, 255, 128, 255}, {235, 60, 40, 255}, {190, 80, 190, 255}, {100, 200, 200, 255}};

  // The results TV's face is 1200x760, drawn at that size around the TV,
  // which lands 10 below the world's middle. The results write their figures
  // at world positions over it, but nearer the camera than the TV hangs, so
  // they come out about 4% further from its middle than the world units say:
  // where the top left of a figure written at a world point falls on the face,
  // as measured on a drawn frame.
  constexpr float kResultsWidth = 1200.0f, kResultsHeight = 760.0f;
  float FaceY(float worldY) { return 381.0f - 1.04f * worldY; }
  float FaceX(float worldX) { return 607.0f + 1.04f * worldX; }

  // The block letters advance six grid cells of seven per character.
  float TextWidth(const std::string &text, float height) { return static_cast<float>(text.size()) * height * 6.0f / 7.0f; }

  // One line of capitals with a drop shadow, centred on a canvas just wide enough.
  Art::Canvas Banner(const std::string &text, float height, Art::Color colour)
  {
    const float pad = height * 0.4f;
    Art::Canvas canvas(static_cast<int>(TextWidth(text, height) + 2 * pad), static_cast<int>(height + 2 * pad));
    const float shadow = std::max(2.0f, height / 14.0f);
    canvas.Text(pad + shadow, pad + shadow, height, text, kShadow);
    canvas.Text(pad, pad, height, text, colour);
    return canvas;
  }

  // A steel platform: a dark body, a light rim on the walkable face and rivets.
  Art::Canvas Platform(int width, int height)
  {
    Art::Canvas canvas(width, height);
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    canvas.RoundRect(0.0f, 0.0f, w, h, std::min(w, h) * 0.25f, kSteelDark);
    canvas.RoundRect(3.0f, 3.0f, w - 6.0f, h - 6.0f, std::min(w, h) * 0.2f, kSteel);
    const bool wide = width >= height;
    if (wide)
    {
      canvas.Rect(6.0f, 3.0f, w - 12.0f, 4.0f, kSteelLight);
      canvas.Rect(6.0f, h - 7.0f, w - 12.0f, 4.0f, kSteelLight);
      for (float x = 24.0f; x < w - 12.0f; x += 48.0f)
        canvas.Circle(x, h * 0.5f, std::min(4.0f, h * 0.15f), kSteelDark);
    }
    else
    {
      canvas.Rect(3.0f, 6.0f, 4.0f, h - 12.0f, kSteelLight);
      canvas.Rect(w - 7.0f, 6.0f, 4.0f, h - 12.0f, kSteelLight);
      for (float y = 24.0f; y < h - 12.0f; y += 48.0f)
        canvas.Circle(w * 0.5f, y, std::min(4.0f, w * 0.15f), kSteelDark);
    }
    canvas.RectOutline(0.5f, 0.5f, w - 1.0f, h - 1.0f, 1.5f, kNeon);
    return canvas;
  }

  // A coin, face on, as the spinning coin pickup shows it: gold disc, darker
  // rim, a stamped ring with an upright bar, and a glint.
  void Coin(Art::Canvas &canvas, float cx, float cy, float r)
  {
    canvas.Circle(cx, cy, r, kDarkGold);
    canvas.Circle(cx, cy, r * 0.9f, kGold);
    canvas.Ring(cx, cy, r * 0.58f, r * 0.1f, kDarkGold);
    canvas.Rect(cx - r * 0.1f, cy - r * 0.32f, r * 0.2f, r * 0.64f, kDarkGold);
    canvas.Circle(cx - r * 0.45f, cy - r * 0.5f, r * 0.13f, {255, 246, 190, 255});
  }

  // The results TV's frame: a steel body hanging on two struts from the top
  // edge.
  Art::Canvas ResultsFrame()
  {
    constexpr float bodyTop = 20.0f;
    Art::Canvas tv(static_cast<int>(kResultsWidth), static_cast<int>(kResultsHeight));
    tv.Rect(300.0f, 0.0f, 16.0f, bodyTop + 10.0f, kSteelDark);
    tv.Rect(884.0f, 0.0f, 16.0f, bodyTop + 10.0f, kSteelDark);
    tv.RoundRect(0.0f, bodyTop, kResultsWidth, kResultsHeight - bodyTop, 40.0f, kSteelDark);
    tv.RoundRect(14.0f, bodyTop + 14.0f, kResultsWidth - 28.0f, kResultsHeight - bodyTop - 28.0f, 32.0f, kSteel);
    return tv;
  }

  // The results TV's faces, after a round and after the match. RoundResults
  // writes up to four column titles across the top (world y 310, 21 units
  // high), the players' figures in four rows (tops at world y 232, 106, -32,
  // -172, 50 units high) in the columns of the mode, and slides the
  // winners' chips in left of the TV: the face gives the titles a band, each
  // player a row in their colour with their label left of the figures, and
  // keeps the bottom for the lettering.
  Art::Canvas ResultsScreen(const std::string &text, bool final)
  {
    Art::Canvas screen = ResultsFrame();
    const float left = 44.0f, right = kResultsWidth - 44.0f, top = 44.0f, bottom = kResultsHeight - 30.0f;
    const Art::Color accent = final ? kRed : kNeon, lettering = final ? kRed : kGold;
    if (final)
      screen.VerticalGradient(left, top, right - left, bottom - top, {26, 8, 16, 255}, {6, 4, 14, 255});
    else
      screen.VerticalGradient(left, top, right - left, bottom - top, {10, 24, 44, 255}, {4, 10, 22, 255});
    screen.RectOutline(left, top, right - left, bottom - top, 3.0f, accent);

    // The titles' band: their letters stand from 7 above to 11 below the
    // height they are written at.
    const float bandBottom = FaceY(310.0f) + 18.0f;
    screen.Rect(left + 3.0f, top + 3.0f, right - left - 6.0f, bandBottom - top - 3.0f,
                final ? Art::Color{60, 14, 24, 255} : Art::Color{16, 44, 70, 255});
    screen.Rect(left + 3.0f, bandBottom, right - left - 6.0f, 3.0f, kGold);

    // The players' rows, each a tinted strip with the player's label: the
    // figures' digits stand 40 high from the height they are written at.
    const float rowTops[4] = {232.0f, 106.0f, -32.0f, -172.0f};
    const float labelHeight = 44.0f, rowHeight = 72.0f;
    for (int p = 0; p < 4; ++p)
    {
      const float rowTop = FaceY(rowTops[p]) - 16.0f;
      const Art::Color tint{kPlayerColours[p].r, kPlayerColours[p].g, kPlayerColours[p].b, 40};
      screen.RoundRect(left + 12.0f, rowTop, right - left - 24.0f, rowHeight, 12.0f, tint);
      screen.RoundRect(left + 12.0f, rowTop, 10.0f, rowHeight, 5.0f, kPlayerColours[p]);
      const std::string label = std::string(1, 'P') + std::to_string(p + 1);
      screen.Text(left + 36.0f, rowTop + (rowHeight - labelHeight) * 0.5f, labelHeight, label, kPlayerColours[p]);
    }

    // Thin rules between the columns, clear of the labels and of the figures.
    // After the match the figures are written from world x -375, -175, 50
    // and 300. After a round the first column starts at -300 (kills, time as
    // juggernaut), -100 (time alive) or 0 (deaths), and the chips at 300, so
    // that face only rules off the labels and the chips.
    const float rulesTop = bandBottom + 3.0f, rulesBottom = FaceY(rowTops[3]) - 16.0f + rowHeight;
    const std::vector<float> finalRules = {-410.0f, -200.0f, 25.0f, 275.0f}, roundRules = {-340.0f, 240.0f};
    for (float worldX : final ? finalRules : roundRules)
      screen.Rect(FaceX(worldX), rulesTop, 2.0f, rulesBottom - rulesTop, {250, 200, 40, 70});

    // The lettering under the standings; after the match the results write
    // the winner and the way out there instead.
    if (text.empty())
      return screen;
    const float height = 64.0f, y = rulesBottom + (bottom - rulesBottom - height) * 0.5f;
    const float x = (kResultsWidth - TextWidth(text, height)) * 0.5f;
    screen.Text(x + 5.0f, y + 5.0f, height, text, kShadow);
    screen.Text(x, y, height, text, lettering);
    return screen;
  }
}

ART_SET(ArenaArt)
{
  // Deep space behind the arena: a gradient, a planet's rim and fixed stars.
  Art::Canvas back(1920, 1080);
  back.VerticalGradient(0.0f, 0.0f, 1920.0f, 1080.0f, {8, 10, 28, 255}, {30, 16, 48, 255});
  back.RadialGlow(1500.0f, 950.0f, 700.0f, {90, 60, 160, 120});
  back.Circle(1500.0f, 1250.0f, 420.0f, {46, 30, 80, 255});
  back.Ring(1500.0f, 1250.0f, 420.0f, 6.0f, {120, 90, 200, 255});
  unsigned seed = 12345u;
  for (int i = 0; i < 260; ++i)
  {
    seed = seed * 1103515245u + 12345u;
    float x = static_cast<float>((seed >> 8) % 1920u);
    seed = seed * 1103515245u + 12345u;
    float y = static_cast<float>((seed >> 8) % 1080u);
    float r = (i % 7 == 0) ? 2.2f : 1.1f;
    back.Circle(x, y, r, {220, 225, 255, 230});
  }
  // The arena's frame lights.
  back.RectOutline(40.0f, 40.0f, 1840.0f, 1000.0f, 3.0f, {60, 230, 255, 90});
  out.Texture("arena_background.png", back);

  out.Texture("platform_wide.png", Platform(1840, 40));
  out.Texture("platform_tall.png", Platform(40, 1000));
  out.Texture("platform_mid.png", Platform(400, 30));
  out.Texture("platform_pillar.png", Platform(30, 240));

  // What the match object shows before the countdown ends, and after it: nothing.
  out.Texture("blank.png", Art::Canvas(4, 4, kClear));
}

ART_SET(RoundTextArt)
{
  struct Line
  {
    const char *file;
    const char *text;
    Art::Color colour;
  };
  const Line lines[] = {
      {"welcome_text.png", "WELCOME", kWhite},
      {"ToThe_text.png", "TO THE", kWhite},
      {"games_text.png", "GAMES!", kGold},
      {"mostChips_text.png", "MOST CHIPS WINS", kNeon},
      {"round_text.png", "ROUND", kWhite},
      {"roundUp_text.png", "ROUND OVER", kGold},
      {"coinBonus_text.png", "COIN BONUS", kGold},
      {"chipBonus_text.png", "CHIP BONUS", kNeon},
      {"gameOver_text.png", "GAME OVER", kRed},
      {"FFA_text.png", "FREE FOR ALL", kWhite},
      {"DeathTag_text.png", "DEATH TAG", kRed},
      {"SuddenDeath_text.png", "SUDDEN DEATH", kRed},
      {"warning_text_grinders.png", "WARNING: GRINDERS", kRed},
      {"warning_text_asteroids.png", "WARNING: ASTEROIDS", kRed},
      {"warning_text_pinwheel.png", "WARNING: PINWHEEL", kRed},
  };
  for (const Line &line : lines)
    out.Texture(line.file, Banner(line.text, 84.0f, line.colour));
}

ART_SET(NumberSheetArt)
{
  // Ten big digits in one row, for the round number and the countdowns.
  const int cell = 160;
  Art::Canvas digits(cell * 10, cell);
  for (int i = 0; i < 10; ++i)
  {
    const std::string digit(1, static_cast<char>('0' + i));
    const float h = 120.0f;
    const float x = static_cast<float>(i * cell) + (cell - TextWidth(digit, h)) * 0.5f + h / 14.0f;
    digits.Text(x + 5.0f, 25.0f, h, digit, kShadow);
    digits.Text(x, 20.0f, h, digit, kGold);
  }
  out.Texture("numbers_sheet.png", digits);

  // "ROUND n OF 6" strips for the bar under the arena; frame 0 is empty. The
  // bar hangs 10 below the floor's walkable face and is 100 high, so its
  // plate is drawn in the frame's lower part, on the floor's own face (its
  // top 40 rows stay clear), and the robots walking on the floor stay in view.
  const int width = 520, height = 100;
  const float plateTop = 60.0f, plateHeight = 36.0f;
  Art::Canvas strips(width * 7, height);
  for (int i = 1; i <= 6; ++i)
  {
    const std::string text = "ROUND " + std::to_string(i) + " OF 6";
    const float x = static_cast<float>(i * width);
    strips.RoundRect(x + 60.0f, plateTop, width - 120.0f, plateHeight, 10.0f, {20, 24, 40, 230});
    strips.RoundRect(x + 60.0f, plateTop, width - 120.0f, 3.0f, 1.5f, kNeon);
    strips.Text(x + (width - TextWidth(text, 24.0f)) * 0.5f, plateTop + 7.0f, 24.0f, text, kWhite);
  }
  out.Texture("round_number_bottom.png", strips);
}

ART_SET(ResultsArt)
{
  // The results TV that drops in at the end of a round, and what it shows
  // after the last round, with the match's totals over it.
  out.Texture("ResultsTV.png", ResultsScreen("RESULTS", false));
  out.Texture("screen_end.png", ResultsScreen("", true));

  // One coin-total panel per player, in the player's colour.
  for (int p = 0; p < 4; ++p)
  {
    Art::Canvas panel(520, 180);
    panel.RoundRect(0.0f, 0.0f, 520.0f, 180.0f, 28.0f, {16, 18, 32, 235});
    panel.RoundRect(0.0f, 0.0f, 520.0f, 14.0f, 7.0f, kPlayerColours[p]);
    // The count of coins cashed in is written under the label, left of the
    // coin, while the player's panel shows the coins still held.
    const std::string label = std::string(1, 'P') + std::to_string(p + 1) + " COINS CASHED";
    panel.Text(30.0f, 36.0f, 30.0f, label, kPlayerColours[p]);
    Coin(panel, 462.0f, 104.0f, 40.0f);
    out.Texture(std::string(1, 'p') + std::to_string(p + 1) + "_coinTotal.png", panel);
  }

  // The winner's chip.
  Art::Canvas chip(160, 160);
  chip.Circle(80.0f, 80.0f, 76.0f, kRed);
  for (int i = 0; i < 8; ++i)
  {
    const float a = static_cast<float>(i) * 3.14159265f / 4.0f;
    chip.Circle(80.0f + 62.0f * std::cos(a), 80.0f + 62.0f * std::sin(a), 9.0f, kWhite);
  }
  chip.Circle(80.0f, 80.0f, 44.0f, kWhite);
  chip.Circle(80.0f, 80.0f, 38.0f, kRed);
  // A star, not a figure: the chip marks a round's best players (who were
  // given two chips) and, on the game-over screen, the match's winners.
  std::vector<std::pair<float, float>> star;
  for (int i = 0; i < 10; ++i)
  {
    const float a = -3.14159265f * 0.5f + static_cast<float>(i) * 3.14159265f / 5.0f;
    const float reach = i % 2 == 0 ? 30.0f : 12.0f;
    star.push_back({80.0f + reach * std::cos(a), 82.0f + reach * std::sin(a)});
  }
  chip.Polygon(star, kWhite);
  out.Texture("winner_chip.png", chip);
}

ART_SET(MatchEffectArt)
{
  // The juggernaut's crown glow that follows its holder.
  Art::Canvas jugg(256, 256);
  jugg.RadialGlow(128.0f, 128.0f, 126.0f, {255, 60, 30, 200});
  jugg.Ring(128.0f, 128.0f, 96.0f, 6.0f, {255, 170, 40, 255});
  jugg.Polygon({{88.0f, 40.0f}, {104.0f, 10.0f}, {128.0f, 34.0f}, {152.0f, 10.0f}, {168.0f, 40.0f}}, kGold);
  out.Texture("jugg_effect.png", jugg);

  // The level slot machine's cabinet until its reels are built.
  Art::Canvas machine(640, 320);
  machine.RoundRect(0.0f, 0.0f, 640.0f, 320.0f, 30.0f, {120, 20, 30, 255});
  machine.RoundRect(12.0f, 12.0f, 616.0f, 296.0f, 24.0f, {200, 40, 50, 255});
  for (int i = 0; i < 3; ++i)
  {
    const float x = 50.0f + 190.0f * static_cast<float>(i);
    machine.RoundRect(x, 70.0f, 160.0f, 200.0f, 16.0f, kWhite);
    machine.RectOutline(x, 70.0f, 160.0f, 200.0f, 4.0f, kGold);
  }
  machine.Text(320.0f - TextWidth("SLOTS", 40.0f) * 0.5f, 20.0f, 40.0f, "SLOTS", kGold);
  out.Texture("LevelSlotMachine.png", machine);

  // A coin token for the coin pickups.
  Art::Canvas coin(64, 64);
  Coin(coin, 32.0f, 32.0f, 30.0f);
  out.Texture("coin.png", coin);
}
