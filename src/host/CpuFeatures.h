#pragma once

namespace dat {

// The vector instructions that the hot loops may use, narrowest first. Every loop picks its
// path through VectorWidthAvailable, the one place that asks the processor, so that tests
// and benchmarks can hold each path to the plain one (DAT_VECTOR_WIDTH=plain|sse2|avx2 in
// the environment caps what is used).
enum class VectorWidth { Plain, Sse2, Avx2 };

// Whether width may be used: the processor runs it and the environment does not cap it.
bool VectorWidthAvailable(VectorWidth width);

} // namespace dat
