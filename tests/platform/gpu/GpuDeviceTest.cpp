/*
 * Drives the gpu device and context through real draws and checks the bytes read back, the
 * counters kept or the null returned. SetUp builds a flat-colour pipeline anew for each test, and
 * DrawQuad binds it, draws six vertices and leaves the target bound. Most tests make a target,
 * clear it, draw and then compare single pixels with values worked out by hand. The device and
 * context belong to the suite, so state set on the context outlasts the test that set it, and
 * tests that bind their own views or depth state unbind them at the end.
 */
#include "GpuFixture.h"

#include <cstring>
#include <vector>

#include "platform/gpu/FragmentCounter.h"
#include "platform/toolkit/CommonStates.h"

using namespace Platform;

namespace GpuTest
{
  namespace
  {
    // A full-target quad in one flat colour, through the module's own shader rules.
    const char kVertex[] = "layout(location = 0) in vec3 POSITION;\n"
                           "void main() { gl_Position = ToTarget(vec4(POSITION, 1.0)); }\n";
    // The std140 block is one vec4, 16 bytes, the same size as m_color, which DrawQuad binds at
    // slot 0.
    const char kPixel[] = "layout(std140) uniform PSConstants0 { vec4 Color; };\n"
                          "out vec4 Target;\n"
                          "void main() { Target = Color; }\n";
    // Samples the same centre point for each fragment, so the vertex shader need not pass texture
    // coordinates.
    const char kSampling[] = "uniform sampler2D Texture0;\n"
                             "out vec4 Target;\n"
                             "void main() { Target = texture(Texture0, vec2(0.5)); }\n";

    class Gpu : public GpuSuite
    {
    protected:
      void SetUp() override
      {
        // The length leaves out the array's closing null, so only the shader text is counted.
        m_vertex = s_device->CreateVertexShader(kVertex, sizeof(kVertex) - 1);
        m_pixel = s_device->CreatePixelShader(kPixel, sizeof(kPixel) - 1);
        // One element of three floats at offset 0, matching the vec3 that kVertex declares. The
        // layout is made against that same source.
        const InputElementDesc element{"POSITION", 0, Format::R32G32B32_Float, 0};
        m_layout = s_device->CreateInputLayout(&element, 1, kVertex, sizeof(kVertex) - 1);
        // Clockwise on the target (y down), so the design's default culling keeps it.
        const float quad[18] = {-1, 1, 0, 1, 1, 0, -1, -1, 0, -1, -1, 0, 1, 1, 0, 1, -1, 0};
        // Six vertices of three floats, two triangles that share the diagonal from top right to
        // bottom left. The buffer is not written again, unlike m_color below.
        m_quad = s_device->CreateBuffer({sizeof(quad), Usage::Default, BindVertexBuffer, false}, quad);
        m_color = s_device->CreateBuffer({16, Usage::Dynamic, BindConstantBuffer, true}, nullptr);
        ASSERT_TRUE(m_vertex && m_pixel && m_layout && m_quad && m_color);
      }

      // Sets everything the flat draw needs, but neither the depth-stencil state nor textures and
      // samplers: a caller that wants those sets them on the context first. A null pixel shader
      // means the flat-colour one, a null quad the full-target one at z 0, and a null blend is
      // passed on as it is.
      void DrawQuad(GpuRenderTargetView *target, const float color[4], const GpuBlendState *blend,
                    const Viewport &viewport, const GpuPixelShader *pixel = nullptr,
                    GpuDepthStencilView *depth = nullptr, GpuBuffer *quad = nullptr)
      {
        // Each draw overwrites all 16 bytes, so the old contents can be discarded and two draws in
        // a row may use different colours.
        std::memcpy(s_context->Map(m_color.get(), MapKind::WriteDiscard), color, 16);
        s_context->Unmap(m_color.get());
        s_context->OMSetRenderTargets(target, depth);
        s_context->RSSetViewports(1, &viewport);
        // Factors of one and a full sample mask, so neither changes what the blend state under
        // test gives.
        const float factor[4] = {1, 1, 1, 1};
        s_context->OMSetBlendState(blend, factor, 0xFFFFFFFFu);
        s_context->IASetInputLayout(m_layout.get());
        // The stride of 12 is three 4-byte floats. A quad passed in must have this layout and six
        // vertices, because Draw below asks for six.
        s_context->IASetVertexBuffers(quad ? quad : m_quad.get(), 12, 0);
        s_context->IASetPrimitiveTopology(PrimitiveTopology::TriangleList);
        s_context->VSSetShader(m_vertex.get());
        s_context->PSSetShader(pixel ? pixel : m_pixel.get());
        GpuBuffer *constants = m_color.get();
        s_context->PSSetConstantBuffers(0, 1, &constants);
        s_context->Draw(6, 0);
      }

      std::unique_ptr<GpuVertexShader> m_vertex;
      std::unique_ptr<GpuPixelShader> m_pixel;
      std::unique_ptr<GpuInputLayout> m_layout;
      std::unique_ptr<GpuBuffer> m_quad;
      std::unique_ptr<GpuBuffer> m_color;
    };
  }

  TEST_F(Gpu, TexturesKeepTheirTopRowFirst)
  {
    // Red and green on the top row, blue and white below. All four texels differ, so a read-back
    // that swapped rows or columns would not match.
    uint8_t pixels[2 * 2 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    Texture2DDesc desc;
    desc.width = desc.height = 2;
    desc.bindFlags = BindShaderResource | BindRenderTarget;
    // The pitch is 8 bytes: two texels of four bytes, with no padding between rows.
    SubresourceData data{pixels, 8};
    auto texture = s_device->CreateTexture2D(desc, &data);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(Read(texture.get()), std::vector<uint8_t>(pixels, pixels + sizeof(pixels)));
  }

  TEST_F(Gpu, ViewportCountsFromTheTopLeft)
  {
    Target target = MakeTarget(100, 100);
    const float clear[4] = {0, 0, 0, 0};
    s_context->ClearRenderTargetView(target.view.get(), clear);
    const float white[4] = {1, 1, 1, 1};
    // Covers x from 10 to 39 and y from 20 to 59. Counted from the bottom instead, it would cover
    // y from 40 to 79, and the check at (10, 20) would find 0.
    DrawQuad(target.view.get(), white, nullptr, {10, 20, 30, 40, 0, 1});
    const std::vector<uint8_t> rgba = Read(target.texture.get());
    // Reads the red byte, enough to tell white from the cleared black: (10, 20) is at (20 * 100 +
    // 10) * 4 = 8040.
    auto at = [&](int x, int y) { return rgba[(static_cast<size_t>(y) * 100 + x) * 4]; };
    // The first two checks are the opposite corners inside the viewport; the other four each step
    // one pixel past an edge, so an error of one in position or size shows.
    EXPECT_EQ(at(10, 20), 255);
    EXPECT_EQ(at(39, 59), 255);
    EXPECT_EQ(at(9, 20), 0);
    EXPECT_EQ(at(10, 19), 0);
    EXPECT_EQ(at(40, 59), 0);
    EXPECT_EQ(at(39, 60), 0);
  }

  TEST_F(Gpu, BlendFactorsCombineSourceAndDestination)
  {
    struct Case
    {
      const char *name;
      Blend src, dest;
      float source[4], destination[4];
      int expected[4];
    };
    // Expected bytes are source * src + destination * dest, scaled to 255. For the pre-multiplied
    // row, red is 0.5 + 0 * 0.5, giving 128, blue is 0 + 1 * 0.5, giving 128, and alpha is 0.5 + 1
    // * 0.5, giving 255. Alpha goes through the same factors as colour: the destination alpha row
    // expects 0.5 * 0.5, which is 64.
    const Case cases[] = {
      {"opaque", Blend::One, Blend::Zero, {0.2f, 0.4f, 0.6f, 1}, {1, 1, 1, 1}, {51, 102, 153, 255}},
      {"pre-multiplied over", Blend::One, Blend::InvSrcAlpha, {0.5f, 0, 0, 0.5f}, {0, 0, 1, 1}, {128, 0, 128, 255}},
      {"multiply", Blend::Zero, Blend::SrcColor, {0.5f, 1, 0.25f, 1}, {1, 1, 1, 1}, {128, 255, 64, 255}},
      {"destination alpha", Blend::Zero, Blend::DestAlpha, {0, 0, 0, 0}, {1, 0.5f, 1, 0.5f}, {128, 64, 128, 64}},
      {"additive", Blend::One, Blend::One, {0.25f, 0.25f, 0, 0}, {0.5f, 0, 0, 1}, {191, 64, 0, 255}},
    };
    Target target = MakeTarget(8, 8);
    for (const Case &c : cases)
    {
      SCOPED_TRACE(c.name);
      auto blend = s_device->CreateBlendState(CommonStates::MakeBlend(c.src, c.dest));
      // The clear colour stands in as the blend's destination, and it also wipes the previous case
      // from the shared target.
      s_context->ClearRenderTargetView(target.view.get(), c.destination);
      DrawQuad(target.view.get(), c.source, blend.get(), {0, 0, 8, 8, 0, 1});
      const std::vector<uint8_t> rgba = Read(target.texture.get());
      // Pixel 27 of an 8-wide target is column 3, row 3, well inside the quad. The tolerance of 2
      // leaves room for rounding, both in the stored destination and in the blended result.
      for (int channel = 0; channel < 4; ++channel)
        EXPECT_NEAR(rgba[4 * 27 + channel], c.expected[channel], 2) << channel;
    }
  }

  TEST_F(Gpu, SingleLevelTextureSamplesWithAMipSampler)
  {
    uint8_t pixel[4] = {10, 200, 30, 255};
    Texture2DDesc desc;
    desc.width = desc.height = 1;
    SubresourceData data{pixel, 4};
    auto texture = s_device->CreateTexture2D(desc, &data);
    auto view = s_device->CreateShaderResourceView(texture.get());
    SamplerDesc samplerDesc;
    // The filter asks for mip levels the 1x1 texture does not have. OpenGL samples a texture as
    // black when its mip chain is incomplete for the filter, so the module has to account for the
    // single level.
    samplerDesc.filter = Filter::MinMagMipLinear;
    auto sampler = s_device->CreateSamplerState(samplerDesc);
    auto sampling = s_device->CreatePixelShader(kSampling, sizeof(kSampling) - 1);
    ASSERT_TRUE(view && sampler && sampling);
    const GpuShaderResourceView *views[1] = {view.get()};
    const GpuSamplerState *samplers[1] = {sampler.get()};
    // Bound before DrawQuad, which leaves texture and sampler slots alone.
    s_context->PSSetShaderResources(0, 1, views);
    s_context->PSSetSamplers(0, 1, samplers);
    Target target = MakeTarget(4, 4);
    const float black[4] = {0, 0, 0, 1};
    s_context->ClearRenderTargetView(target.view.get(), black);
    // Both the clear and the constant colour are black, so the 10 and 200 checked below can only
    // come from the texture.
    DrawQuad(target.view.get(), black, nullptr, {0, 0, 4, 4, 0, 1}, sampling.get());
    const std::vector<uint8_t> rgba = Read(target.texture.get());
    EXPECT_NEAR(rgba[0], 10, 1);
    EXPECT_NEAR(rgba[1], 200, 1);
    // The context outlives this test but the view does not, so the slot is emptied before the view
    // is destroyed.
    const GpuShaderResourceView *none[1] = {nullptr};
    s_context->PSSetShaderResources(0, 1, none);
  }

  TEST_F(Gpu, FailuresGiveNull)
  {
    const char broken[] = "void main() { this is not GLSL }";
    EXPECT_EQ(s_device->CreateVertexShader(broken, sizeof(broken) - 1), nullptr);
    EXPECT_EQ(s_device->CreatePixelShader(nullptr, 0), nullptr);
    // Given no size, the description must be refused rather than yield an empty texture.
    Texture2DDesc empty;
    EXPECT_EQ(s_device->CreateTexture2D(empty, nullptr), nullptr);
    EXPECT_EQ(s_device->CreateBuffer({0, Usage::Default, BindVertexBuffer, false}, nullptr), nullptr);
    // kVertex declares only POSITION, so an element that names another input must make the whole
    // layout fail; COLOR below is held to the same.
    const InputElementDesc unknown{"NORMAL", 0, Format::R32G32B32_Float, 0};
    EXPECT_EQ(s_device->CreateInputLayout(&unknown, 1, kVertex, sizeof(kVertex) - 1), nullptr);
    const InputElementDesc missing{"COLOR", 0, Format::R32G32B32A32_Float, 0};
    EXPECT_EQ(s_device->CreateInputLayout(&missing, 1, kVertex, sizeof(kVertex) - 1), nullptr);
    Texture2DDesc depthOnly;
    depthOnly.width = depthOnly.height = 4;
    depthOnly.format = Format::D32_Float;
    depthOnly.bindFlags = BindDepthStencil;
    auto depth = s_device->CreateTexture2D(depthOnly, nullptr);
    // A texture bound for depth only must refuse a colour view, while the next line shows that the
    // same texture does give a depth view, so the null is not due to a failed texture.
    EXPECT_EQ(s_device->CreateRenderTargetView(depth.get()), nullptr);
    EXPECT_NE(s_device->CreateDepthStencilView(depth.get()), nullptr);
  }

  TEST_F(Gpu, DrawCallsAreCounted)
  {
    Target target = MakeTarget(8, 8);
    // The count lives on the shared context and would otherwise include draws of earlier tests.
    s_context->ResetDrawCallCount();
    const float white[4] = {1, 1, 1, 1};
    DrawQuad(target.view.get(), white, nullptr, {0, 0, 8, 8, 0, 1});
    DrawQuad(target.view.get(), white, nullptr, {0, 0, 8, 8, 0, 1});
    EXPECT_EQ(s_context->GetDrawCallCount(), 2u);
  }

  // What a benchmark holds against a peer's fill: the fragments a draw writes
  // (a viewport's, clipped by nothing else) and the pixels a clear covers,
  // a rectangle's cut to the target and an empty one nothing.
  TEST_F(Gpu, FillIsCountedInPixels)
  {
    Target target = MakeTarget(100, 50);
    const float white[4] = {1, 1, 1, 1};
    FragmentCounter counter;
    counter.Begin();
    DrawQuad(target.view.get(), white, nullptr, {10, 5, 30, 20, 0, 1});
    DrawQuad(target.view.get(), white, nullptr, {0, 0, 100, 50, 0, 1});
    // 600 fragments and 5000 make 5600. The second quad covers the first one's pixels again and
    // they count twice, so this is fill, not area covered.
    EXPECT_EQ(counter.End(), 30u * 20u + 100u * 50u);

    const float clear[4] = {0, 0, 0, 0};
    struct Case
    {
      const char *name;
      std::vector<Rect> rects;
      uint64_t pixels;
    };
    // Rectangles are left, top, right, bottom. The third is cut to x 0 to 100 and y 40 to 50,
    // which leaves 1000 pixels; in the last row one has no width and the other starts past the
    // right edge. An empty list selects the call without rectangles.
    const Case cases[] = {
      {"whole target", {}, 100u * 50u},
      {"inside", {{10, 10, 20, 30}}, 10u * 20u},
      {"over the edges", {{-10, 40, 120, 60}}, 100u * 10u},
      {"empty and outside", {{5, 5, 5, 9}, {200, 0, 300, 10}}, 0u},
    };
    for (const Case &c : cases)
    {
      SCOPED_TRACE(c.name);
      // ClearedPixels is a running total, so each case is measured as a difference.
      const uint64_t before = ClearedPixels();
      if (c.rects.empty())
        s_context->ClearRenderTargetView(target.view.get(), clear);
      else
        s_context->ClearRenderTargetView(target.view.get(), clear, c.rects.data(), c.rects.size());
      EXPECT_EQ(ClearedPixels() - before, c.pixels);
    }
  }

  // A depth clear may wait for the first draw that tests depth, but that draw
  // must see the cleared value, whatever was written before the clear.
  TEST_F(Gpu, DepthClearsReachTheNextDepthTestedDraw)
  {
    Target target = MakeTarget(8, 8);
    Texture2DDesc depthDesc;
    depthDesc.width = depthDesc.height = 8;
    depthDesc.format = Format::D32_Float;
    depthDesc.bindFlags = BindDepthStencil;
    auto depthTexture = s_device->CreateTexture2D(depthDesc, nullptr);
    ASSERT_NE(depthTexture, nullptr);
    auto depth = s_device->CreateDepthStencilView(depthTexture.get());
    // The draws below count on the default description testing depth so that a smaller z passes.
    auto test = s_device->CreateDepthStencilState(DepthStencilDesc{});
    ASSERT_TRUE(depth && test);
    // The same corners and winding as the fixture's quad, at a constant z.
    auto quadAt = [](float z) {
      const float quad[18] = {-1, 1, z, 1, 1, z, -1, -1, z, -1, -1, z, 1, 1, z, 1, -1, z};
      return s_device->CreateBuffer({sizeof(quad), Usage::Default, BindVertexBuffer, false}, quad);
    };
    auto near = quadAt(0.5f), far = quadAt(0.7f);
    const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1}, blue[4] = {0, 0, 1, 1};
    const float black[4] = {0, 0, 0, 1};
    s_context->ClearRenderTargetView(target.view.get(), black);
    // DrawQuad does not touch this state, so it holds for all three draws until it is reset at the
    // end.
    s_context->OMSetDepthStencilState(test.get(), 0);
    s_context->ClearDepthStencilView(depth.get(), 1.0f);
    DrawQuad(target.view.get(), red, nullptr, {0, 0, 8, 8, 0, 1}, nullptr, depth.get(), near.get());
    EXPECT_EQ(Read(target.texture.get())[4 * 27], 255) << "the first clear did not reach the first draw";

    // Depth is 0.5 now: once cleared to 1 again, the farther quad passes.
    s_context->ClearDepthStencilView(depth.get(), 1.0f);
    // At 0.7 this quad would fail against the 0.5 left by the red one, so green appears only if
    // the second clear took effect.
    DrawQuad(target.view.get(), green, nullptr, {0, 0, 8, 8, 0, 1}, nullptr, depth.get(), far.get());
    EXPECT_EQ(Read(target.texture.get())[4 * 27 + 1], 255) << "the second clear was lost";

    // Cleared to 0.2, the quad at 0.5 fails the test.
    s_context->ClearDepthStencilView(depth.get(), 0.2f);
    DrawQuad(target.view.get(), blue, nullptr, {0, 0, 8, 8, 0, 1}, nullptr, depth.get(), near.get());
    const std::vector<uint8_t> rgba = Read(target.texture.get());
    // Green must survive from the previous draw, since 0.5 lies behind 0.2; blue here would mean
    // the old clear value of 1 was used again.
    EXPECT_EQ(rgba[4 * 27 + 1], 255);
    EXPECT_EQ(rgba[4 * 27 + 2], 0) << "the clear's value was not the one given";
    // The state and views are locals about to be destroyed, so the shared context must let go of
    // them first.
    s_context->OMSetDepthStencilState(nullptr, 0);
    s_context->OMSetRenderTargets(nullptr, nullptr);
  }
}
