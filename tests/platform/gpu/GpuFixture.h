/*
 * Gives gpu tests one device, context and swap chain on a window, made once per suite and held in
 * static members that its tests share. MakeTarget and Read use them, so they work only between the
 * suite's set-up and tear-down.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/gpu/GpuDevice.h"
#include "platform/window/Window.h"

namespace GpuTest
{
  // A hidden window with the gpu module's device on it, for one suite.
  class GpuSuite : public ::testing::Test
  {
  protected:
    static void SetUpTestSuite()
    {
      ASSERT_TRUE(Platform::InitVideo());
      s_window = std::make_unique<Platform::Window>();
      ASSERT_TRUE(s_window->Create("gpu test", 320, 240));
      Platform::SwapChainDesc desc;
      desc.width = 320;
      desc.height = 240;
      ASSERT_TRUE(Platform::CreateDeviceAndSwapChain(s_window->GetNative(), desc, s_device, s_context, s_swapChain));
    }

    static void TearDownTestSuite()
    {
      // Released in the reverse of the order they were made: the swap chain and context go before
      // the device, and the window they were created on goes last.
      s_swapChain.reset();
      s_context.reset();
      s_device.reset();
      s_window.reset();
    }

    struct Target
    {
      std::unique_ptr<Platform::GpuTexture2D> texture;
      std::unique_ptr<Platform::GpuRenderTargetView> view;
    };

    // If the texture cannot be made, both members stay null, and a failed view leaves only the
    // view null; nothing is reported here.
    static Target MakeTarget(uint32_t width, uint32_t height)
    {
      Platform::Texture2DDesc desc;
      desc.width = width;
      desc.height = height;
      desc.bindFlags = Platform::BindRenderTarget | Platform::BindShaderResource;
      Target target;
      target.texture = s_device->CreateTexture2D(desc, nullptr);
      if (target.texture)
        target.view = s_device->CreateRenderTargetView(target.texture.get());
      return target;
    }

    // A failed read marks the test as failed but does not stop it, and the caller still gets the
    // vector.
    static std::vector<uint8_t> Read(const Platform::GpuTexture2D *texture)
    {
      std::vector<uint8_t> rgba;
      EXPECT_TRUE(s_context->ReadBack(texture, rgba));
      return rgba;
    }

    static inline std::unique_ptr<Platform::Window> s_window;
    static inline std::unique_ptr<Platform::GpuDevice> s_device;
    static inline std::unique_ptr<Platform::GpuDeviceContext> s_context;
    static inline std::unique_ptr<Platform::GpuSwapChain> s_swapChain;
  };
}
