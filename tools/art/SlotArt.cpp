// The slot machines' pictures: reel strips of three symbols stacked top to
// bottom (a still strip and a motion-blurred one for the spin), the reel
// backing, and the level machine's mode and modifier strips.

#include "ArtSet.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace
{
  // Side of one square cell in a strip. The symbols below place their shapes with literal
  // coordinates chosen for 0 to 128, so a new value here resizes the cells but not the drawings in
  // them.
  constexpr int kSymbol = 128;
  constexpr Art::Color kPaper{250, 246, 236, 255};
  constexpr Art::Color kInk{30, 30, 40, 255};
  constexpr Art::Color kGold{250, 200, 40, 255};
  constexpr Art::Color kDarkGold{150, 100, 10, 255};
  constexpr Art::Color kRed{220, 40, 50, 255};
  constexpr Art::Color kBlue{50, 110, 230, 255};
  constexpr Art::Color kGreen{40, 170, 80, 255};
  constexpr Art::Color kSteel{92, 104, 124, 255};
  constexpr Art::Color kOrange{250, 130, 30, 255};

  using Symbol = std::function<void(Art::Canvas &, float top)>;

  // Estimated width, taking six sevenths of the height for each char: "SHOTGUN" at height 18 gives
  // 7 * 18 * 6 / 7 = 108. It counts bytes, so a multi-byte character would be measured too wide.
  float TextWidth(const std::string &text, float height) { return static_cast<float>(text.size()) * height * 6.0f / 7.0f; }

  // Centres the text along the bottom of a cell. Its lower edge stays 8 pixels above the cell's
  // end whatever the height, so at the full 18 it starts at top + 102; captioned symbols keep
  // their shapes above that.
  void Caption(Art::Canvas &c, float top, const std::string &text, Art::Color colour)
  {
    float height = 18.0f;
    // Shrinks the text until it leaves 12 pixels of the cell's width free. Eight characters
    // measure 123.4 at 18 and 116.6 at 17, both over 116, so they end at 16. The loop stops at 8,
    // and a very long text can still be wider than the limit.
    while (TextWidth(text, height) > kSymbol - 12 && height > 8.0f)
      height -= 1.0f;
    c.Text((kSymbol - TextWidth(text, height)) * 0.5f, top + kSymbol - height - 8.0f, height, text, colour);
  }

  // All radii scale with r, so the same face serves the large coin and the small studs on the
  // ball. The gold disc covers the dark one except for a rim of 0.16 r.
  void CoinFace(Art::Canvas &c, float cx, float cy, float r)
  {
    c.Circle(cx, cy, r, kDarkGold);
    c.Circle(cx, cy, r * 0.84f, kGold);
    c.Ring(cx, cy, r * 0.6f, r * 0.12f, kDarkGold);
  }

  // A strip of symbols on paper; the blurred strip smears each symbol along the spin.
  Art::Canvas Strip(const std::vector<Symbol> &symbols, bool blurred, Art::Color paper = kPaper)
  {
    const int count = static_cast<int>(symbols.size());
    Art::Canvas strip(kSymbol, kSymbol * count, paper);
    for (int i = 0; i < count; ++i)
    {
      const float top = static_cast<float>(i * kSymbol);
      strip.Rect(0.0f, top, kSymbol, 3.0f, kSteel);
      if (!blurred)
      {
        symbols[i](strip, top);
        continue;
      }
      // The symbol is drawn once on a transparent canvas of its own, with top 0, so that it can be
      // copied at several offsets without bringing any paper along.
      Art::Canvas one(kSymbol, kSymbol, {0, 0, 0, 0});
      symbols[i](one, 0.0f);
      // Faint copies above and below read as motion.
      for (int step = -3; step <= 3; ++step)
      {
        Art::Canvas faded(kSymbol, kSymbol, {0, 0, 0, 0});
        faded.Blit(one, 0, 0);
        // Seven copies, 9 pixels apart, run from 27 above the cell to 27 below it.
        strip.Blit(faded, 0, static_cast<int>(top) + step * 9);
      }
      // A wash of the strip's own paper at alpha 110 of 255 goes on after the copies and pales the
      // smear; drawn before them it would lie hidden behind.
      strip.Rect(0.0f, top, kSymbol, kSymbol, {paper.r, paper.g, paper.b, 110});
    }
    return strip;
  }

  void Seven(Art::Canvas &c, float top)
  {
    c.Polygon({{30, top + 22}, {98, top + 22}, {98, top + 36}, {62, top + 104}, {44, top + 104}, {78, top + 38},
               {30, top + 38}},
              kRed);
  }

  void Bar(Art::Canvas &c, float top)
  {
    c.RoundRect(14, top + 42, 100, 44, 8, kInk);
    c.Text(28, top + 52, 24, "BAR", kPaper);
  }

  void Bell(Art::Canvas &c, float top)
  {
    c.Polygon({{64, top + 18}, {92, top + 40}, {100, top + 90}, {28, top + 90}, {36, top + 40}}, kGold);
    c.Rect(22, top + 88, 84, 10, kDarkGold);
    c.Circle(64, top + 104, 9, kDarkGold);
  }

  void Coins(Art::Canvas &c, float top)
  {
    CoinFace(c, 48, top + 56, 26);
    CoinFace(c, 80, top + 50, 26);
    Caption(c, top, "COINS", kDarkGold);
  }

  void FreeForAll(Art::Canvas &c, float top)
  {
    for (int i = 0; i < 4; ++i)
    {
      const Art::Color colours[4] = {kRed, kBlue, kGreen, kOrange};
      // Head and body share a centre line: the first head is at x 28 and its body spans 20 to 36.
      // Each further figure stands 24 pixels to the right.
      c.Circle(28.0f + 24.0f * i, top + 50, 11, colours[i]);
      c.Rect(20.0f + 24.0f * i, top + 62, 16, 22, colours[i]);
    }
    Caption(c, top, "FFA", kInk);
  }

  void DeathTag(Art::Canvas &c, float top)
  {
    c.Polygon({{30, top + 76}, {40, top + 30}, {54, top + 56}, {64, top + 22}, {74, top + 56}, {88, top + 30},
               {98, top + 76}},
              kGold);
    Caption(c, top, "TAG", kInk);
  }

  void SuddenDeath(Art::Canvas &c, float top)
  {
    c.Circle(64, top + 48, 30, kInk);
    c.Rect(46, top + 66, 36, 20, kInk);
    // The eyes use the default paper colour, so they look like holes only on a strip with that
    // paper.
    c.Circle(52, top + 46, 8, kPaper);
    c.Circle(76, top + 46, 8, kPaper);
    Caption(c, top, "SUDDEN", kRed);
  }

  void LightsOff(Art::Canvas &c, float top)
  {
    c.Circle(64, top + 46, 26, kSteel);
    c.Rect(54, top + 70, 20, 14, kInk);
    c.Line(30, top + 18, 98, top + 86, 6, kRed);
    Caption(c, top, "DARK", kInk);
  }

  void Explosive(Art::Canvas &c, float top)
  {
    std::vector<std::pair<float, float>> burst;
    for (int i = 0; i < 16; ++i)
    {
      // Sixteen points, 22.5 degrees apart, alternate between radius 38 and 16, which makes eight
      // spikes. Point 0 is at (102, top + 50), point 1 at about (78.8, top + 56.1). The polygon
      // joins them in list order.
      const float a = static_cast<float>(i) * 3.14159265f / 8.0f;
      const float r = (i % 2) ? 16.0f : 38.0f;
      burst.push_back({64.0f + r * std::cos(a), top + 50.0f + r * std::sin(a)});
    }
    c.Polygon(burst, kOrange);
    c.Circle(64, top + 50, 12, kGold);
    Caption(c, top, "BOOM", kRed);
  }

  void ShotgunSymbol(Art::Canvas &c, float top)
  {
    c.Rect(16, top + 40, 80, 12, kInk);
    c.Rect(16, top + 54, 70, 8, kInk);
    c.Polygon({{84, top + 40}, {112, top + 48}, {112, top + 78}, {92, top + 78}, {84, top + 62}}, kOrange);
    Caption(c, top, "SHOTGUN", kInk);
  }

  void MissileSymbol(Art::Canvas &c, float top)
  {
    c.RoundRect(20, top + 40, 70, 22, 10, kSteel);
    c.Polygon({{90, top + 40}, {112, top + 51}, {90, top + 62}}, kRed);
    c.Polygon({{20, top + 40}, {10, top + 30}, {34, top + 40}}, kRed);
    c.Polygon({{20, top + 62}, {10, top + 72}, {34, top + 62}}, kRed);
    Caption(c, top, "MISSILE", kInk);
  }

  void OneCoin(Art::Canvas &c, float top) { CoinFace(c, 64, top + 60, 40); }

  void CoinStack(Art::Canvas &c, float top)
  {
    // Built from the bottom up so each coin overlaps the one beneath. The dark disc sits 4 pixels
    // lower than the gold one and shows as the coin's edge. The lowest reaches top + 126, just
    // inside the cell.
    for (int i = 0; i < 4; ++i)
    {
      c.Circle(64, top + 96 - 14.0f * i, 30, kDarkGold);
      c.Circle(64, top + 92 - 14.0f * i, 30, kGold);
    }
  }

  void CoinBag(Art::Canvas &c, float top)
  {
    c.Circle(64, top + 72, 38, kDarkGold);
    c.Polygon({{48, top + 34}, {80, top + 34}, {72, top + 22}, {56, top + 22}}, kDarkGold);
    c.Text(50, top + 58, 30, "$", kGold);
  }

  void Both(Art::ArtOutput &out, const std::string &still, const std::string &blur, const std::vector<Symbol> &symbols)
  {
    out.Texture(still, Strip(symbols, false));
    // With an empty blur name only the still strip is made.
    if (!blur.empty())
      out.Texture(blur, Strip(symbols, true));
  }

  // --- the personal and jackpot machines

  constexpr Art::Color kChipRed{200, 30, 40, 255};
  constexpr Art::Color kWhite{245, 245, 245, 255};
  // The players' colours, as their coin panels show them.
  constexpr Art::Color kPlayers[4] = {{128, 255, 128, 255}, {235, 60, 40, 255}, {190, 80, 190, 255},
                                      {100, 200, 200, 255}};

  void Chip(Art::Canvas &c, float cx, float cy, float r)
  {
    c.Circle(cx, cy, r, kChipRed);
    for (int i = 0; i < 8; ++i)
    {
      const float a = static_cast<float>(i) * 3.14159265f / 4.0f;
      // Eight marks at 45 degree steps, centred 0.78 r out. Subtracting 0.1 r turns each centre
      // into the corner of a square 0.2 r wide; the squares themselves are not rotated.
      c.Rect(cx + r * 0.78f * std::cos(a) - r * 0.1f, cy + r * 0.78f * std::sin(a) - r * 0.1f, r * 0.2f, r * 0.2f,
             kWhite);
    }
    c.Circle(cx, cy, r * 0.55f, kWhite);
    c.Circle(cx, cy, r * 0.45f, kChipRed);
  }

  void OneChip(Art::Canvas &c, float top)
  {
    Chip(c, 64, top + 54, 34);
    Caption(c, top, "1 CHIP", kChipRed);
  }

  Symbol CoinAmount(const char *text)
  {
    // The lambda keeps the pointer, not a copy of the characters, so the text must outlive the
    // Symbol. String literals do.
    return [text](Art::Canvas &c, float top) {
      CoinFace(c, 64, top + 50, 30);
      Caption(c, top, text, kDarkGold);
    };
  }

  void ShieldItem(Art::Canvas &c, float top)
  {
    c.Polygon({{64, top + 18}, {100, top + 30}, {94, top + 70}, {64, top + 94}, {34, top + 70}, {28, top + 30}},
              kBlue);
    c.Polygon({{64, top + 30}, {88, top + 38}, {84, top + 66}, {64, top + 82}}, {130, 180, 250, 255});
    Caption(c, top, "SHIELD", kBlue);
  }

  void DoubleDamageItem(Art::Canvas &c, float top)
  {
    c.Text(30, top + 28, 44, "X2", kRed);
    Caption(c, top, "DAMAGE", kRed);
  }

  void ExplosiveItem(Art::Canvas &c, float top)
  {
    c.Circle(64, top + 56, 28, kInk);
    c.Line(80, top + 32, 96, top + 18, 5, kSteel);
    c.Circle(98, top + 16, 7, kOrange);
    Caption(c, top, "BOOM", kRed);
  }

  Symbol Chips(int count)
  {
    return [count](Art::Canvas &c, float top) {
      // Spreads the chips evenly about x 64, each 6 pixels higher than the last: three land at x
      // 38, 64 and 90. With radius 28 they span 10 to 118; a fourth would spill over both sides of
      // the cell.
      for (int i = 0; i < count; ++i)
        Chip(c, 64.0f + (static_cast<float>(i) - (count - 1) * 0.5f) * 26.0f, top + 54 - 6.0f * i, 28);
      Caption(c, top, std::to_string(count) + (count == 1 ? " CHIP" : " CHIPS"), kInk);
    };
  }

  // A small cabinet with a title; the reels are drawn over its windows.
  Art::Canvas Cabinet(int width, int height, Art::Color body, Art::Color trim, const std::string &title)
  {
    Art::Canvas c(width, height, {0, 0, 0, 0});
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    // The whole shape is filled with trim first, and the body inset by 7 pixels leaves a border of
    // it. Unlike a caption the title is never shrunk, so it must fit the width: "JACKPOT" takes
    // 132 of 300.
    c.RoundRect(0, 0, w, h, 18, trim);
    c.RoundRect(7, 7, w - 14, h - 14, 14, body);
    const float textHeight = 22.0f;
    c.Text((w - TextWidth(title, textHeight)) * 0.5f, 12.0f, textHeight, title, trim);
    return c;
  }
}

ART_SET(SlotArt)
{
  Both(out, "qvk_reel.png", "qvk_reel_blur.png", {Seven, Bar, Bell});
  // The mode reel and the two modifier reels, in the order of their results.
  Both(out, "game_mode_reel.png", "", {FreeForAll, DeathTag, SuddenDeath});
  // Coins is the middle cell, rows 128 to 255, on both modifier reels.
  Both(out, "game_mod1_reel.png", "", {LightsOff, Coins, Explosive});
  Both(out, "game_mod2_reel.png", "", {ShotgunSymbol, Coins, MissileSymbol});
  Both(out, "slot_coin.png", "slot_coin_blur.png", {OneCoin, CoinStack, CoinBag});

  // The backing behind each reel: a dark frame a little larger than a symbol.
  Art::Canvas back(144, 432, {0, 0, 0, 0});
  // 432 rows hold three 128-pixel cells with 48 to spare, and 144 columns leave 16 beside a
  // symbol.
  back.RoundRect(0, 0, 144, 432, 16, {20, 20, 28, 255});
  back.RoundRect(6, 6, 132, 420, 12, {70, 70, 84, 255});
  out.Texture("slotmachine_slotback.png", back);

  // A player's machines, one strip per kind, results in payout order:
  // one chip, 2500 coins, the kind's item, 7500 coins, 15000 coins.
  const std::vector<Symbol> items = {ShieldItem, DoubleDamageItem, ExplosiveItem};
  // Twelve strips, with names counted from one: p 0 and k 1 give "p1_reel2.png". The bound of k
  // must match the number of items.
  for (int p = 0; p < 4; ++p)
    for (int k = 0; k < 3; ++k)
    {
      // A pale tint of the player's colour. A channel of 0 to 255 becomes 200 to 251, so it can't
      // overflow a byte: 128 gives 200 + 25 = 225.
      Art::Color paper{static_cast<std::uint8_t>(200 + kPlayers[p].r / 5), static_cast<std::uint8_t>(200 + kPlayers[p].g / 5),
                       static_cast<std::uint8_t>(200 + kPlayers[p].b / 5), 255};
      out.Texture(std::string(1, 'p') + std::to_string(p + 1) + "_reel" + std::to_string(k + 1) + ".png",
                  Strip({OneChip, CoinAmount("2500"), items[k], CoinAmount("7500"), CoinAmount("15000")}, false, paper));
    }
  // The last round's gold reels pay chips only.
  out.Texture("gold_reel.png", Strip({Chips(1), Chips(2), Chips(3)}, false, {250, 220, 120, 255}));

  out.Texture("playerSlotMachine.png", Cabinet(300, 150, {40, 44, 70, 255}, kGold, "BONUS"));
  out.Texture("JPSlotMachine.png", Cabinet(300, 150, {120, 80, 10, 255}, kGold, "JACKPOT"));

  // The coin ball: a gold sphere studded with coins.
  Art::Canvas ball(80, 80, {0, 0, 0, 0});
  ball.Circle(40, 40, 39, kDarkGold);
  ball.Circle(40, 40, 35, kGold);
  ball.Circle(30, 28, 10, {255, 240, 170, 255});
  // The coins go on after the highlight, so the middle and top ones cover parts of it.
  CoinFace(ball, 40, 44, 14);
  CoinFace(ball, 20, 50, 8);
  CoinFace(ball, 60, 50, 8);
  CoinFace(ball, 40, 20, 7);
  ball.Ring(40, 40, 37, 3, {110, 70, 5, 255});
  out.Texture("CoinBall.png", ball);
}
