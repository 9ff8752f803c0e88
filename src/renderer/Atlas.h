#pragma once

#include <istream>
#include <string>
#include <unordered_map>
#include <vector>

namespace DirectVantor
{
  struct FrameRect
  {
    float u0 = 0.0f;
    float v0 = 0.0f;
    float u1 = 0.0f;
    float v1 = 0.0f;
  };

  // One animation sequence: the frame size and the frames' texture rectangles.
  struct Sequence
  {
    float frameWidth = 0.0f;
    float frameHeight = 0.0f;
    std::vector<FrameRect> frames;
  };

  using SequenceMap = std::unordered_map<std::string, Sequence>;

  // An animation atlas: the image it cuts up and the sequences of its entities.
  struct Atlas
  {
    std::string textureName;
    std::unordered_map<std::string, SequenceMap> entities;
  };

  // Reads the atlas text format. False, with the reason in `error`, for a file
  // that is empty, that opens a sequence outside any entity, whose frame block
  // is not closed, or whose frame lacks its second corner; the atlas is then
  // left empty so nothing half-read is used.
  // Lines it reads as 0s or passes over are kept: the first of them, with
  // its line number, goes to `skipped` when given.
  bool ParseAtlas(std::istream &in, Atlas &atlas, std::string &error, std::string *skipped = nullptr);
}
