/*
 * Checks that the sprite batch's shortcuts for a freshly cleared target give the same bytes as
 * ordinary blending. Draw renders a list of sprites to a new 64x64 target, ends the batch in one
 * of three ways and returns the pixels. Each test runs it twice on the same sprites and clear
 * colour, once blended as the reference and once through the shortcut, then counts the bytes that
 * differ. It also counts the colour bytes drawn, because two blank pictures would match as well.
 */
#include "platform/gpu/GpuFixture.h"

#include "platform/toolkit/CommonStates.h"
#include "platform/toolkit/SpriteBatch.h"

using namespace Platform;

namespace GpuTest
{
  namespace
  {
    class SpriteBatchSuite : public GpuSuite
    {
    protected:
      struct Sprite
      {
        int texture;  // 0 or 1
        float x, y, scale, rotation;
        Float4 color;
      };

      // A 4x4 texture of pre-multiplied texels, opaque in its middle and
      // translucent at its rim, so blending shows wherever sprites meet.
      static std::unique_ptr<GpuTexture2D> MakeTexture(uint8_t r, uint8_t g, uint8_t b)
      {
        uint8_t pixels[4 * 4 * 4];
        for (int y = 0; y < 4; ++y)
          for (int x = 0; x < 4; ++x)
          {
            // Twelve of the sixteen texels are rim. With alpha 96, a green of 40 is stored as 40 *
            // 96 / 255 = 15, so no colour exceeds its alpha, as pre-multiplied blending expects.
            const bool rim = x == 0 || y == 0 || x == 3 || y == 3;
            const int alpha = rim ? 96 : 255;
            uint8_t *p = &pixels[(y * 4 + x) * 4];
            p[0] = static_cast<uint8_t>(r * alpha / 255);
            p[1] = static_cast<uint8_t>(g * alpha / 255);
            p[2] = static_cast<uint8_t>(b * alpha / 255);
            p[3] = static_cast<uint8_t>(alpha);
          }
        Texture2DDesc desc;
        desc.width = desc.height = 4;
        desc.bindFlags = BindShaderResource;
        // Rows are 16 bytes apart: four texels of four bytes.
        SubresourceData data{pixels, 16};
        return s_device->CreateTexture2D(desc, &data);
      }

      // The sprites drawn onto a 64x64 target cleared to the given colour,
      // through End or EndOntoClear, and read back.
      enum class Ending
      {
        // How Draw closes the batch: End, EndOntoClear, or EndOntoBlackLitBy with an all-white
        // light.
        Blended,
        OntoClear,
        LitByWhite,
      };
      // Maps the flag to an ending and passes it on. An Ending does not convert to bool, so the
      // two overloads cannot be confused.
      static std::vector<uint8_t> Draw(const std::vector<Sprite> &sprites, const GpuBlendState *blend,
                                       const float clear[4], bool ontoClear, bool keepAlpha)
      {
        return Draw(sprites, blend, clear, ontoClear ? Ending::OntoClear : Ending::Blended, keepAlpha);
      }
      // keepAlpha matters only for OntoClear; the other endings ignore it.
      static std::vector<uint8_t> Draw(const std::vector<Sprite> &sprites, const GpuBlendState *blend,
                                       const float clear[4], Ending ending, bool keepAlpha = true)
      {
        // Static, so the textures and their views are made on the first call and the compared
        // pictures sample the very same ones.
        static auto red = MakeTexture(255, 40, 20), blue = MakeTexture(30, 60, 255);
        static auto redView = s_device->CreateShaderResourceView(red.get());
        static auto blueView = s_device->CreateShaderResourceView(blue.get());
        Target target = MakeTarget(64, 64);
        // The shortcuts rely on the target holding just the clear colour, so the clear comes
        // before any sprite is drawn.
        s_context->ClearRenderTargetView(target.view.get(), clear);
        s_context->OMSetRenderTargets(target.view.get(), nullptr);
        Viewport viewport;
        viewport.width = viewport.height = 64.0f;
        s_context->RSSetViewports(1, &viewport);
        SpriteBatch batch(s_device.get(), s_context.get());
        batch.Begin(SpriteSortMode::BackToFront, blend);
        // The origin {2, 2} is the middle of the 4x4 texture, so x and y place the sprite's centre
        // and it turns about that point. At scale 4 a sprite at (12, 12) covers 4 to 20 on both
        // axes.
        for (const Sprite &s : sprites)
          batch.Draw(s.texture ? blueView.get() : redView.get(), {s.x, s.y}, nullptr, s.color, s.rotation, {2, 2},
                     {s.scale, s.scale});
        if (ending == Ending::OntoClear)
          batch.EndOntoClear(nullptr, 0, keepAlpha);
        else if (ending == Ending::LitByWhite)
        {
          static auto light = [] {
            // Each channel is 255, so multiplying by this light changes nothing and the lit
            // picture can be held against the plain one.
            const std::vector<uint8_t> white(4 * 4 * 4, 255);
            Texture2DDesc desc;
            desc.width = desc.height = 4;
            desc.bindFlags = BindShaderResource;
            SubresourceData data{white.data(), 16};
            return s_device->CreateTexture2D(desc, &data);
          }();
          static auto lightView = s_device->CreateShaderResourceView(light.get());
          static auto sampler = s_device->CreateSamplerState(SamplerDesc{});
          batch.EndOntoBlackLitBy(lightView.get(), sampler.get());
        }
        else
          batch.End();
        // Unbinds the target before it is read back and destroyed on return.
        s_context->OMSetRenderTargets(nullptr, nullptr);
        return Read(target.texture.get());
      }
    };
  }

  // Onto a cleared target, the sprites that are written rather than blended
  // leave every byte as blending them would: apart or overlapping, of one
  // texture or two, pre-multiplied or additive, onto transparent or opaque
  // black.
  TEST_F(SpriteBatchSuite, EndingOntoAClearTargetDrawsWhatBlendingDraws)
  {
    const Float4 white{1, 1, 1, 1}, half{0.5f, 0.5f, 0.5f, 0.5f};
    struct Case
    {
      const char *name;
      std::vector<Sprite> sprites;
    };
    // In the last row the two red sprites span x 0 to 16 and 16 to 32, meeting without overlap,
    // and the blue one spans 8 to 24 across the seam.
    const std::vector<Case> cases = {
      {"apart", {{0, 12, 12, 4, 0, white}, {0, 44, 20, 3, 0.7f, half}, {0, 20, 48, 5, 0, white}}},
      {"overlapping", {{0, 20, 20, 6, 0, white}, {0, 28, 24, 6, 0.3f, half}, {0, 40, 40, 3, 0, white}}},
      {"two textures", {{0, 16, 16, 5, 0, white}, {1, 24, 20, 5, 0, half}, {0, 48, 48, 4, 1.0f, white}}},
      {"touching edges", {{0, 8, 8, 4, 0, white}, {0, 24, 8, 4, 0, white}, {1, 16, 8, 4, 0, half}}},
    };
    auto additive = s_device->CreateBlendState(CommonStates::MakeBlend(Blend::One, Blend::One));
    auto over = s_device->CreateBlendState(CommonStates::MakeBlend(Blend::One, Blend::InvSrcAlpha));
    const float transparent[4] = {0, 0, 0, 0}, opaqueBlack[4] = {0, 0, 0, 1};
    for (const Case &c : cases)
      for (const GpuBlendState *blend : {over.get(), additive.get()})
        for (bool keepAlpha : {false, true})
        {
          SCOPED_TRACE(std::string(c.name) + (blend == over.get() ? ", over" : ", additive") +
                       (keepAlpha ? ", onto opaque black" : ", onto transparent"));
          // keepAlpha goes with the opaque clear: there the target's alpha of 1 has to survive,
          // while on transparent black the sprites' own alpha is the result.
          const float *clear = keepAlpha ? opaqueBlack : transparent;
          const std::vector<uint8_t> blended = Draw(c.sprites, blend, clear, false, false);
          const std::vector<uint8_t> written = Draw(c.sprites, blend, clear, true, keepAlpha);
          ASSERT_EQ(blended.size(), written.size());
          size_t differing = 0, lit = 0;
          for (size_t i = 0; i < blended.size(); ++i)
          {
            differing += blended[i] != written[i];
            // Alpha is left out of this count, as on opaque black it is 255 even where no sprite
            // was drawn.
            lit += i % 4 != 3 && blended[i] != 0;
          }
          // No tolerance here: a difference of one in a single byte fails the case.
          EXPECT_EQ(differing, 0u);
          EXPECT_GT(lit, 0u) << "nothing was drawn";
        }
  }

  // A lone sprite lit as it is written onto opaque black, by a light of full
  // white, leaves every byte (alpha included) as blending it there does.
  TEST_F(SpriteBatchSuite, ALitWriteOntoOpaqueBlackDrawsWhatBlendingDraws)
  {
    const Float4 white{1, 1, 1, 1}, half{0.5f, 0.5f, 0.5f, 0.5f};
    auto over = s_device->CreateBlendState(CommonStates::MakeBlend(Blend::One, Blend::InvSrcAlpha));
    const float opaqueBlack[4] = {0, 0, 0, 1};
    // The first sprite is upright at full colour; the second uses the other texture, turned by 0.6
    // radians at half strength, so partly covered edges and translucent texels are compared too.
    for (const Sprite &sprite : {Sprite{0, 32, 32, 6, 0, white}, Sprite{1, 30, 34, 8, 0.6f, half}})
    {
      SCOPED_TRACE(sprite.texture ? "translucent and turned" : "opaque");
      const std::vector<uint8_t> blended = Draw({sprite}, over.get(), opaqueBlack, Ending::Blended);
      const std::vector<uint8_t> lit = Draw({sprite}, over.get(), opaqueBlack, Ending::LitByWhite);
      ASSERT_EQ(blended.size(), lit.size());
      size_t differing = 0, drawn = 0;
      for (size_t i = 0; i < blended.size(); ++i)
      {
        differing += blended[i] != lit[i];
        // Counts colour bytes only, because the clear already sets alpha to 255 everywhere.
        drawn += i % 4 != 3 && blended[i] != 0;
      }
      EXPECT_EQ(differing, 0u);
      EXPECT_GT(drawn, 0u) << "nothing was drawn";
    }
  }
}
