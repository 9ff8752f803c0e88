/*
 * Checks the tweak bar module by making bars in its pool, giving them labels, groups and buttons,
 * and removing some. The results are read back from the module's own records and from the tweak
 * library's bars behind them. A bar is carried from step to step by its handle, since its record
 * can move when the pool grows or shrinks. Each test ends with the module's Shutdown.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/tweak/Tweak.h"
#include "systems/anttweak/AntTweakModule.h"

using namespace Framework;

namespace
{
  // Names long enough to live on the heap, so a byte-copied record would be caught.
  std::string LongName(int i) { return "a bar with a long enough name number " + std::to_string(i); }
}

TEST(AntTweakModule, BarsMoveWithThePoolAndMarkedOnesGo)
{
  AntTweakModule module;
  std::vector<Handle> handles;
  for (int i = 0; i < 25; ++i)
  {
    AntTweak::TBar *bar = module.NewBar(LongName(i));
    bar->SetNextLabel("label " + std::to_string(i));
    bar->AddButton("button", nullptr, nullptr);
    handles.push_back(bar->m_handle);
  }
  // The bars must outgrow the pool's first capacity, or the name checks below would say nothing
  // about records that moved.
  ASSERT_GT(module.m_pool.Capacity(), AntTweakModule::s_initialCapacity);
  for (int i = 0; i < 25; ++i)
    ASSERT_EQ(module.GetBar(handles[i])->m_name, LongName(i)) << i;

  // Two bars marked in one pass both go; the record moved by the first is found for the second.
  module.MarkBarForRemoval(module.GetBar(handles[3]));
  // Bar 24 is the last one made, so it is the likeliest to be moved into a freed slot while still
  // marked. Three of the 25 go, which leaves 22.
  module.MarkBarForRemoval(module.GetBar(handles[24]));
  module.MarkBarForRemoval(module.GetBar(handles[7]));
  module.DeleteMarkedBars();
  EXPECT_EQ(module.BarCount(), 22);
  for (int i = 0; i < 25; ++i)
  {
    AntTweak::TBar *bar = module.GetBar(handles[i]);
    if (i == 3 || i == 7 || i == 24)
      EXPECT_EQ(bar, nullptr) << i;
    else
    {
      ASSERT_NE(bar, nullptr) << i;
      EXPECT_EQ(bar->m_name, LongName(i));
      EXPECT_STREQ(Platform::Tweak::GetBarName(bar->m_bar), LongName(i).c_str());
      EXPECT_EQ(Platform::Tweak::GetItems(bar->m_bar).size(), 1u);
    }
  }
  EXPECT_EQ(module.GetBar(Handle::null), nullptr);
  module.MarkAllBarsForRemoval();
  module.DeleteMarkedBars();
  EXPECT_EQ(module.BarCount(), 0);
  // The library counts its bars apart from the module, so this shows that removal reached them as
  // well as the pool's records.
  EXPECT_EQ(Platform::Tweak::BarCount(), 0);
  module.Shutdown();
}

TEST(AntTweakModule, BarsOfOneNameGetTheirOwnLibraryBars)
{
  AntTweakModule module;
  AntTweak::TBar *first = module.NewBar("Arena");
  Handle firstHandle = first->m_handle;
  AntTweak::TBar *second = module.NewBar("Arena");
  // The second NewBar may have moved the first record, so its pointer is fetched again by handle.
  first = module.GetBar(firstHandle);
  ASSERT_NE(first->m_bar, nullptr);
  ASSERT_NE(second->m_bar, nullptr);
  EXPECT_NE(first->m_bar, second->m_bar);
  EXPECT_EQ(Platform::Tweak::GetBarInfo(second->m_bar).m_label, "Arena");
  module.Shutdown();
}

TEST(AntTweakModule, DefinitionPartsJoinInQueueOrder)
{
  AntTweakModule module;
  AntTweak::TBar *bar = module.NewBar("parts");
  bar->SetNextGroup("Delete");
  bar->SetNextLabel("Delete Object");
  bar->SetNextKey("CTRL+d");
  bar->SetNextHelp("Goes for good");
  bar->AddButton("DeleteObject", [](void *) {}, nullptr);
  // AddButton uses up the queued parts; any left over would describe the next item too.
  EXPECT_TRUE(bar->m_parts.empty());
  std::vector<Platform::Tweak::ItemInfo> items = Platform::Tweak::GetItems(bar->m_bar);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].m_group, "Delete");
  EXPECT_EQ(items[0].m_label, "Delete Object");
  EXPECT_EQ(items[0].m_key, "CTRL+d");
  EXPECT_EQ(items[0].m_help, "Goes for good");
  bar->SetGroupOpened("Delete", false);
  EXPECT_FALSE(Platform::Tweak::IsGroupOpened(bar->m_bar, "Delete"));
  bar->SetGroupParent("Delete", "Outer");
  EXPECT_EQ(Platform::Tweak::GetGroupParent(bar->m_bar, "Delete"), "Outer");
  module.Shutdown();
}
