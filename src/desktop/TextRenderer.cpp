#include "desktop/TextRenderer.h"

#include <algorithm>
#include <cerrno>
#include <numeric>
#include <filesystem>

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>
#include <fribidi.h>

#include "engine/AtomicFile.h"
#include "frontend/Utf8Edit.h"

namespace hl {

namespace {

// Faces kept open at once; a window resize asks for new sizes and the old ones go.
constexpr std::size_t kMaxFaces = 12;
// Font files larger than this are not fonts we should be reading whole.
constexpr std::size_t kMaxFontBytes = 64u << 20;
constexpr const char* kFallbackFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

bool readFile(const std::string& path, std::vector<unsigned char>& data, std::string& error) {
    std::string bytes;
    const int err = readFileCapped(path, kMaxFontBytes, bytes);
    if (err == ENOENT || err == EISDIR || err == kNotARegularFile) {
        error = "font file '" + path + "' does not exist or is not a file";
        return false;
    }
    if (err == EFBIG || (err == 0 && bytes.empty())) {
        error = "font file '" + path + "' is empty or too large";
        return false;
    }
    if (err != 0) {
        error = "cannot read font file '" + path + "': " + readErrorText(err);
        return false;
    }
    data.assign(bytes.begin(), bytes.end());
    return true;
}

// Decodes the code point at `pos` of valid UTF-8 and advances `pos`.
char32_t next(std::string_view s, std::size_t& pos) {
    const auto lead = static_cast<unsigned char>(s[pos]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t cp = length == 1 ? lead : length == 2 ? (lead & 0x1Fu) : length == 3 ? (lead & 0x0Fu) : (lead & 0x07u);
    for (std::size_t i = 1; i < length && pos + i < s.size(); ++i)
        cp = (cp << 6) | (static_cast<unsigned char>(s[pos + i]) & 0x3Fu);
    pos += length;
    return cp;
}

}  // namespace

TextRenderer::TextRenderer(std::string path, std::vector<unsigned char> fontData) {
    fonts_.push_back({std::move(path), std::move(fontData)});
}

TextRenderer::~TextRenderer() {
    for (auto& [key, font] : faces_) TTF_CloseFont(font);
    if (fontconfig_) FcConfigDestroy(fontconfig_);
    TTF_Quit();
}

std::vector<std::string> TextRenderer::fontFiles() const {
    std::vector<std::string> out;
    for (const FontFile& f : fonts_) out.push_back(f.path);
    return out;
}

int TextRenderer::fallbackFor(char32_t cp) {
    if (auto it = fallbacks_.find(cp); it != fallbacks_.end()) return it->second;
    int found = 0;
    if (!fontconfig_ && !fontconfigFailed_) {
        fontconfig_ = FcInitLoadConfigAndFonts();
        fontconfigFailed_ = !fontconfig_;
    }
    if (fontconfig_) {
        // Ask for the main family with this letter in its character set: fontconfig answers
        // with the closest face that has it, as its own fallback list would.
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans"));
        FcCharSet* wanted = FcCharSetCreate();
        if (pattern && wanted && FcCharSetAddChar(wanted, cp)) {
            FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
            FcConfigSubstitute(fontconfig_, pattern, FcMatchPattern);
            FcDefaultSubstitute(pattern);
            FcResult result = FcResultNoMatch;
            if (FcPattern* match = FcFontMatch(fontconfig_, pattern, &result)) {
                FcChar8* file = nullptr;
                FcCharSet* has = nullptr;
                if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file &&
                    FcPatternGetCharSet(match, FC_CHARSET, 0, &has) == FcResultMatch && has &&
                    FcCharSetHasChar(has, cp)) {
                    const std::string path = reinterpret_cast<const char*>(file);
                    for (std::size_t i = 0; i < fonts_.size() && !found; ++i)
                        if (fonts_[i].path == path) found = static_cast<int>(i);
                    std::vector<unsigned char> data;
                    std::string why;
                    if (!found && fonts_.size() < 8 && readFile(path, data, why)) {
                        fonts_.push_back({path, std::move(data)});
                        found = static_cast<int>(fonts_.size() - 1);
                    }
                }
                FcPatternDestroy(match);
            }
        }
        if (wanted) FcCharSetDestroy(wanted);
        if (pattern) FcPatternDestroy(pattern);
    }
    fallbacks_.emplace(cp, found);
    return found;
}

void TextRenderer::resolveLevels() {
    codePoints_.clear();
    for (std::size_t pos = 0; pos < scratch_.size();) codePoints_.push_back(next(scratch_, pos));
    const auto n = static_cast<FriBidiStrIndex>(codePoints_.size());
    bidiTypes_.resize(codePoints_.size());
    brackets_.resize(codePoints_.size());
    levels_.assign(codePoints_.size(), 0);
    // Nothing below Hebrew runs right to left (the marks that turn text are above it too).
    if (std::all_of(codePoints_.begin(), codePoints_.end(), [](std::uint32_t cp) { return cp < 0x0590; })) return;
    static_assert(sizeof(FriBidiChar) == sizeof(std::uint32_t) && sizeof(FriBidiCharType) == sizeof(std::uint32_t) &&
                  sizeof(FriBidiBracketType) == sizeof(std::uint32_t) && sizeof(FriBidiLevel) == sizeof(std::int8_t));
    const auto* chars = reinterpret_cast<const FriBidiChar*>(codePoints_.data());
    auto* types = reinterpret_cast<FriBidiCharType*>(bidiTypes_.data());
    auto* brackets = reinterpret_cast<FriBidiBracketType*>(brackets_.data());
    fribidi_get_bidi_types(chars, n, types);
    fribidi_get_bracket_types(chars, n, types, brackets);
    // Every line is the game's English, a name in it or alone: left to right, as the page's
    // canvas lays it out, with a Hebrew or Arabic stretch turned within it.
    FriBidiParType base = FRIBIDI_PAR_LTR;
    if (!fribidi_get_par_embedding_levels_ex(types, brackets, n, &base, reinterpret_cast<FriBidiLevel*>(levels_.data())))
        levels_.assign(codePoints_.size(), 0);
}

bool TextRenderer::splitRuns(int pixelSize) {
    runs_.clear();
    TTF_Font* main = face(0, pixelSize);
    if (!main) return false;
    resolveLevels();
    std::size_t index = 0;
    for (std::size_t pos = 0; pos < scratch_.size(); ++index) {
        const std::size_t at = pos;
        const char32_t cp = next(scratch_, pos);
        const int level = levels_[index];
        int font = 0;
        if (!runs_.empty() && runs_.back().font != 0) {
            // Spaces and marks between fallback letters stay in their run when it has them.
            TTF_Font* current = face(runs_.back().font, pixelSize);
            if (current && TTF_GlyphIsProvided32(current, cp)) font = runs_.back().font;
        }
        if (font == 0 && !TTF_GlyphIsProvided32(main, cp) && cp > 0x20) {
            const int other = fallbackFor(cp);
            TTF_Font* f = other ? face(other, pixelSize) : nullptr;
            if (f && TTF_GlyphIsProvided32(f, cp)) font = other;
        }
        if (runs_.empty() || runs_.back().font != font || runs_.back().level != level)
            runs_.push_back({at, pos, font, 0, level});
        else
            runs_.back().end = pos;
    }
    // From the highest level down to the lowest odd one, each stretch of runs at that level or
    // above turns round.
    order_.resize(runs_.size());
    std::iota(order_.begin(), order_.end(), std::size_t{0});
    int highest = 0, lowestOdd = 127;
    for (const Run& run : runs_) {
        highest = std::max(highest, run.level);
        if (run.level % 2 == 1) lowestOdd = std::min(lowestOdd, run.level);
    }
    for (int level = highest; level >= lowestOdd; --level) {
        for (std::size_t i = 0; i < order_.size();) {
            if (runs_[order_[i]].level < level) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < order_.size() && runs_[order_[j]].level >= level) ++j;
            std::reverse(order_.begin() + static_cast<std::ptrdiff_t>(i), order_.begin() + static_cast<std::ptrdiff_t>(j));
            i = j;
        }
    }
    return true;
}

std::string TextRenderer::findDefaultFont(std::string& error) {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) {
        error = "fontconfig could not load its configuration";
        return {};
    }
    std::string file;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans"));
    if (pattern) {
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
            FcChar8* value = nullptr;
            if (FcPatternGetString(match, FC_FILE, 0, &value) == FcResultMatch && value)
                file = reinterpret_cast<const char*>(value);
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    FcConfigDestroy(config);
    std::error_code ec;
    if (file.empty() || !std::filesystem::is_regular_file(file, ec)) {
        error = "fontconfig found no file for DejaVu Sans";
        return {};
    }
    return file;
}

std::unique_ptr<TextRenderer> TextRenderer::create(const std::string& fontPath, std::string& error) {
    if (TTF_Init() != 0) {
        error = std::string("cannot start the font library: ") + TTF_GetError();
        return nullptr;
    }
    // From here on the renderer owns one TTF_Init reference, released by its destructor.
    std::vector<std::string> candidates;
    std::string why;
    if (!fontPath.empty()) {
        candidates.push_back(fontPath);  // an explicit choice is not second-guessed
    } else {
        std::string found = findDefaultFont(why);
        if (!found.empty()) candidates.push_back(found);
        if (found != kFallbackFont) candidates.push_back(kFallbackFont);
    }
    for (const std::string& path : candidates) {
        std::vector<unsigned char> data;
        if (!readFile(path, data, why)) continue;
        std::unique_ptr<TextRenderer> renderer(new TextRenderer(path, std::move(data)));
        int w = 0, h = 0;
        if (renderer->measure("Hueland", 24, w, h) && w > 0) return renderer;
        why = "font file '" + path + "' cannot be opened as a font: " + TTF_GetError();
        // `renderer` going out of scope balances TTF_Init; take a new reference for the next try.
        if (TTF_Init() != 0) break;
    }
    error = "no usable font: " + why;
    // The built-in path is always tried last, so this is where a missing DejaVu ends up.
    if (fontPath.empty()) error += "; install fonts-dejavu-core or pass --font FILE";
    TTF_Quit();
    return nullptr;
}

TTF_Font* TextRenderer::face(int font, int pixelSize) {
    pixelSize = std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize);
    const std::pair<int, int> key{font, pixelSize};
    if (auto it = faces_.find(key); it != faces_.end()) return it->second;
    const FontFile& file = fonts_[static_cast<std::size_t>(font)];
    SDL_RWops* rw = SDL_RWFromConstMem(file.data.data(), static_cast<int>(file.data.size()));
    if (!rw) return nullptr;
    TTF_Font* opened = TTF_OpenFontRW(rw, 1, pixelSize);
    if (!opened) return nullptr;
    TTF_SetFontHinting(opened, TTF_HINTING_LIGHT);
    faces_.emplace(key, opened);
    return opened;
}

void TextRenderer::prepareShaping(TTF_Font* font, std::string_view text, bool rightToLeft) {
    // The run's first letter names its script.
    const char* script = "Latn";
    const TTF_Direction direction = rightToLeft ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR;
    for (std::size_t pos = 0; pos < text.size();) {
        const char32_t cp = next(text, pos);
        if (cp >= 0x0590 && cp <= 0x05FF) {
            script = "Hebr";
            break;
        }
        if ((cp >= 0x0600 && cp <= 0x06FF) || (cp >= 0x0750 && cp <= 0x077F) || (cp >= 0xFB50 && cp <= 0xFDFF) ||
            (cp >= 0xFE70 && cp <= 0xFEFF)) {
            script = "Arab";
            break;
        }
        if ((cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z') || (cp >= 0x00C0 && cp < 0x0590)) break;
    }
    // Both fail harmlessly when the library has no HarfBuzz; it then draws left to right.
    TTF_SetFontDirection(font, direction);
    TTF_SetFontScriptName(font, script);
}

bool TextRenderer::measure(std::string_view text, int pixelSize, int& width, int& height) {
    width = height = 0;
    if (text.empty()) return false;
    // Only here, between texts: within one, the faces in hand must stay open.
    if (faces_.size() >= kMaxFaces) {
        for (auto& [key, f] : faces_) TTF_CloseFont(f);
        faces_.clear();
    }
    TTF_Font* font = face(0, pixelSize);
    if (!font) return false;
    scratch_ = Utf8Edit::sanitize(text.substr(0, std::min(text.size(), kMaxCharacters * 4)));
    scratch_.resize(Utf8Edit::prefixBytes(scratch_, kMaxCharacters));
    if (scratch_.empty()) return false;
    if (!splitRuns(pixelSize)) return false;
    if (runs_.size() == 1 && runs_[0].font == 0) {
        prepareShaping(font, scratch_, runs_[0].level % 2 == 1);
        if (TTF_SizeUTF8(font, scratch_.c_str(), &width, &height) != 0) return false;
        runs_[0].width = width;
        return width > 0;
    }
    for (Run& run : runs_) {
        TTF_Font* f = face(run.font, pixelSize);
        runText_.assign(scratch_, run.begin, run.end - run.begin);
        int w = 0, h = 0;
        if (!f) return false;
        prepareShaping(f, runText_, run.level % 2 == 1);
        if (TTF_SizeUTF8(f, runText_.c_str(), &w, &h) != 0) return false;
        run.width = w;
        width += w;
        height = std::max(height, h);
    }
    return width > 0;
}

int TextRenderer::lineHeight(int pixelSize) {
    TTF_Font* font = face(0, pixelSize);
    return font ? TTF_FontHeight(font) : pixelSize;
}

bool TextRenderer::rasterize(std::string_view text, int pixelSize, TextBitmap& out) {
    out.width = out.height = 0;
    out.coverage.clear();
    int w = 0, h = 0;
    if (!measure(text, pixelSize, w, h)) return false;  // leaves the clean text in scratch_, split in runs_
    // Every run sits on one baseline: the tallest ascent sets it.
    int ascent = 0, descent = 0;
    for (const Run& run : runs_) {
        TTF_Font* f = face(run.font, pixelSize);
        if (!f) return false;
        ascent = std::max(ascent, TTF_FontAscent(f));
        descent = std::max(descent, -TTF_FontDescent(f));
    }
    out.width = w;
    out.height = std::max(h, ascent + descent);
    out.coverage.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height), 0);
    int x = 0;
    for (const std::size_t index : order_) {
        const Run& run = runs_[index];
        // A mark alone in its run (a right-to-left mark between Latin letters) has nothing to
        // draw, and the library refuses to draw nothing.
        if (run.width == 0) continue;
        TTF_Font* f = face(run.font, pixelSize);
        runText_.assign(scratch_, run.begin, run.end - run.begin);
        prepareShaping(f, runText_, run.level % 2 == 1);
        SDL_Surface* surface = TTF_RenderUTF8_Blended(f, runText_.c_str(), SDL_Color{255, 255, 255, 255});
        if (!surface) return false;
        if (surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
            SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(surface);
            surface = converted;
            if (!surface) return false;
        }
        const int top = runs_.size() == 1 ? 0 : ascent - TTF_FontAscent(f);
        SDL_LockSurface(surface);
        // White text: the alpha channel is the coverage.
        for (int y = 0; y < surface->h && top + y < out.height; ++y) {
            if (top + y < 0) continue;
            const auto* row =
                reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
            std::uint8_t* dst =
                out.coverage.data() + static_cast<std::size_t>(top + y) * static_cast<std::size_t>(out.width);
            for (int sx = 0; sx < surface->w && x + sx < out.width; ++sx) {
                const auto a = static_cast<std::uint8_t>(row[sx] >> 24);
                dst[x + sx] = std::max(dst[x + sx], a);
            }
        }
        SDL_UnlockSurface(surface);
        SDL_FreeSurface(surface);
        x += run.width;
    }
    ++rasterCount_;
    return out.width > 0 && out.height > 0;
}

}  // namespace hl
