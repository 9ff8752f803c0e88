// A file may name a missing texture on every object it holds. Each name
// draws the fallback, by the fallback's own id, keeping nothing of its own,
// and the file's read reports them a few times and then counts them, as it
// does any other fault repeated block after block.
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <fstream>
#include <set>
#include <string>

#include "engine/debug/RepeatReport.h"
#include "components/graphics/Sprite.h"
#include "engine/factory/Factory.h"
#include "systems/graphics/GraphicsEngineFixture.h"
#include "types/space/GameSpace.h"
#include "support/TextCount.h"

namespace Framework::Testing
{
  namespace
  {
    class MissingTextures : public GraphicsEngineTest
    {
    protected:
      // The distinct images the loaded textures draw.
      std::size_t Images() const
      {
        std::set<const void *> images;
        for (const auto &[name, handle] : m_graphics->m_textures)
          if (const DirectVantor::Texture *texture = m_graphics->GetRenderer()->GetTexture(handle))
            if (texture->m_shaderResourceView)
              images.insert(texture->m_shaderResourceView.get());
        return images.size();
      }
    };

    TEST_F(MissingTextures, AnswerTheFallbackAndAreReportedThroughTheFilesCap)
    {
      const int objects = 2000;
      std::string text = "Missing\r\n";
      for (int i = 0; i < objects; ++i)
        text += "GameObject\r\n{\r\n  name std::string \"Object" + std::to_string(i) +
                "\"\r\n  archetype std::string \"\"\r\n  Sprite\r\n  {\r\n    m_spriteName std::string \"missing_" +
                std::to_string(i) + ".png\"\r\n  }\r\n}\r\n";
      const boost::filesystem::path path =
          boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("quorvik-missing-%%%%%%%%.space");
      std::ofstream(path.string(), std::ios::binary) << text;

      const std::size_t imagesBefore = Images();
      const std::size_t texturesBefore = m_graphics->m_textures.size();
      testing::internal::CaptureStdout();
      testing::internal::CaptureStderr();
      GameSpace *space = m_engine->m_factory.LoadSpaceFile(path.string());
      const std::string out = testing::internal::GetCapturedStdout();
      const std::string err = testing::internal::GetCapturedStderr();
      ASSERT_NE(space, nullptr) << out.substr(0, 2000);
      ASSERT_EQ(space->GetObjectPool().Count(), static_cast<std::size_t>(objects));
      // A name of no file keeps no record of its own: it answers the
      // fallback's id, drawn at the fallback's size.
      EXPECT_EQ(m_graphics->m_textures.size(), texturesBefore) << "a name of no file grows the texture table";
      EXPECT_LE(Images(), imagesBefore) << "every missing name draws the one fallback";
      for (std::size_t i = 0; i < space->GetObjectPool().Count(); ++i)
      {
        GameObject *object = space->GetObjectPool().GetAs<GameObject>(i);
        const Sprite *sprite = object ? object->GetComponent<Sprite>(EComponent::Sprite) : nullptr;
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->m_texture, m_graphics->FallbackTexture());
        EXPECT_EQ(sprite->m_textureSize.x, 64.0f);
      }

      const int shown = RepeatReport::s_defaultShown;
      EXPECT_EQ(TestSupport::CountOf(out, "cannot be loaded;"), static_cast<std::size_t>(shown)) << out.substr(0, 3000);
      EXPECT_EQ(TestSupport::CountOf(out, "textures that cannot be loaded: " + std::to_string(objects - shown) +
                               " more of these were not logged"),
                1u)
          << out.substr(0, 3000);
      EXPECT_LT(TestSupport::CountOf(out, "\n") + TestSupport::CountOf(err, "\n"), 20u) << out.substr(0, 3000);

      // A reload reads every file again; the missing names, which keep
      // nothing, are not read again.
      testing::internal::CaptureStdout();
      m_graphics->ReloadTextures();
      const std::string reloaded = testing::internal::GetCapturedStdout();
      EXPECT_LE(Images(), imagesBefore);
      EXPECT_EQ(TestSupport::CountOf(reloaded, "missing_"), 0u) << reloaded.substr(0, 3000);

      boost::system::error_code ignored;
      boost::filesystem::remove(path, ignored);
    }
  }
}
