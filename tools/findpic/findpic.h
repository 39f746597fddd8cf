// The search try-out: one FindPicE (or FindStrE) made through the component's contract, timed, and
// for a miss each template's (word's) closest place and matched fraction (the component's optional
// FindPicBest, FindStrBest).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "automation/component_object.h"
#include "automation/primitives.h"
#include "engine/backend.h"

namespace orvane::tools {

struct FindPicRequest {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // inclusive, as the routines write them
  std::string list;
  std::string delta = "505050";
  double similarity = 0.9;
  int direction = 0;
  // Set for a word search: `list` then holds dictionary words, drawn in these colours
  // ("RRGGBB-DDDDDD|…"), and delta and direction are not used.
  std::string colours;
  bool words() const { return !colours.empty(); }
};

struct FindPicOutcome {
  std::string result;            // as the component gave it
  double milliseconds = 0;       // the search call alone
  std::vector<std::string> names;  // the list's names (words), in order
  std::vector<BestPlace> best;   // on a miss; empty when the component cannot tell them
};

FindPicOutcome TryFindPic(ComponentObject& component, const FindPicRequest& request);

// What the tool prints.
std::string FormatOutcome(const FindPicRequest& request, const FindPicOutcome& outcome);

// `region` (the request's region as captured, its first pixel at x1, y1) with the hit, or each
// template's best place, boxed and labelled with the list index (and the fraction on a miss).
// Template sizes come from `folder`, resolved as the engine resolves names; word sizes from its
// dictionary "zk.txt".
void MarkOutcome(engine::Image& region, const FindPicRequest& request, const FindPicOutcome& outcome,
                 const std::string& folder);

// A backend that shows a fixed picture and sends nowhere: searches in a saved screenshot.
class PictureBackend final : public engine::InputlessBackend {
 public:
  explicit PictureBackend(engine::Image image) : image_(std::move(image)) {}
  bool Size(int& width, int& height) override;
  bool Capture(int x, int y, int w, int h, engine::Image& out) override;

 private:
  engine::Image image_;
};

}  // namespace orvane::tools
