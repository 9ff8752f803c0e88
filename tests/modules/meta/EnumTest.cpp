/*
 * Checks the tables that map enum literals to integer values, and the text form in which enum
 * values are written and read back. Writing puts out the type name, a space, the quoted literal
 * and a line end; reading starts behind the type name, so whoever reads has to consume that name
 * first. A literal the table does not know reads as 0 and is remembered. The tables outlive a
 * single test, so a name added by one lookup is visible to later ones in the same process.
 */
#include "modules/meta/Enums.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace Framework
{
  TEST(EnumTest, CountsValuesAndEndMarkers)
  {
    struct Case
    {
      Enum &enumeration;
      const char *name;
      int count;
      // Its value equals the count, one past the last literal: Weapons runs from Pistol at 0 to
      // Missile at 4, so the count and NoWeapon are both 5. It can be looked up by name, yet
      // Literals() ends before it.
      const char *endMarker;
      const char *first;
      const char *last;
    };
    const Case cases[] = {
      {GenericsEnum(), "Generics", 2, "Abstract", "GameComponent", "GameObject"},
      {WeaponsEnum(), "Weapons", 5, "NoWeapon", "Pistol", "Missile"},
      {PowerUpsEnum(), "PowerUps", 5, "NoPowerUp", "Shield", "MiniMe"},
      {ComponentEnum(), "Component", 72, "countComponents", "Transform", "LuaComponent"},
    };
    for (const Case &c : cases)
    {
      EXPECT_EQ(c.enumeration.Name(), c.name);
      EXPECT_EQ(c.enumeration.Count(), c.count) << c.name;
      EXPECT_TRUE(c.enumeration.HasLiteral(c.endMarker)) << c.name;
      EXPECT_EQ(c.enumeration.GetValue(c.endMarker), c.count) << c.name;
      EXPECT_EQ(c.enumeration.Literals().front(), c.first);
      EXPECT_EQ(c.enumeration.Literals().back(), c.last);
    }

    struct Value
    {
      const char *literal;
      int value;
    };
    // The div_ literals take up a value like the others: div_Physics is 17, directly before
    // BoxCollider at 18.
    const Value components[] = {
      {"Transform", 0},        {"div_Graphics", 1},   {"BoxCollider", 18},   {"div_Physics", 17},
      {"PlayerController", 30}, {"Bullet_Default", 55}, {"Level1_Logic", 58}, {"div_Beta", 69},
      {"LuaComponent", 71},
    };
    for (const Value &v : components)
    {
      EXPECT_EQ(ComponentEnum().GetValue(v.literal), v.value) << v.literal;
      EXPECT_STREQ(ComponentEnum().GetLiteral(v.value), v.literal);
    }
    // The compiled enumerators have to agree with the table, or a value cast to its enum would be
    // written under another literal's name.
    EXPECT_EQ(static_cast<int>(EComponent::LuaComponent), 71);
    EXPECT_EQ(static_cast<int>(EComponent::countComponents), 72);
    EXPECT_EQ(static_cast<int>(EWeapons::NoWeapon), 5);
    EXPECT_EQ(static_cast<int>(EGenerics::Abstract), 2);
    EXPECT_EQ(PowerUpsEnum().GetValue("Power"), 1);
    EXPECT_EQ(sizeof(EComponent), 4u);
  }

  TEST(EnumTest, UnknownLiteralReadsAsZeroAndIsKnownAfterwards)
  {
    Enum &powerUps = PowerUpsEnum();
    // Has to come before GetValue, which adds the unknown name as a side effect.
    EXPECT_FALSE(powerUps.HasLiteral("DamageBoost"));
    EXPECT_EQ(powerUps.GetValue("DamageBoost"), 0);
    EXPECT_TRUE(powerUps.HasLiteral("DamageBoost"));
    EXPECT_EQ(powerUps.Count(), 5) << "the literal list itself does not grow";
  }

  TEST(EnumTest, ComponentDBHoldsEveryLiteralButTheEndMarker)
  {
    auto entries = ComponentDBEntries();
    ASSERT_EQ(entries.size(), 72u);
    EXPECT_EQ(entries[0], (std::pair<std::string, int>("Transform", 0)));
    EXPECT_EQ(entries[69], (std::pair<std::string, int>("div_Beta", 69)));
    EXPECT_EQ(entries[71], (std::pair<std::string, int>("LuaComponent", 71)));
    for (const auto &entry : entries)
      EXPECT_NE(entry.first, "countComponents");
  }

  TEST(EnumTextTest, WritesTheTypeNameAndQuotedLiteral)
  {
    struct Case
    {
      std::string written;
      const char *expected;
    };
    auto write = [](auto value) {
      std::string out;
      StringSink sink(out);
      WriteEnumValue(sink, value);
      return out;
    };
    // The end marker is still written by name. In the last two rows 6 lies one past NoWeapon and
    // -1 below the first value; for these not even the type name is put out.
    const Case cases[] = {
      {write(EWeapons::Missile), "EWeapons \"Missile\"\r\n"},
      {write(EComponent::BoxCollider), "EComponent \"BoxCollider\"\r\n"},
      {write(EGenerics::GameObject), "EGenerics \"GameObject\"\r\n"},
      {write(EWeapons::NoWeapon), "EWeapons \"NoWeapon\"\r\n"},
      {write(EPowerUps::NoPowerUp), "EPowerUps \"NoPowerUp\"\r\n"},
      {write(static_cast<EWeapons>(6)), ""},
      {write(static_cast<EComponent>(-1)), ""},
    };
    for (const Case &c : cases)
      EXPECT_EQ(c.written, c.expected);
  }

  TEST(EnumTextTest, ReadsTheLiteralBackIncludingTheEndMarker)
  {
    struct Case
    {
      const char *text;
      int value;
      // An int, so that it can hold EOF as well as a character. Reading stops right behind the
      // closing quote, which leaves the line end to the caller.
      int restStartsWith;
    };
    const Case cases[] = {
      {" \"Missile\"\r\n", 4, '\r'},
      {" \"NoWeapon\" next", 5, ' '},
      {"\t\"Pistol\"", 0, EOF},
      {" \"Laser\"", 0, EOF}, // not a weapon: reads as 0
    };
    for (const Case &c : cases)
    {
      std::string text = c.text;
      StringSource source(text);
      // Starts at 2, which no row expects, so a result of 0 shows that the variable was really
      // assigned.
      EWeapons value = EWeapons::Shotgun;
      ReadEnumValue(source, value);
      EXPECT_EQ(static_cast<int>(value), c.value) << c.text;
      EXPECT_EQ(source.Get(), c.restStartsWith) << c.text;
    }

    // Every literal and the end marker survive a round trip.
    for (int v = 0; v <= ComponentEnum().Count(); ++v)
    {
      std::string out;
      StringSink sink(out);
      ASSERT_TRUE(WriteEnumValue(sink, static_cast<EComponent>(v)));
      // Starts at offset 10, the space behind the type name, where ReadEnumValue expects to begin.
      StringSource source(out, std::string("EComponent").size());
      EComponent back = EComponent::Transform;
      ReadEnumValue(source, back);
      EXPECT_EQ(static_cast<int>(back), v) << out;
    }
  }

  TEST(EnumTextTest, OverlongLiteralIsCutAndTheRestSkipped)
  {
    std::string literal(300, 'x');
    std::string text = " \"" + literal + "\" \"Shotgun\"";
    StringSource source(text);
    // The 300 characters are cut to MaxLiteral, and the unknown cut name is what the table
    // remembers.
    EXPECT_EQ(WeaponsEnum().ReadLiteral(source), 0);
    EXPECT_TRUE(WeaponsEnum().HasLiteral(std::string(Enum::MaxLiteral, 'x')));
    EXPECT_FALSE(WeaponsEnum().HasLiteral(literal));
    EXPECT_EQ(WeaponsEnum().ReadLiteral(source), 2) << "the closing quote was consumed";

    std::string noQuote = " Missile";
    StringSource bare(noQuote);
    EXPECT_EQ(WeaponsEnum().ReadLiteral(bare), 0);
    EXPECT_FALSE(WeaponsEnum().HasLiteral(""));
  }

  TEST(EnumTextTest, FileStreamsCarryTheSameForm)
  {
    std::FILE *file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    FileSink sink(file);
    WriteEnumValue(sink, EPowerUps::Explosive);
    // Writing and reading share one file position, so it goes back to the start in between.
    std::rewind(file);
    char header[16] = {};
    // Stops at the space before the quote, which is where the FileSource then takes over.
    ASSERT_EQ(std::fscanf(file, "%15s", header), 1);
    EXPECT_STREQ(header, "EPowerUps");
    FileSource source(file);
    EPowerUps value = EPowerUps::Shield;
    ReadEnumValue(source, value);
    EXPECT_EQ(value, EPowerUps::Explosive);
    std::fclose(file);
  }

  TEST(EnumTextTest, HooksCheckTheVariableType)
  {
    EComponent component = EComponent::Camera;
    int notAnEnum = 5;
    std::string out;
    StringSink sink(out);
    EXPECT_TRUE(SerializeEnum<EComponent>(sink, Variable(component)));
    EXPECT_FALSE(SerializeEnum<EComponent>(sink, Variable(notAnEnum)));
    EXPECT_FALSE(SerializeEnum<EWeapons>(sink, Variable(component)));
    EXPECT_EQ(out, "EComponent \"Camera\"\r\n");

    std::string text = " \"Sprite\"";
    StringSource source(text);
    // The refused call comes first: it must leave the text unread, or the matching call below
    // would not find Sprite.
    EXPECT_FALSE(DeserializeEnum<EComponent>(source, Variable(notAnEnum)));
    EXPECT_EQ(notAnEnum, 5);
    EXPECT_TRUE(DeserializeEnum<EComponent>(source, Variable(component)));
    EXPECT_EQ(component, EComponent::Sprite);
  }
}
