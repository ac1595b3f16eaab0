#pragma once
// The one class-wide flag a finished ride hands to the menu scene: set when
// the player leaves a completed career course, so the menu opens at the
// career pane. The menu's own controller reads and clears it.
namespace MainMenuFlags {
inline bool isComingFromChamp = false;
}
