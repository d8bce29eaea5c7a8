#pragma once

#include <span>

class QObject;

namespace dat {

// A control's caption in each arrangement: the classic window keeps its own, the workspace
// speaks in one spelling and sentence case.
struct CaptionPair {
    const char* objectName;
    const char* classic;
    const char* workspace;
};

std::span<const CaptionPair> CaptionPairs();

// Sets the captions of the actions and buttons under root that the table names to the
// arrangement's.
void ApplyCaptions(QObject& root, bool workspace);

} // namespace dat
