/*
 * Works the object and space bars through their named items and shortcuts, then checks the
 * objects, the spaces and the saved files. A bar is reached through the tweak handle of the object
 * or space it belongs to, and its rows are found by names such as component-member. Objects are
 * mostly held as handles and resolved again after a step that may create, change or delete
 * something. Tests that save keep a TempContent alive for their whole length, because the content
 * paths are relative to the working folder. One test skips the bar's input and calls the value
 * callbacks directly, to reach a record whose component is gone.
 */
#include "EditorFixture.h"
#include "TempContent.h"

#include "components/graphics/AniSprite.h"
#include "components/graphics/ParticleSystem.h"
#include "components/physics/BoxCollider.h"
#include "modules/meta/Member.h"
#include "modules/meta/TypeInfo.h"
#include "systems/anttweak/TweakWalk.h"

using namespace Framework;
using namespace Framework::Testing;

namespace
{
  // Fetches by position in the pool, not by handle. Tests that go on to change the space keep
  // m_self from the result and resolve that instead.
  GameObject *At(GameSpace *space, int index) { return space->GetObjectPool().GetAs<GameObject>(index); }
}

TEST_F(EditorTest, ObjectBarAddsAndRemovesComponents)
{
  GameSpace *space = MakeSpace("Arena", 2);
  GameObject *object = At(space, 0);
  Handle self = object->m_self;
  SelectObject(object);
  Frames(1);
  AntTweak::TBar *bar = m_tweak->GetBar(object->m_tweakHandle);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(Platform::Tweak::GetBarInfo(bar->m_bar).m_label, "Object0 [GUID: " + std::to_string(object->m_objectNumber) + "]");
  EXPECT_EQ(m_gizmo->GetSelected(), object);

  // Opens the list of types to add. It must offer what the object lacks and leave out the
  // Transform it already holds.
  Click(bar, "AddComponent");
  std::vector<std::string> names = ItemNames(bar);
  EXPECT_NE(std::find(names.begin(), names.end(), "AddBoxCollider"), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), "AddTransform"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "divider1"), names.end());
  Press(bar, "AddBoxCollider");
  // Resolved again by handle, so the check reads the object as it stands after the press.
  object = space->GetObject(self);
  EXPECT_TRUE(object->HasComponentOfType(EComponent::BoxCollider));
  names = ItemNames(bar);
  // The same bar now shows the new component's fields, without the object being selected again.
  EXPECT_NE(std::find(names.begin(), names.end(), "BoxCollider-m_width"), names.end());

  // A type without a creator attaches nothing.
  Press(bar, "AddComponent");
  Press(bar, "AddLaser");
  object = space->GetObject(self);
  EXPECT_FALSE(object->HasComponentOfType(EComponent::Laser));

  Press(bar, "RemoveComponent");
  names = ItemNames(bar);
  // The Transform is held by the object but still not offered for removal.
  EXPECT_EQ(std::find(names.begin(), names.end(), "RemoveTransform"), names.end());
  Press(bar, "RemoveBoxCollider");
  object = space->GetObject(self);
  EXPECT_FALSE(object->HasComponentOfType(EComponent::BoxCollider));
  EXPECT_TRUE(object->HasComponentOfType(EComponent::Transform));
}

TEST_F(EditorTest, DeleteAsksOnceAndTheShortcutServesTheFocusedBarOnly)
{
  GameSpace *space = MakeSpace("Arena", 2);
  // Handles are taken up front because a deletion is recognised by its handle no longer resolving.
  Handle first = At(space, 0)->m_self, second = At(space, 1)->m_self;
  SelectObject(At(space, 0));
  SelectObject(At(space, 1));
  Frames(1);
  AntTweak::TBar *secondBar = m_tweak->GetBar(space->GetObject(second)->m_tweakHandle);
  // Focus the second object's bar by clicking its title row.
  Click(secondBar, "Components");
  // The first Ctrl+D only turns the button into a question; it takes the second to delete.
  CtrlKey('D');
  EXPECT_EQ(Item(secondBar, "DeleteObject").m_label, "ARE YOU SURE!????");
  CtrlKey('D');
  Frames(1);
  EXPECT_EQ(space->GetObject(second), nullptr);
  // The first object was selected too, so it shows that neither key press reached beyond the
  // focused bar.
  ASSERT_NE(space->GetObject(first), nullptr);
  EXPECT_TRUE(space->GetObject(first)->m_alive);
}

TEST_F(EditorTest, DuplicateResolvesItsSourceWhenThePoolGrows)
{
  // Fills the space to its initial capacity, so the one extra object made by Duplicate is what
  // forces the pool to grow.
  GameSpace *space = MakeSpace("Crowd", static_cast<int>(GameSpace::s_initialCapacity));
  GameObject *source = At(space, 5);
  source->m_name = "Original";
  source->GetComponent<Transform>(EComponent::Transform)->SetTranslation(Vec3(12, 34, 0));
  Handle sourceHandle = source->m_self;
  SelectObject(source);
  Frames(1);
  // From this press on the source pointer may be stale, so later checks use sourceHandle.
  Press(m_tweak->GetBar(source->m_tweakHandle), "Duplicate");
  ASSERT_EQ(space->ObjectCount(), static_cast<int>(GameSpace::s_initialCapacity) + 1);
  // The copy is found through the gizmo, as duplicating also selects the new object.
  GameObject *copy = m_gizmo->GetSelected();
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, space->GetObject(sourceHandle));
  EXPECT_EQ(copy->m_name, "Original");
  Vec3 t = copy->GetComponent<Transform>(EComponent::Transform)->GetTranslation();
  EXPECT_FLOAT_EQ(t.x, 12.0f);
  EXPECT_FLOAT_EQ(t.y, 34.0f);
}

TEST_F(EditorTest, ArchetypeButtonsSaveAndUpdateOtherObjects)
{
  // Its constructor moves the working folder to a fresh tree and its destructor moves it back, so
  // it has to outlive every save and path check here.
  TempContent content;
  GameSpace *space = MakeSpace("Arena", 2);
  At(space, 0)->m_archetype = "EdArch";
  At(space, 1)->m_archetype = "EdArch";
  Handle first = At(space, 0)->m_self, second = At(space, 1)->m_self;
  GameObject *object = space->GetObject(first);
  GameComponent *box = space->CreateComponent(EComponent::BoxCollider);
  // Creating the component comes between the two lookups, so the object is resolved again before
  // it is used.
  object = space->GetObject(first);
  object->AddComponent(box);
  object->Initialize();
  SelectObject(object);
  Frames(1);
  AntTweak::TBar *bar = m_tweak->GetBar(space->GetObject(first)->m_tweakHandle);
  // Writes the first object's present state, box collider included, to the archetype file. The
  // next button carries it to the other object of the same archetype.
  Press(bar, "ArchetypeUpdate");
  EXPECT_TRUE(boost::filesystem::exists("content/data/archetypes/EdArch.arche"));
  Press(bar, "ArchetypeObjectUpdate");
  ASSERT_NE(space->GetObject(second), nullptr);
  // The second object was never given a collider directly, so it can only have come by way of the
  // archetype.
  EXPECT_TRUE(space->GetObject(second)->HasComponentOfType(EComponent::BoxCollider));
}

TEST_F(EditorTest, ReselectingForeverKeepsTheRecordTableBounded)
{
  GameSpace *space = MakeSpace("Arena", 1);
  Handle self = At(space, 0)->m_self;
  GameComponent *box = space->CreateComponent(EComponent::BoxCollider);
  space->GetObject(self)->AddComponent(box);
  space->GetObject(self)->Initialize();
  // If each selection left even one record behind, the table would hold 20000 by the end, far over
  // the bound of 64 checked below.
  for (int i = 0; i < 20000; ++i)
    SelectObject(space->GetObject(self));
  AntTweak::TBar *bar = m_tweak->GetBar(space->GetObject(self)->m_tweakHandle);
  ASSERT_NE(bar, nullptr);
  EXPECT_LT(bar->VarRecordCount(), 64);
  std::vector<std::string> names = ItemNames(bar);
  // A small table alone would also fit a bar that lost its rows, so the collider's field must
  // still be there.
  EXPECT_NE(std::find(names.begin(), names.end(), "BoxCollider-m_width"), names.end());
}

TEST_F(EditorTest, EditingARemovedComponentWritesNothing)
{
  GameSpace *space = MakeSpace("Arena", 1);
  Handle self = At(space, 0)->m_self;
  auto *box = static_cast<BoxCollider *>(space->CreateComponent(EComponent::BoxCollider));
  space->GetObject(self)->AddComponent(box);
  space->GetObject(self)->Initialize();
  // A bar of the test's own with a single variable, so that variable's record is the one at
  // Handle(0, 0).
  AntTweak::TBar bar("loose");
  bar.m_bar = Platform::Tweak::NewBar("loose");
  const Member *width = GET_TYPE(BoxCollider)->GetMember("m_width");
  ASSERT_NE(width, nullptr);
  bar.AddVarCB("w", Platform::Tweak::TYPE_FLOAT, width, 0, box);
  auto *record = static_cast<AntTweak::VarRecord *>(bar.m_records->Get(Handle(0, 0)));
  ASSERT_NE(record, nullptr);
  float value = 9.0f;
  // With the component still attached, the callback must write through to it. This shows that the
  // record works before the removal is tried.
  TweakSetCallback(&value, record);
  auto *live = space->GetObject(self)->GetComponent<BoxCollider>(EComponent::BoxCollider);
  EXPECT_FLOAT_EQ(live->m_width, 9.0f);
  space->GetObject(self)->RemoveComponent(EComponent::BoxCollider);
  testing::internal::CaptureStderr();
  value = 3.0f;
  TweakSetCallback(&value, record);
  // Ends this capture before the next one starts, since GoogleTest allows only one capture of
  // stderr at a time.
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("couldn't be found"), std::string::npos);
  // The reads say the same, once, though the bar reads its variables every frame.
  testing::internal::CaptureStderr();
  value = 0.0f;
  TweakGetCallback(&value, record);
  TweakGetCallback(&value, record);
  log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(value, 0.0f);
  const std::string missing = "Attempted to set a variable on an object which couldn't be found! Member: m_width";
  // Finds the first message, then searches on from its end. Two reads that yield one message leave
  // nothing more to find.
  std::size_t first = log.find(missing);
  // Has to stop the test on failure: adding to npos would wrap round and make the next search
  // start at a meaningless place.
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_EQ(log.find(missing, first + missing.size()), std::string::npos) << log;
  // Deleted by hand and then cleared, so the wrapper does not leave scope holding a pointer to a
  // deleted bar.
  Platform::Tweak::DeleteBar(bar.m_bar);
  bar.m_bar = nullptr;
}

namespace
{
  // Compares exactly, as untouched parts must not drift at all. A negative zero still equals zero
  // here.
  bool Same(const Vec3 &a, const Vec3 &b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
}

// Members whose one setter takes the whole record (a Vec2 of frames, the four
// direction bounds of a particle system): editing one part in the bar keeps
// the other parts as they were.
TEST_F(EditorTest, EditingOnePartOfARecordWithOneSetterKeepsTheOtherParts)
{
  GameSpace *space = MakeSpace("Arena", 1);
  Handle self = At(space, 0)->m_self;
  GameComponent *sprite = space->CreateComponent(EComponent::AniSprite);
  space->GetObject(self)->AddComponent(sprite);
  GameComponent *particles = space->CreateComponent(EComponent::ParticleSystem);
  space->GetObject(self)->AddComponent(particles);
  space->GetObject(self)->Initialize();
  // These look the component up at every use, so no pointer is held across the edits and frames.
  auto sprites = [&] { return space->GetObject(self)->GetComponent<AniSprite>(EComponent::AniSprite); };
  auto system = [&] { return space->GetObject(self)->GetComponent<ParticleSystem>(EComponent::ParticleSystem); };
  sprites()->m_frames = Vec2(3.0f, 5.0f);
  // All four are different, so a mix-up shows, and all have length 1, so a setter that normalizes
  // leaves the unedited ones as they are.
  const Vec3 bounds[4] = {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1), Vec3(-1, 0, 0)};
  system()->direction = ParticleOption<Vec3>{bounds[0], bounds[1], bounds[2], bounds[3]};
  SelectObject(space->GetObject(self));
  Frames(1);
  AntTweak::TBar *bar = m_tweak->GetBar(space->GetObject(self)->m_tweakHandle);
  ASSERT_NE(bar, nullptr);

  float seven = 7.0f;
  ASSERT_TRUE(Platform::Tweak::EditItem(bar->m_bar, "AniSprite-m_frames-Y", &seven));
  Frames(1);
  EXPECT_EQ(sprites()->m_frames.x, 3.0f);
  EXPECT_EQ(sprites()->m_frames.y, 7.0f);
  float two = 2.0f;
  ASSERT_TRUE(Platform::Tweak::EditItem(bar->m_bar, "AniSprite-m_frames-X", &two));
  Frames(1);
  EXPECT_EQ(sprites()->m_frames.x, 2.0f);
  // Must still be the 7 from the first edit; a 5 would mean the second edit wrote back an old copy
  // of the record.
  EXPECT_EQ(sprites()->m_frames.y, 7.0f);

  const char *names[4] = {"m_startMin", "m_startMax", "m_endMin", "m_endMax"};
  for (int edited = 0; edited < 4; ++edited)
  {
    // Restores all four bounds for each round, so an earlier edit cannot hide or cause a
    // difference.
    system()->direction = ParticleOption<Vec3>{bounds[0], bounds[1], bounds[2], bounds[3]};
    // Not of unit length: the setter still runs and normalizes the edited bound.
    Vec3 entered(0.0f, -4.0f, 0.0f);
    std::string name = std::string("ParticleSystem-direction-") + names[edited];
    ASSERT_TRUE(Platform::Tweak::EditItem(bar->m_bar, name.c_str(), &entered)) << name;
    Frames(1);
    const ParticleOption<Vec3> &now = system()->direction;
    // Same order as names and bounds, so one index means the same bound in all three.
    const Vec3 *got[4] = {&now.m_startMin, &now.m_startMax, &now.m_endMin, &now.m_endMax};
    for (int i = 0; i < 4; ++i)
    {
      // The entered (0, -4, 0) has length 4, so the edited bound becomes (0, -1, 0); the other
      // three must equal their starting values.
      Vec3 expected = i == edited ? Vec3(0.0f, -1.0f, 0.0f) : bounds[i];
      EXPECT_TRUE(Same(*got[i], expected)) << name << " changed bound " << i << " to " << got[i]->x << ", "
                                           << got[i]->y << ", " << got[i]->z;
    }
  }
}

TEST_F(EditorTest, RenamedSpaceReloadsUnderBothNames)
{
  TempContent content;
  GameSpace *space = MakeSpace("Alpha", 2);
  space->OpenTweakBar();
  Frames(1);
  AntTweak::TBar *bar = m_tweak->GetBar(space->m_tweakHandle);
  // Saved under the old name first, so that a file for each name exists later.
  Click(bar, "SaveSpace");
  EXPECT_TRUE(boost::filesystem::exists("content/data/spaces/Alpha.space"));
  Click(bar, "Name");
  // Selects the old text so that typing replaces it; without this "Beta" could be added to
  // "Alpha". The key 0x0D is Enter, which commits the name.
  CtrlKey('A');
  Type("Beta");
  Key(0x0D);
  EXPECT_EQ(space->GetName(), "Beta");
  EXPECT_EQ(m_engine->GetSpace("Beta"), space);
  EXPECT_EQ(m_engine->GetSpace("Alpha"), nullptr);
  // Saves again, now under the new name. The earlier file stays where it is.
  CtrlKey('S');
  EXPECT_TRUE(boost::filesystem::exists("content/data/spaces/Beta.space"));
  // The live space has to be gone before loading, or the lookup of "Beta" at the end could find it
  // instead of the loaded one.
  space->Destroy();
  Frames(2);
  EXPECT_NE(m_engine->m_factory.LoadSpaceFile("content/data/spaces/Alpha.space"), nullptr);
  EXPECT_NE(m_engine->m_factory.LoadSpaceFile("content/data/spaces/Beta.space"), nullptr);
  // With both files loaded, each must come back under its own name, so the second save has to
  // yield "Beta" and not the former name.
  EXPECT_NE(m_engine->GetSpace("Alpha"), nullptr);
  EXPECT_NE(m_engine->GetSpace("Beta"), nullptr);
}

TEST_F(EditorTest, SpaceNamesThatAreNoFileNamesAreRefused)
{
  // Also names the space reader would give back otherwise, control bytes,
  // and names too long for a save's temporary and backup.
  const std::vector<std::string> refused = {"../x",    "a/b",     "a\\b",    "..",      ".",
                                            "",        "Arena ",  "Arena\t", "Arena\r", "Are\x1bna",
                                            "Are\nna", std::string(CONTENT_NAME_LIMIT + 1, 'a'), std::string("Are\0na", 6)};
  // The last entry gives its length of 6 explicitly, which keeps the bytes after the embedded
  // null. Without it the string would end at "Are" and the null would never be tested.
  for (const std::string &bad : refused)
    EXPECT_FALSE(IsContentName(bad)) << bad;
  // Only trailing blanks are refused: a leading space is accepted, while "Arena " above is not.
  EXPECT_TRUE(IsContentName(" Arena"));
  // The limit is inclusive: a name of exactly that length passes, and one character more is in the
  // refused list.
  EXPECT_TRUE(IsContentName(std::string(CONTENT_NAME_LIMIT, 'a')));
  EXPECT_TRUE(IsContentName("Arena"));
}
