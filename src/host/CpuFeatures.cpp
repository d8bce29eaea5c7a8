/*
 * Settles the widest vector path the hot loops may take: the processor's widest, lowered by an
 * environment setting, worked out at the first question and kept until the program ends.
 */
#include "CpuFeatures.h"

#include <cstdlib>
#include <string_view>

namespace dat {

namespace {

VectorWidth ProcessorWidth() {
#if defined(__x86_64__) || defined(__i386__)
    if (__builtin_cpu_supports("avx2"))
        return VectorWidth::Avx2;
    if (__builtin_cpu_supports("sse2"))
        return VectorWidth::Sse2;
#endif
    return VectorWidth::Plain;
}

VectorWidth AllowedWidth() {
    const VectorWidth processor = ProcessorWidth();
    const char* cap = std::getenv("DAT_VECTOR_WIDTH");
    if (cap == nullptr)
        return processor;
    const std::string_view text(cap);
    // Other words, a misspelling included, count as avx2 and so cap nothing.
    const VectorWidth asked = text == "plain"  ? VectorWidth::Plain
                              : text == "sse2" ? VectorWidth::Sse2
                                               : VectorWidth::Avx2;
    // The setting only lowers: avx2 asked of an Sse2 processor gives Sse2.
    return asked < processor ? asked : processor;
}

} // namespace

bool VectorWidthAvailable(VectorWidth width) {
    static const VectorWidth allowed = AllowedWidth();
    return width <= allowed;
}

} // namespace dat
