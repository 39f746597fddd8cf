// A deterministic busy game screen and the template pictures the benchmark searches in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/image.h"

namespace orvane::bench {

struct NamedPicture {
  std::string name;  // as the routines write it; empty for the list's empty entry
  engine::Image image;
};

// 1280x800: shaded panels, gradients, noise and small bright strokes, like a busy game scene.
engine::Image BusyScreen();

// The close list with the map's close button (36 names, one of them empty), templates 10x10 to
// 40x30, the largest last.
std::vector<NamedPicture> CloseList();
// The 9-name cart list (an empty first name, then 8 pictures in the folder 国家车).
std::vector<NamedPicture> CartList();

// A quest-tracker line as the quest routines search it: 64x14, a dark shaded strip with bright
// glyph strokes, written as the one-name list "任务线.bmp".
std::vector<NamedPicture> QuestLine();

// The names of a "|"-separated list, each drawn as a button of 10x10 to 40x30 (an empty name keeps
// its place with no picture), different for every `seed`.
std::vector<NamedPicture> ButtonList(const std::string& names, uint64_t seed);

// Draws a `size` x `size` square of noise into `pixels` (rows `stride` apart, `w` x `h` of them)
// at a place inside it, both chosen by `frame`: what changes from one capture to the next.
void DrawMovingNoise(uint32_t* pixels, int w, int h, std::ptrdiff_t stride, uint64_t frame, int size = 32);

// Copies `picture` into `screen` with its top-left corner at (x, y).
void Plant(engine::Image& screen, const engine::Image& picture, int x, int y);

// Writes the non-empty pictures as BMP files under `folder` (names with '\\' make subfolders).
void WritePictures(const std::string& folder, const std::vector<NamedPicture>& pictures);

// The names joined by '|', with each folder separator written as two backslashes.
std::string JoinNames(const std::vector<NamedPicture>& pictures);

}  // namespace orvane::bench
