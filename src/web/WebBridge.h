#pragma once
// The page's functions the browser backend calls (web/hueland-lib.js). Each returns at once.
// Functions returning char* hand over malloc'd UTF-8 preceded by its byte length (a 32-bit
// word), so text holding a NUL arrives whole; takeWebString reads and frees it. Null means none.
#include <cstdint>
#include <string>

extern "C" {
int hlweb_text_measure(const char* text, int pixelSize, int* width, int* height);
int hlweb_text_line_height(int pixelSize);
void hlweb_text_warm_up();
int hlweb_text_rasterize(const char* text, int pixelSize, std::uint8_t* out, int capacity, int* width, int* height);

char* hlweb_storage_get(const char* key);
int hlweb_storage_set(const char* key, const char* value, int length);

int hlweb_fetch_start(const char* url, int timeoutMs, int maxBytes);
int hlweb_fetch_state(int id, int* status);
char* hlweb_fetch_take(int id);
void hlweb_fetch_cancel(int id);

int hlweb_open_tab(const char* url);

int hlweb_notification_permission();
int hlweb_notification_show(const char* title, const char* body, const char* icon);

char* hlweb_query_value(const char* name);
char* hlweb_settings_text();

void hlweb_edit_begin(float x, float y, float w, float h, float fontPx, const char* text, const char* placeholder,
                      int maxLength);
void hlweb_edit_place(float x, float y, float w, float h, float fontPx);
void hlweb_edit_end();
void hlweb_edit_hide();
void hlweb_edit_show();
char* hlweb_edit_poll(int* ended);
}

namespace hl {

// Takes a string the page handed over: its text, NUL bytes and all, and the allocation freed.
// Null gives "".
std::string takeWebString(char* text);
// Whether the page handed over anything at all (before taking it).
inline bool hasWebString(const char* text) { return text != nullptr; }

}  // namespace hl
