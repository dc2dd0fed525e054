// Stands in for the Windows installer in the updater's tests: it writes the command line it was
// started with to "<its own path>.args" and ends.
#include <windows.h>

#include <filesystem>
#include <fstream>

int main() {
    wchar_t own[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, own, MAX_PATH);
    std::ofstream out(std::filesystem::path(std::wstring(own) + L".args"));
    for (const wchar_t* c = GetCommandLineW(); *c != 0; ++c) {
        out << (*c < 0x80 ? static_cast<char>(*c) : '?');
    }
    return 0;
}
