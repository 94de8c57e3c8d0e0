#pragma once

namespace game {

// Lets the vehicle kit's autopilot drive the current car along the current level's course (the
// centre line and speeds its builder laid), for automation runs, demos and the campaign check.
// Fails (false) when no gameplay scene, car or built course is there.
bool SetGameAutopilot(bool on);

}  // namespace game
