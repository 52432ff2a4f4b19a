// The browser build's entry: sets the game up and hands its frames to the page.
#include "web/WebApp.h"

int main() { return hl::startWebGame(); }
