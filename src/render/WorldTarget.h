#pragma once
// Where the world is drawn when it is drawn at fewer pixels than the screen has: a multisampled
// framebuffer of the scaled size, resolved and stretched onto the screen's own framebuffer
// before the UI is drawn there at full resolution. At scale 1 it only adds the antialiasing
// (the screen's framebuffer is then made without it). GL ES 3.0 / GL 3.3 alike.
//
// Needs a current GL context for every call and the destructor. Allocates only when the size
// changes.
namespace hl {

class WorldTarget {
public:
    WorldTarget() = default;
    ~WorldTarget();
    WorldTarget(const WorldTarget&) = delete;
    WorldTarget& operator=(const WorldTarget&) = delete;

    // Binds the target for a world of `width` × `height` pixels (made or remade at that size).
    // False (and the screen's framebuffer bound) when the driver refuses the buffers; the
    // caller then draws the world straight to the screen.
    bool begin(int width, int height);
    // Copies what was drawn onto the screen's framebuffer (`screenWidth` × `screenHeight`,
    // linear filtering when the sizes differ) and leaves that framebuffer bound.
    void end(int screenWidth, int screenHeight);

private:
    void release();

    int width_ = 0, height_ = 0;
    unsigned samplesFbo_ = 0, resolveFbo_ = 0;
    unsigned color_ = 0, depth_ = 0, resolved_ = 0;
    bool failed_ = false;
};

}  // namespace hl
