/*
 * Finds and loads the picture library's module at run time and returns the library object it
 * supplies. Paths built from the running program's folder are tried in order. A candidate must
 * open, report this program's version and yield a non-null library; one that fails is closed if it
 * had opened, and its reason joins a text that becomes the DatError once no candidate is left.
 */
#include "PictureLibraryModule.h"

#include "host/DatError.h"
#include "host/SystemFile.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <dlfcn.h>

namespace dat::cli {

namespace {

// The folder of the running program, or empty when the system does not tell.
std::filesystem::path ProgramFolder() {
    const std::filesystem::path program = RunningProgramPath();
    return program.empty() ? std::filesystem::path() : program.parent_path();
}

} // namespace

PictureLibrary& LoadPictureLibraryModule() {
    const std::filesystem::path folder = ProgramFolder();
    std::vector<std::filesystem::path> candidates;
    if (!folder.empty()) {
        candidates.push_back(folder / DAT_PICTURE_MODULE_FROM_BINDIR / DAT_PICTURE_MODULE_NAME);
        candidates.push_back(folder / DAT_PICTURE_MODULE_NAME);
    } else {
        candidates.emplace_back(DAT_PICTURE_MODULE_NAME); // the dynamic loader's own search
    }
    std::string faults;
    for (const std::filesystem::path& candidate : candidates) {
        void* module = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            // Read once into a variable, because dlerror clears its message and a second call
            // would return null.
            const char* reason = ::dlerror();
            faults += (faults.empty() ? "" : "; ") + std::string(reason ? reason : candidate.string());
            continue;
        }
        void* versionSymbol = ::dlsym(module, "DatPictureLibraryVersion");
        const char* (*version)() = nullptr;
        std::memcpy(&version, &versionSymbol, sizeof version);
        // Checked before the library's entry function is called: PictureLibrary is used across the
        // module boundary, so both sides must be built from the same class definition.
        if (!version || std::strcmp(version(), DAT_VERSION) != 0) {
            faults += (faults.empty() ? "" : "; ") + candidate.string() +
                      " is not the picture library of dat-tool " + DAT_VERSION;
            ::dlclose(module);
            continue;
        }
        void* symbol = ::dlsym(module, "DatPictureLibrary");
        if (symbol) {
            PictureLibrary* (*entry)() = nullptr;
            std::memcpy(&entry, &symbol, sizeof entry); // a function's address, as dlsym gives it
            if (PictureLibrary* library = entry())
                return *library; // the module stays loaded for the life of the process
        }
        faults += (faults.empty() ? "" : "; ") + candidate.string() + " is no picture library";
        ::dlclose(module);
    }
    throw DatError("the picture library could not be loaded (" + faults +
                   "); PNG files and pictures other than BMP and GIF need it");
}

} // namespace dat::cli
