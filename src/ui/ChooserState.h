#pragma once

#include <string>

namespace dat {

// The file chooser's request and answer, shared by every caller for the whole run.
// FileFilterExt: the extension to list, with its dot (".dat", ".bmp").
// ChosenPath: the full path chosen last with "Load"; never cleared.
inline std::string FileFilterExt;
inline std::string ChosenPath;

} // namespace dat
