#pragma once
// The browser's game: the WebGL 2 context on the page's canvas, sized to fill the viewport
// (a portrait column on wide screens) at the device's pixel ratio, input from the page's
// mouse, touch and keyboard events, and the frame loop on requestAnimationFrame with delta
// time from performance.now(). Query flags: ?autostart presses start on the first frame, as
// the desktop's --autostart does; ?seed=N replays the same match.

namespace hl {

// Sets everything up and hands the loop to the browser; returns at once. Returns 1 (after one
// line on the console) when the page has no WebGL 2 or the shaders do not build.
int startWebGame();

}  // namespace hl
