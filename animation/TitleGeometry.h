#pragma once

namespace velmira {

// The title bitmap: 140 x 52 pixels, of which rows 0..49 are the artwork the effects move.
constexpr int kTitleWidth = 140;
constexpr int kTitleHeight = 52;
constexpr int kTitleArtRows = 50;

// The stage of the display area: corners (0, 0) and (280, 150).
constexpr int kStageWidth = 280;
constexpr int kStageHeight = 150;

// The title's home place: its rows 0..49 centred in the stage.
constexpr int kHomeX = 70;
constexpr int kHomeY = 50;

static_assert(kHomeX * 2 + kTitleWidth == kStageWidth);
static_assert(kHomeY * 2 + kTitleArtRows == kStageHeight);

}  // namespace velmira
