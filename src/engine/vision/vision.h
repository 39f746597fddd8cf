// The seeing half of the automation component: template pictures and dictionary text, searched in
// an image that the caller has already captured.
//
// Both searches take the captured region itself: `image` pixel (0, 0) lies at (origin_x, origin_y)
// in window coordinates, and results are given in window coordinates as "index|x|y", or "-1|-1|-1"
// when nothing matched. A template or word must lie wholly inside `image`.
//
// Every function here may be called from any number of threads at once.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/image.h"

namespace orvane::vision {

inline constexpr const char* kNotFound = "-1|-1|-1";

// Searches the "|"-separated template `names` (BMP files resolved under `folder`, see ResolveName in
// names.h). A pixel matches when each of its channels differs from the template's by at most the
// channel of `delta` ("RRGGBB" hex); a place matches when at least `similarity` of the template's
// pixels match. The first name in list order that matches anywhere wins, at its first place in scan
// order: direction 3 scans rows from the bottom, each from the right; every other direction rows
// from the top, each from the left. Empty or missing names keep their index and never match.
std::string FindPic(const engine::ImageView& image, int origin_x, int origin_y,
                    const std::string& folder, const std::string& names, const std::string& delta,
                    double similarity, int direction);

// For each template of `names`, in list order, where it comes closest to matching in `image`:
// "x,y,fraction" (window coordinates; the fraction of its pixels within `delta` there, cut to 4
// decimals, so the place matches at any similarity up to the fraction shown), joined by "|";
// "-1,-1,-1" for a name with no picture or a picture larger than the image. "" when `delta` is not
// six hex digits. A diagnostic: about ten searches for each template, each for a place with at most
// so many differing pixels, so some ten times as slow as FindPic.
std::string FindPicBest(const engine::ImageView& image, int origin_x, int origin_y,
                        const std::string& folder, const std::string& names,
                        const std::string& delta);

class Dictionary;

// Loads the dictionary file `name` (resolved under `folder` like template names). Decoded once per
// process and shared by every caller; a changed file is read again. Null when the file is missing
// or not a dictionary (logged).
std::shared_ptr<const Dictionary> LoadDictionary(const std::string& folder, const std::string& name);

// Searches the "|"-separated `words`. Ink pixels are those within any of the "|"-separated colour
// ranges "RRGGBB-DDDDDD" (centre and per-channel tolerance). A word is found as a dictionary entry
// with that label, or as the entries of its characters laid side by side; a place matches when at
// least `similarity` of the entry's pixels agree with the image on ink or no ink. The first word in
// list order found anywhere wins, at its first place in scan order (rows from the top, each from the
// left).
std::string FindStr(const engine::ImageView& image, int origin_x, int origin_y,
                    const Dictionary& dict, const std::string& words, const std::string& colours,
                    double similarity);

// For each of the "|"-separated `words`, in list order, where it comes closest to matching in
// `image`, over all its forms (see FindStr): "x,y,fraction" (window coordinates; the fraction of the
// form's pixels, ink or not, that agree with the image there, cut to 4 decimals, so the place matches
// at any similarity up to the fraction shown), joined by "|"; "-1,-1,-1" for an empty word, a word
// the dictionary has no form of, or one whose forms are all larger than the image. "" when `colours`
// holds no valid range. A diagnostic: it looks at every place, so it is far slower than FindStr.
std::string FindStrBest(const engine::ImageView& image, int origin_x, int origin_y,
                        const Dictionary& dict, const std::string& words, const std::string& colours);

}  // namespace orvane::vision
