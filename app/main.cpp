#include <cstdio>

int main() {
    std::puts("Hueland: the match is not built yet.");
    return 0;
}
